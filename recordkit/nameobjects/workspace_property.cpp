#include "nameobjects/workspace_property.h"

#include <utility>

namespace recordkit {

HRESULT WorkspaceProperty::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IWorkspaceProperty)
    return AnswerInterface(static_cast<IWorkspaceProperty*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT WorkspaceProperty::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_WorkspaceProperty;
  return S_OK;
}

HRESULT WorkspaceProperty::get_PropertyValue(VARIANT* value) {
  if (!value) return E_POINTER;
  VariantInit(value);
  return VariantCopy(value, &value_);
}

HRESULT WorkspaceProperty::put_PropertyValue(VARIANT value) {
  Variant copy;
  HRESULT hr = VariantCopy(&copy, &value);
  if (FAILED(hr)) return hr;
  value_ = std::move(copy);
  return S_OK;
}

HRESULT WorkspaceProperty::get_IsReadOnly(VARIANT_BOOL* readOnly) {
  if (!readOnly) return E_POINTER;
  *readOnly = readOnly_;
  return S_OK;
}

HRESULT WorkspaceProperty::get_IsSupported(VARIANT_BOOL* supported) {
  if (!supported) return E_POINTER;
  *supported = supported_;
  return S_OK;
}

}  // namespace recordkit
