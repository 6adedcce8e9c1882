#include "nameobjects/name_support.h"

#include <ids/strataform.h>
#include <interfaces/system/clone.h>
#include <platform/comcat.h>
#include <zyqcore/create_instance.h>

#include <interfaces/geodatabase/workspace_factory.h>

#include <new>

#include "fields/schema_support.h"

namespace names {

HRESULT CopyOut(const String& text, BSTR* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return schema::CopyText(text, out);
}

HRESULT Assign(String* field, BSTR text) {
  try {
    *field = schema::TextOf(text);
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT CopyPropertySet(IPropertySet* source, ComPtr<IPropertySet>* copy) {
  copy->reset();
  ComPtr<IClone> clonable = QueryAs<IClone>(source);
  if (!clonable) return E_FAIL;
  ComPtr<IClone> clone;
  HRESULT hr = clonable->Clone(clone.put());
  if (FAILED(hr)) return hr;
  if (!clone) return E_FAIL;
  return clone.As(copy);
}

bool IsRegisteredWorkspaceFactory(REFCLSID clsid) {
  ComPtr<ICatInformation> categories;
  if (FAILED(CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_INPROC_SERVER, IID_ICatInformation,
                              categories.put_void())) ||
      !categories) {
    return false;
  }
  return categories->IsClassOfCategories(clsid, 1, &CATID_WorkspaceFactory, static_cast<ULONG>(-1), nullptr) == S_OK;
}

HRESULT CreateWorkspaceFactory(REFCLSID clsid, ComPtr<IWorkspaceFactory>* factory) {
  factory->reset();
  if (!IsRegisteredWorkspaceFactory(clsid)) return REGDB_E_CLASSNOTREG;
  return ZyqCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IWorkspaceFactory, factory->put_void());
}

HRESULT OpenWorkspace(IWorkspaceName* name, ComPtr<IUnknown>* workspace) {
  workspace->reset();
  ComPtr<IName> opener = QueryAs<IName>(name);
  if (!opener) return E_FAIL;
  return opener->Open(workspace->put());
}

bool TypeGatedInterface::Offered(IWorkspaceName* name) {
  if (state_ == 0) {
    state_ = 1;
    ovixWorkspaceType type = ovixFileSystemWorkspace;
    if (name && SUCCEEDED(name->get_Type(&type)) && type == wanted_) state_ = 2;
  }
  return state_ == 2;
}

}  // namespace names
