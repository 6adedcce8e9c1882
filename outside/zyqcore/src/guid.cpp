#include <zyqcore/guid.h>

#include <zyqcore/variant.h>

bool Guid::FromString(const wchar_t* text) {
  GUID parsed;
  if (!text || FAILED(IIDFromString(text, &parsed))) {
    value_ = GUID_NULL;
    return false;
  }
  value_ = parsed;
  return true;
}

bool Guid::FromVariant(const VARIANT& value) {
  Variant text;
  if (FAILED(text.ChangeType(VT_BSTR, &value)) || !text.bstrVal) {
    value_ = GUID_NULL;
    return false;
  }
  return FromString(text.bstrVal);
}

String Guid::ToString() const {
  wchar_t text[GUID_STRING_CHARS];
  return StringFromGUID2(value_, text, GUID_STRING_CHARS) > 0 ? String(text) : String();
}

HRESULT Guid::ToVariant(VARIANT* target) const {
  if (!target) return E_POINTER;
  HRESULT hr = VariantClear(target);
  if (FAILED(hr)) return hr;
  Variant text(ToString());
  if (text.vt != VT_BSTR) return E_OUTOFMEMORY;
  text.Detach(target);
  return S_OK;
}
