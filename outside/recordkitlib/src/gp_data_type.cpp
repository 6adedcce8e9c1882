#include "recordkitlib/gp_data_type.h"

#include <platform/com_ptr.h>
#include <zyqcore/create_instance.h>

namespace recordkitlib {

namespace {

HRESULT CopyOut(const std::wstring& text, BSTR* out) {
  if (!out) return E_POINTER;
  *out = SysAllocStringLen(text.c_str(), static_cast<UINT>(text.size()));
  return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

GPDataType::GPDataType(const Identity& identity)
    : name_(identity.name ? identity.name : L""),
      displayName_(identity.displayName ? identity.displayName : name_),
      helpFile_(identity.helpFile ? identity.helpFile : L""),
      identity_(identity) {}

HRESULT GPDataType::get_Name(BSTR* name) { return CopyOut(name_, name); }
HRESULT GPDataType::get_DisplayName(BSTR* name) { return CopyOut(displayName_, name); }
HRESULT GPDataType::get_FullName(BSTR* name) { return CopyOut(name_, name); }
HRESULT GPDataType::get_HelpFile(BSTR* file) { return CopyOut(helpFile_, file); }
HRESULT GPDataType::get_MetadataFile(BSTR* file) { return CopyOut(std::wstring(), file); }

HRESULT GPDataType::get_ControlCLSID(CLSID* control) {
  if (!control) return E_POINTER;
  *control = identity_.controlClass;
  return S_OK;
}

HRESULT GPDataType::get_HelpContext(LONG* context) {
  if (!context) return E_POINTER;
  *context = 0;
  return S_OK;
}

HRESULT GPDataType::CreateValue(BSTR text, IGPValue** value) {
  if (!value) return E_POINTER;
  *value = nullptr;
  ComPtr<IGPValue> created;
  HRESULT hr = ZyqCreateInstance(identity_.valueClass, nullptr, CLSCTX_INPROC_SERVER, IID_IGPValue,
                                 created.put_void());
  if (FAILED(hr)) return hr;
  if (text && FAILED(hr = created->SetAsText(text, nullptr))) return hr;
  *value = created.detach();
  return S_OK;
}

bool GPDataType::IsOwnKind(IUnknown* object) const {
  ComPtr<IUnknown> answer;
  return object && SUCCEEDED(object->QueryInterface(identity_.typeInterface, answer.put_void())) &&
         answer;
}

HRESULT GPDataType::ValidateDataType(IGPDataType* type, IGPMessage** message) {
  if (message) *message = nullptr;
  return IsOwnKind(type) ? S_OK : E_FAIL;
}

HRESULT GPDataType::ValidateValue(IGPValue* value, IGPMessage** message) {
  if (message) *message = nullptr;
  ComPtr<IUnknown> answer;
  return value && SUCCEEDED(value->QueryInterface(identity_.valueInterface, answer.put_void())) &&
                 answer
             ? S_OK
             : E_FAIL;
}

HRESULT GPDataType::Clone(IClone** clone) {
  if (!clone) return E_POINTER;
  *clone = nullptr;
  return ZyqCreateInstance(identity_.typeClass, nullptr, CLSCTX_INPROC_SERVER, IID_IClone,
                           reinterpret_cast<void**>(clone));
}

HRESULT GPDataType::Assign(IClone* source) {
  if (!source) return E_POINTER;
  return IsOwnKind(source) ? S_OK : E_FAIL;
}

HRESULT GPDataType::IsEqual(IClone* other, VARIANT_BOOL* equal) {
  if (!equal) return E_POINTER;
  bool same = IsOwnKind(other);
  *equal = same ? VARIANT_TRUE : VARIANT_FALSE;
  return same ? S_OK : S_FALSE;
}

}  // namespace recordkitlib
