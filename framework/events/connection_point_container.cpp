#include <framework/connection_point_container.h>

#include <platform/guarded.h>

#include <framework/connection_point.h>
#include <framework/enumerator.h>

namespace framework {

ConnectionPointContainer::ConnectionPointContainer(IUnknown* outer) : Unknown(outer), points_(16) {}

ConnectionPointContainer::~ConnectionPointContainer() {
  for (int i = 0; i < points_.Count(); ++i) {
    // Every point was made by AddConnectionPoint.
    static_cast<ConnectionPoint*>(points_[i])->ContainerGone();
    points_[i]->Release();
  }
}

HRESULT ConnectionPointContainer::AddConnectionPoint(REFIID eventInterface) {
  ConnectionPoint* point = nullptr;
  return Guarded([&] {
    point =
        new ConnectionPoint(static_cast<IConnectionPointContainer*>(this), eventInterface, nullptr);
    IConnectionPoint* itf = nullptr;
    HRESULT hr = HandOutNew(point, &itf);
    if (FAILED(hr)) return hr;
    if (!points_.Insert(itf)) {
      point->ContainerGone();
      itf->Release();
      return E_OUTOFMEMORY;
    }
    return S_OK;
  });
}

HRESULT ConnectionPointContainer::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IConnectionPointContainer) {
    return AnswerInterface(static_cast<IConnectionPointContainer*>(this), object);
  }
  return Unknown::InternalQueryInterface(riid, object);
}

HRESULT ConnectionPointContainer::EnumConnectionPoints(IEnumConnectionPoints** points) {
  if (!points) return E_POINTER;
  *points = nullptr;
  if (points_.Count() == 0) return OLE_E_NOCONNECTION;
  return Enumerator<IEnumConnectionPoints, IConnectionPoint>::Create(
      static_cast<IConnectionPointContainer*>(this), points_, false, points);
}

HRESULT ConnectionPointContainer::FindConnectionPoint(REFIID riid, IConnectionPoint** point) {
  if (!point) return E_POINTER;
  *point = nullptr;
  for (int i = 0; i < points_.Count(); ++i) {
    IID iid = GUID_NULL;
    if (SUCCEEDED(points_[i]->GetConnectionInterface(&iid)) && iid == riid) {
      return points_[i]->QueryInterface(IID_IConnectionPoint, reinterpret_cast<void**>(point));
    }
  }
  return E_NOINTERFACE;
}

}  // namespace framework
