#include "nameobjects/workspace_field_info.h"

#include <platform/guarded.h>

namespace recordkit {

HRESULT WorkspaceFieldInfo::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IWorkspaceFieldInfo)
    return AnswerInterface(static_cast<IWorkspaceFieldInfo*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT WorkspaceFieldInfo::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_WorkspaceFieldInfo;
  return S_OK;
}

HRESULT WorkspaceFieldInfo::Init(BSTR name, BSTR alias, VARIANT_BOOL visible) {
  if (!name || !alias) return E_POINTER;
  return Guarded([&] {
    String newName = name_;
    String newAlias = alias_;
    HRESULT hr = names::Assign(&newName, name);
    if (SUCCEEDED(hr)) hr = names::Assign(&newAlias, alias);
    if (FAILED(hr)) return hr;
    name_ = std::move(newName);
    alias_ = std::move(newAlias);
    visible_ = visible;
    return S_OK;
  });
}

HRESULT WorkspaceFieldInfo::get_Visible(VARIANT_BOOL* visible) {
  if (!visible) return E_POINTER;
  *visible = visible_;
  return S_OK;
}

}  // namespace recordkit
