#include "gridsize/geometry_server.h"

#include <ids/framework/class_id.h>
#include <ids/geodatabase/grid_size.h>
#include <ids/geometry/shape.h>
#include <zyqcore/create_instance.h>

namespace recordkit {

GeometryServer::GeometryServer(IUnknown* outer) : framework::Unknown(outer) {
  // The service is created as a part of this object; a failure is reported by the creation
  // helper and leaves an object that answers only the framework's interfaces.
  ZyqCreateInstance(CLSID_GeometryServerImpl, ControllingUnknown(), CLSCTX_ALL, IID_IUnknown,
                    inner_.put_void());
}

HRESULT GeometryServer::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IClassID)
    return framework::Unknown::InternalQueryInterface(riid, object);
  if (!inner_) {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  return inner_->QueryInterface(riid, object);
}

HRESULT GeometryServer::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_GeometryServer;
  return S_OK;
}

}  // namespace recordkit
