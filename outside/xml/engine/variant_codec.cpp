#include <xml/variant_codec.h>

#include <cstring>
#include <limits>
#include <vector>

#include <interfaces/xml/xml_constants.h>

#include <xml/base64.h>
#include <xml/value_text.h>
#include <xml/xml_text.h>

namespace xml {

namespace variant_codec {

namespace {

void Typed(TypedText* form, const wchar_t* ns, const wchar_t* name, std::wstring text) {
  form->typeNs = ns;
  form->typeName = name;
  form->text = std::move(text);
  form->nil = false;
}

void NilOf(TypedText* form, const wchar_t* ns, const wchar_t* name) {
  Typed(form, ns, name, L"");
  form->nil = true;
}

HRESULT EncodeBytes(SAFEARRAY* array, TypedText* form) {
  if (!array) {
    NilOf(form, c_xml_ns_xsd, c_bstr_xml_VT_ARRAY_UI1);
    return S_OK;
  }
  if (SafeArrayGetDim(array) != 1 || SafeArrayGetElemsize(array) != 1) return DISP_E_BADVARTYPE;
  const ULONG count = array->rgsabound[0].cElements;
  void* data = nullptr;
  HRESULT hr = SafeArrayAccessData(array, &data);
  if (FAILED(hr)) return hr;
  Typed(form, c_xml_ns_xsd, c_bstr_xml_VT_ARRAY_UI1,
        base64::Encode(static_cast<const uint8_t*>(data), count));
  SafeArrayUnaccessData(array);
  return S_OK;
}

HRESULT EncodeValue(const VARIANT& v, TypedText* form) {
  const wchar_t* xs = c_xml_ns_xsd;
  const wchar_t* own = c_xml_ns_serialization;
  switch (v.vt) {
    case VT_EMPTY: Typed(form, own, c_bstr_xml_VT_EMPTY, L""); return S_OK;
    case VT_NULL:
      *form = TypedText{};
      form->nil = true;
      return S_OK;
    case VT_I1:
      Typed(form, xs, c_bstr_xml_VT_I1, std::to_wstring(static_cast<signed char>(v.cVal)));
      return S_OK;
    case VT_UI1: Typed(form, xs, c_bstr_xml_VT_UI1, std::to_wstring(v.bVal)); return S_OK;
    case VT_I2: Typed(form, xs, c_bstr_xml_VT_I2, std::to_wstring(v.iVal)); return S_OK;
    case VT_UI2: Typed(form, xs, c_bstr_xml_VT_UI2, std::to_wstring(v.uiVal)); return S_OK;
    case VT_I4: Typed(form, xs, c_bstr_xml_VT_I4, std::to_wstring(v.lVal)); return S_OK;
    case VT_UI4: Typed(form, xs, c_bstr_xml_VT_UI4, std::to_wstring(v.ulVal)); return S_OK;
    case VT_I8: Typed(form, xs, c_bstr_xml_VT_I8, std::to_wstring(v.llVal)); return S_OK;
    case VT_UI8: Typed(form, xs, c_bstr_xml_VT_UI8, std::to_wstring(v.ullVal)); return S_OK;
    case VT_INT: Typed(form, own, c_bstr_xml_VT_INT, std::to_wstring(v.intVal)); return S_OK;
    case VT_UINT: Typed(form, own, c_bstr_xml_VT_UINT, std::to_wstring(v.uintVal)); return S_OK;
    case VT_R4: Typed(form, xs, c_bstr_xml_VT_R4, value_text::FormatFloat(v.fltVal)); return S_OK;
    case VT_R8: Typed(form, xs, c_bstr_xml_VT_R8, value_text::FormatDouble(v.dblVal)); return S_OK;
    case VT_CY:
      Typed(form, xs, c_bstr_xml_VT_CY, value_text::FormatCurrency(v.cyVal.int64));
      return S_OK;
    case VT_ERROR:
      Typed(form, own, c_bstr_xml_VT_ERROR, value_text::FormatErrorCode(v.scode));
      return S_OK;
    case VT_BOOL: Typed(form, xs, c_bstr_xml_VT_BOOL, v.boolVal ? L"true" : L"false"); return S_OK;
    case VT_DATE: {
      std::wstring text;
      HRESULT hr = value_text::FormatDate(v.date, &text);
      if (FAILED(hr)) return hr;
      Typed(form, xs, c_bstr_xml_VT_DATE, std::move(text));
      return S_OK;
    }
    case VT_BSTR:
      if (!v.bstrVal) {
        NilOf(form, xs, c_bstr_xml_VT_BSTR);
      } else {
        Typed(form, xs, c_bstr_xml_VT_BSTR, std::wstring(v.bstrVal, SysStringLen(v.bstrVal)));
      }
      return S_OK;
    case VT_UNKNOWN:
      if (v.punkVal) return S_FALSE;
      NilOf(form, own, c_bstr_xml_VT_UNKNOWN);
      return S_OK;
    case VT_DISPATCH:
      if (v.pdispVal) return S_FALSE;
      NilOf(form, own, c_bstr_xml_VT_DISPATCH);
      return S_OK;
    case VT_ARRAY | VT_UI1: return EncodeBytes(v.parray, form);
    default: return DISP_E_BADVARTYPE;
  }
}

template <class T>
HRESULT SignedValue(std::wstring_view text, T* out) {
  int64_t parsed = 0;
  HRESULT hr = value_text::ParseSigned(text, std::numeric_limits<T>::min(),
                                       std::numeric_limits<T>::max(), &parsed);
  if (SUCCEEDED(hr)) *out = static_cast<T>(parsed);
  return hr;
}

template <class T>
HRESULT UnsignedValue(std::wstring_view text, T* out) {
  uint64_t parsed = 0;
  HRESULT hr = value_text::ParseUnsigned(text, std::numeric_limits<T>::max(), &parsed);
  if (SUCCEEDED(hr)) *out = static_cast<T>(parsed);
  return hr;
}

HRESULT MakeText(std::wstring_view text, VARIANT* out) {
  if (text.size() > std::numeric_limits<UINT>::max() / sizeof(wchar_t)) return DISP_E_OVERFLOW;
  BSTR s = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  if (!s) return E_OUTOFMEMORY;
  out->vt = VT_BSTR;
  out->bstrVal = s;
  return S_OK;
}

HRESULT MakeBytes(std::wstring_view text, VARIANT* out) {
  std::vector<uint8_t> bytes;
  if (!base64::Decode(text, &bytes)) return DISP_E_TYPEMISMATCH;
  if (bytes.size() > std::numeric_limits<ULONG>::max()) return DISP_E_OVERFLOW;
  SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
  if (!array) return E_OUTOFMEMORY;
  if (!bytes.empty()) std::memcpy(array->pvData, bytes.data(), bytes.size());
  out->vt = VT_ARRAY | VT_UI1;
  out->parray = array;
  return S_OK;
}

HRESULT DecodeXsd(std::wstring_view name, std::wstring_view text, bool nil, VARIANT* r) {
  if (nil) {
    if (name == c_bstr_xml_VT_BSTR) {
      r->vt = VT_BSTR;
      r->bstrVal = nullptr;
    } else if (name == c_bstr_xml_VT_ARRAY_UI1) {
      r->vt = VT_ARRAY | VT_UI1;
      r->parray = nullptr;
    } else {
      r->vt = VT_NULL;
    }
    return S_OK;
  }
  HRESULT hr = S_OK;
  if (name == c_bstr_xml_VT_I1) {
    signed char c = 0;
    hr = SignedValue(text, &c);
    r->cVal = static_cast<CHAR>(c);
    r->vt = VT_I1;
  } else if (name == c_bstr_xml_VT_UI1) {
    hr = UnsignedValue(text, &r->bVal);
    r->vt = VT_UI1;
  } else if (name == c_bstr_xml_VT_I2) {
    hr = SignedValue(text, &r->iVal);
    r->vt = VT_I2;
  } else if (name == c_bstr_xml_VT_UI2) {
    hr = UnsignedValue(text, &r->uiVal);
    r->vt = VT_UI2;
  } else if (name == c_bstr_xml_VT_I4) {
    hr = SignedValue(text, &r->lVal);
    r->vt = VT_I4;
  } else if (name == c_bstr_xml_VT_UI4) {
    hr = UnsignedValue(text, &r->ulVal);
    r->vt = VT_UI4;
  } else if (name == c_bstr_xml_VT_I8) {
    hr = SignedValue(text, &r->llVal);
    r->vt = VT_I8;
  } else if (name == c_bstr_xml_VT_UI8) {
    hr = UnsignedValue(text, &r->ullVal);
    r->vt = VT_UI8;
  } else if (name == c_bstr_xml_VT_R4) {
    hr = value_text::ParseFloat(text, &r->fltVal);
    r->vt = VT_R4;
  } else if (name == c_bstr_xml_VT_R8) {
    hr = value_text::ParseDouble(text, &r->dblVal);
    r->vt = VT_R8;
  } else if (name == c_bstr_xml_VT_CY) {
    hr = value_text::ParseCurrency(text, &r->cyVal.int64);
    r->vt = VT_CY;
  } else if (name == c_bstr_xml_VT_DATE) {
    hr = value_text::ParseDate(text, &r->date);
    r->vt = VT_DATE;
  } else if (name == c_bstr_xml_VT_BOOL) {
    bool b = false;
    hr = value_text::ParseBoolean(text, &b);
    r->boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
    r->vt = VT_BOOL;
  } else if (name == c_bstr_xml_VT_ARRAY_UI1) {
    hr = MakeBytes(text, r);
  } else {
    hr = MakeText(text, r);  // xs:string and the XML Schema types without a VARIANT of their own
  }
  return hr;
}

HRESULT DecodeOwn(std::wstring_view name, std::wstring_view text, bool nil, VARIANT* r) {
  if (name == c_bstr_xml_VT_UNKNOWN || name == c_bstr_xml_VT_DISPATCH) {
    if (!nil) return DISP_E_TYPEMISMATCH;  // an object is written by its own type, never this one
    r->vt = name == c_bstr_xml_VT_UNKNOWN ? VT_UNKNOWN : VT_DISPATCH;
    r->punkVal = nullptr;
    return S_OK;
  }
  if (nil) {
    r->vt = VT_NULL;
    return S_OK;
  }
  HRESULT hr = S_OK;
  if (name == c_bstr_xml_VT_EMPTY) {
    if (!text::Trim(text).empty()) return DISP_E_TYPEMISMATCH;
    r->vt = VT_EMPTY;
  } else if (name == c_bstr_xml_VT_INT) {
    hr = SignedValue(text, &r->intVal);
    r->vt = VT_INT;
  } else if (name == c_bstr_xml_VT_UINT) {
    hr = UnsignedValue(text, &r->uintVal);
    r->vt = VT_UINT;
  } else if (name == c_bstr_xml_VT_ERROR) {
    hr = value_text::ParseErrorCode(text, &r->scode);
    r->vt = VT_ERROR;
  } else {
    return DISP_E_TYPEMISMATCH;
  }
  return hr;
}

}  // namespace

HRESULT Encode(const VARIANT& value, TypedText* form) {
  if (!(value.vt & VT_BYREF)) return EncodeValue(value, form);
  VARIANT direct;
  VariantInit(&direct);
  HRESULT hr = VariantCopyInd(&direct, &value);
  if (FAILED(hr)) return hr == E_INVALIDARG ? DISP_E_BADVARTYPE : hr;
  hr = EncodeValue(direct, form);
  VariantClear(&direct);
  return hr;
}

HRESULT Decode(std::wstring_view typeNs, std::wstring_view typeName, std::wstring_view text,
               bool nil, VARIANT* value) {
  VARIANT result{};  // zeroed, so narrow values leave the rest of the slot clear
  VariantInit(&result);
  HRESULT hr;
  if (typeNs.empty() && typeName.empty()) {
    if (nil) {
      result.vt = VT_NULL;
      hr = S_OK;
    } else {
      hr = MakeText(text, &result);
    }
  } else if (typeNs == c_xml_ns_xsd) {
    hr = DecodeXsd(typeName, text, nil, &result);
  } else if (typeNs == c_xml_ns_serialization) {
    hr = DecodeOwn(typeName, text, nil, &result);
  } else {
    return S_FALSE;
  }
  if (FAILED(hr)) {
    VariantClear(&result);
    return hr;
  }
  *value = result;
  return S_OK;
}

}  // namespace variant_codec

}  // namespace xml
