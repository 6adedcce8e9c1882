// VariantChangeType: conversions among the numeric types, strings, booleans and dates.
//
// Reals become integers by rounding half to even; values that do not fit the target type (NaN and
// infinities included) answer DISP_E_OVERFLOW, values that cannot be read as the type
// DISP_E_TYPEMISMATCH. Texts are read and written in the invariant en-US form whatever the locale.
#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

#include <platform/guarded.h>
#include <platform/oleauto.h>

#include "oleauto/date_text.h"
#include "oleauto/number_text.h"
#include "oleauto/vartype_info.h"

namespace {

using platform::DecimalText;
using platform::Int128;

constexpr int64_t kCurrencyScale = 10000;

// The source value, read once into the form that each conversion starts from.
struct Source {
  enum class Kind { kEmpty, kSigned, kUnsigned, kReal, kCurrency, kBool, kText };
  Kind kind = Kind::kEmpty;
  VARTYPE vt = VT_EMPTY;
  int64_t i = 0;   // kSigned, kCurrency (scaled), kBool (-1 or 0)
  uint64_t u = 0;  // kUnsigned
  double r = 0;    // kReal (R4, R8, DATE)
  std::wstring_view text;
};

bool ReadSource(const VARIANT& v, Source* s) {
  using Kind = Source::Kind;
  s->vt = v.vt;
  switch (v.vt) {
    case VT_EMPTY: s->kind = Kind::kEmpty; return true;
    case VT_I1:
      s->kind = Kind::kSigned;
      s->i = static_cast<signed char>(v.cVal);
      return true;
    case VT_I2:
      s->kind = Kind::kSigned;
      s->i = v.iVal;
      return true;
    case VT_I4:
      s->kind = Kind::kSigned;
      s->i = v.lVal;
      return true;
    case VT_INT:
      s->kind = Kind::kSigned;
      s->i = v.intVal;
      return true;
    case VT_I8:
      s->kind = Kind::kSigned;
      s->i = v.llVal;
      return true;
    case VT_UI1:
      s->kind = Kind::kUnsigned;
      s->u = v.bVal;
      return true;
    case VT_UI2:
      s->kind = Kind::kUnsigned;
      s->u = v.uiVal;
      return true;
    case VT_UI4:
      s->kind = Kind::kUnsigned;
      s->u = v.ulVal;
      return true;
    case VT_UINT:
      s->kind = Kind::kUnsigned;
      s->u = v.uintVal;
      return true;
    case VT_UI8:
      s->kind = Kind::kUnsigned;
      s->u = v.ullVal;
      return true;
    case VT_R4:
      s->kind = Kind::kReal;
      s->r = v.fltVal;
      return true;
    case VT_R8:
      s->kind = Kind::kReal;
      s->r = v.dblVal;
      return true;
    case VT_DATE:
      s->kind = Kind::kReal;
      s->r = v.date;
      return true;
    case VT_CY:
      s->kind = Kind::kCurrency;
      s->i = v.cyVal.int64;
      return true;
    case VT_BOOL:
      s->kind = Kind::kBool;
      s->i = v.boolVal ? -1 : 0;
      return true;
    case VT_BSTR:
      s->kind = Kind::kText;
      s->text = std::wstring_view(v.bstrVal ? v.bstrVal : L"", SysStringLen(v.bstrVal));
      return true;
    default: return false;
  }
}

// Whether a real fits a 64-bit integer type once rounded.
bool FitsSigned64(double rounded) { return rounded >= -0x1p63 && rounded < 0x1p63; }

// The source as an integer (rounded half to even), wide enough for every integer target.
HRESULT ToInteger(const Source& s, Int128* out) {
  using Kind = Source::Kind;
  switch (s.kind) {
    case Kind::kEmpty: *out = 0; return S_OK;
    case Kind::kSigned:
    case Kind::kBool: *out = s.i; return S_OK;
    case Kind::kUnsigned: *out = s.u; return S_OK;
    case Kind::kReal: {
      if (!std::isfinite(s.r) || std::fabs(s.r) >= 0x1p100) return DISP_E_OVERFLOW;
      *out = static_cast<Int128>(platform::RoundHalfEven(s.r));
      return S_OK;
    }
    case Kind::kCurrency: {
      int64_t q = s.i / kCurrencyScale;
      int64_t rem = s.i % kCurrencyScale;
      int64_t sign = s.i < 0 ? -1 : 1;
      int64_t half = kCurrencyScale / 2;
      if (rem * sign > half || (rem * sign == half && (q % 2 != 0))) q += sign;
      *out = q;
      return S_OK;
    }
    case Kind::kText: {
      DecimalText d;
      HRESULT hr = platform::ParseDecimal(s.text, &d);
      return FAILED(hr) ? hr : platform::DecimalToInteger(d, 0, out);
    }
  }
  return DISP_E_TYPEMISMATCH;
}

template <class T>
bool InRange(Int128 v) {
  return v >= static_cast<Int128>(std::numeric_limits<T>::min()) &&
         v <= static_cast<Int128>(std::numeric_limits<T>::max());
}

template <class T, class Slot>
HRESULT Store(Int128 v, Slot* slot) {
  if (!InRange<T>(v)) return DISP_E_OVERFLOW;
  *slot = static_cast<Slot>(static_cast<T>(v));
  return S_OK;
}

HRESULT ToIntegerType(const Source& s, VARTYPE vt, VARIANT* out) {
  Int128 v = 0;
  HRESULT hr = ToInteger(s, &v);
  if (FAILED(hr)) return hr;
  // True is all bits set: as an unsigned value, the type's largest.
  bool allBits = s.kind == Source::Kind::kBool && v != 0;
  switch (vt) {
    case VT_I1: hr = Store<int8_t>(v, &out->cVal); break;
    case VT_I2: hr = Store<int16_t>(v, &out->iVal); break;
    case VT_I4: hr = Store<int32_t>(v, &out->lVal); break;
    case VT_INT: hr = Store<int32_t>(v, &out->intVal); break;
    case VT_I8: hr = Store<int64_t>(v, &out->llVal); break;
    case VT_UI1: hr = Store<uint8_t>(allBits ? UINT8_MAX : v, &out->bVal); break;
    case VT_UI2: hr = Store<uint16_t>(allBits ? UINT16_MAX : v, &out->uiVal); break;
    case VT_UI4: hr = Store<uint32_t>(allBits ? UINT32_MAX : v, &out->ulVal); break;
    case VT_UINT: hr = Store<uint32_t>(allBits ? UINT32_MAX : v, &out->uintVal); break;
    case VT_UI8: hr = Store<uint64_t>(allBits ? UINT64_MAX : v, &out->ullVal); break;
    default: return DISP_E_TYPEMISMATCH;
  }
  if (SUCCEEDED(hr)) out->vt = vt;
  return hr;
}

HRESULT ToDouble(const Source& s, double* out) {
  using Kind = Source::Kind;
  switch (s.kind) {
    case Kind::kEmpty: *out = 0; return S_OK;
    case Kind::kSigned:
    case Kind::kBool: *out = static_cast<double>(s.i); return S_OK;
    case Kind::kUnsigned: *out = static_cast<double>(s.u); return S_OK;
    case Kind::kReal: *out = s.r; return S_OK;
    case Kind::kCurrency: *out = static_cast<double>(s.i) / kCurrencyScale; return S_OK;
    case Kind::kText: {
      DecimalText d;
      HRESULT hr = platform::ParseDecimal(s.text, &d);
      return FAILED(hr) ? hr : platform::DecimalToDouble(d, out);
    }
  }
  return DISP_E_TYPEMISMATCH;
}

HRESULT ToFloat(const Source& s, float* out) {
  if (s.kind == Source::Kind::kText) {
    // Read straight into a float: going through a double could round twice.
    DecimalText d;
    HRESULT hr = platform::ParseDecimal(s.text, &d);
    return FAILED(hr) ? hr : platform::DecimalToFloat(d, out);
  }
  double v = 0;
  HRESULT hr = ToDouble(s, &v);
  if (FAILED(hr)) return hr;
  if (std::isfinite(v) && std::fabs(v) > FLT_MAX) return DISP_E_OVERFLOW;
  *out = static_cast<float>(v);
  return S_OK;
}

HRESULT ToCurrency(const Source& s, int64_t* out) {
  using Kind = Source::Kind;
  Int128 scaled = 0;
  switch (s.kind) {
    case Kind::kEmpty: break;
    case Kind::kSigned:
    case Kind::kBool: scaled = static_cast<Int128>(s.i) * kCurrencyScale; break;
    case Kind::kUnsigned: scaled = static_cast<Int128>(s.u) * kCurrencyScale; break;
    case Kind::kCurrency: scaled = s.i; break;
    case Kind::kReal: {
      if (!std::isfinite(s.r)) return DISP_E_OVERFLOW;
      double v = platform::RoundHalfEven(s.r * kCurrencyScale);
      if (!FitsSigned64(v)) return DISP_E_OVERFLOW;
      scaled = static_cast<int64_t>(v);
      break;
    }
    case Kind::kText: {
      // Read exactly, four decimals kept.
      DecimalText d;
      HRESULT hr = platform::ParseDecimal(s.text, &d);
      if (SUCCEEDED(hr)) hr = platform::DecimalToInteger(d, 4, &scaled);
      if (FAILED(hr)) return hr;
      break;
    }
  }
  if (!InRange<int64_t>(scaled)) return DISP_E_OVERFLOW;
  *out = static_cast<int64_t>(scaled);
  return S_OK;
}

HRESULT ToBool(const Source& s, bool* out) {
  using Kind = Source::Kind;
  switch (s.kind) {
    case Kind::kEmpty: *out = false; return S_OK;
    case Kind::kSigned:
    case Kind::kBool:
    case Kind::kCurrency: *out = s.i != 0; return S_OK;
    case Kind::kUnsigned: *out = s.u != 0; return S_OK;
    case Kind::kReal: *out = s.r != 0; return S_OK;
    case Kind::kText: {
      std::wstring_view word = platform::TrimBlanks(s.text);
      if (platform::EqualsIgnoringCase(word, L"true")) {
        *out = true;
        return S_OK;
      }
      if (platform::EqualsIgnoringCase(word, L"false")) {
        *out = false;
        return S_OK;
      }
      DecimalText d;
      HRESULT hr = platform::ParseDecimal(word, &d);
      if (FAILED(hr)) return hr;
      *out = !d.digits.empty() || d.special != DecimalText::Special::kNone;
      return S_OK;
    }
  }
  return DISP_E_TYPEMISMATCH;
}

HRESULT ToDate(const Source& s, DATE* out) {
  if (s.kind == Source::Kind::kText) return platform::ParseDate(s.text, out);
  double v = 0;
  HRESULT hr = ToDouble(s, &v);
  if (FAILED(hr)) return hr;
  if (!platform::IsDateInRange(v)) return DISP_E_OVERFLOW;
  *out = v;
  return S_OK;
}

HRESULT ToText(const Source& s, USHORT flags, std::wstring* out) {
  using Kind = Source::Kind;
  switch (s.kind) {
    case Kind::kEmpty: out->clear(); return S_OK;
    case Kind::kSigned: *out = std::to_wstring(s.i); return S_OK;
    case Kind::kUnsigned: *out = std::to_wstring(s.u); return S_OK;
    case Kind::kCurrency: *out = platform::FormatCurrency(s.i); return S_OK;
    case Kind::kBool:
      if (flags & (VARIANT_ALPHABOOL | VARIANT_LOCALBOOL)) {
        *out = s.i ? L"True" : L"False";
      } else {
        *out = s.i ? L"-1" : L"0";
      }
      return S_OK;
    case Kind::kReal:
      if (s.vt == VT_DATE) return platform::FormatDate(s.r, out);
      *out = s.vt == VT_R4 ? platform::FormatFloat(static_cast<float>(s.r))
                           : platform::FormatDouble(s.r);
      return S_OK;
    case Kind::kText: *out = std::wstring(s.text); return S_OK;
  }
  return DISP_E_TYPEMISMATCH;
}

// Between interface types: a query for the other interface.
HRESULT ToInterface(const VARIANT& from, VARTYPE vt, VARIANT* out) {
  IUnknown* object = from.punkVal;
  IUnknown* result = nullptr;
  if (object) {
    const IID& iid = vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown;
    if (FAILED(object->QueryInterface(iid, reinterpret_cast<void**>(&result))))
      return DISP_E_TYPEMISMATCH;
  }
  out->vt = vt;
  out->punkVal = result;
  return S_OK;
}

// A variant cleared at the end of the scope.
struct OwnedVariant {
  OwnedVariant() { VariantInit(&v); }
  ~OwnedVariant() { VariantClear(&v); }
  OwnedVariant(const OwnedVariant&) = delete;
  OwnedVariant& operator=(const OwnedVariant&) = delete;
  VARIANT v;
};

// Converts `from` (not a reference) into the empty variant `out`.
HRESULT Convert(const VARIANT& from, USHORT flags, VARTYPE vt, VARIANT* out) {
  if (from.vt == vt) return VariantCopy(out, &from);
  if ((vt & (VT_BYREF | VT_ARRAY)) || (from.vt & VT_ARRAY)) return DISP_E_TYPEMISMATCH;
  if (vt == VT_EMPTY || vt == VT_NULL) {
    // The value is dropped.
    out->vt = vt;
    return S_OK;
  }
  bool fromObject = from.vt == VT_UNKNOWN || from.vt == VT_DISPATCH;
  bool toObject = vt == VT_UNKNOWN || vt == VT_DISPATCH;
  if (fromObject || toObject) {
    return fromObject && toObject ? ToInterface(from, vt, out) : DISP_E_TYPEMISMATCH;
  }
  Source s;
  if (!ReadSource(from, &s)) return DISP_E_TYPEMISMATCH;  // VT_NULL and VT_ERROR among them
  HRESULT hr = S_OK;
  switch (vt) {
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_INT:
    case VT_I8:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UINT:
    case VT_UI8: return ToIntegerType(s, vt, out);
    case VT_R4: hr = ToFloat(s, &out->fltVal); break;
    case VT_R8: hr = ToDouble(s, &out->dblVal); break;
    case VT_CY: hr = ToCurrency(s, &out->cyVal.int64); break;
    case VT_DATE: hr = ToDate(s, &out->date); break;
    case VT_BOOL: {
      bool b = false;
      hr = ToBool(s, &b);
      out->boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
      break;
    }
    case VT_BSTR: {
      std::wstring text;
      hr = ToText(s, flags, &text);
      if (FAILED(hr)) break;
      out->bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
      if (!out->bstrVal) return E_OUTOFMEMORY;
      break;
    }
    default: return DISP_E_TYPEMISMATCH;
  }
  if (FAILED(hr)) {
    VariantInit(out);
    return hr;
  }
  out->vt = vt;
  return S_OK;
}

}  // namespace

HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, USHORT flags, VARTYPE vt) {
  return VariantChangeTypeEx(dest, src, 0x0409, flags, vt);
}

HRESULT VariantChangeTypeEx(VARIANT* dest, const VARIANT* src, LCID lcid, USHORT flags,
                            VARTYPE vt) {
  if (!dest || !src) return E_INVALIDARG;
  if (!platform::IsValidVariantType(src->vt) || !platform::IsValidVariantType(vt)) {
    return DISP_E_BADVARTYPE;
  }
  return Guarded([&] {
    // A reference is followed to its value first; dest may be src, so nothing in dest changes
    // until the result is complete.
    OwnedVariant value;
    const VARIANT* from = src;
    if (src->vt & VT_BYREF) {
      HRESULT hr = VariantCopyInd(&value.v, src);
      if (FAILED(hr)) return hr;
      from = &value.v;
    }
    VARIANT result;
    VariantInit(&result);
    HRESULT hr = Convert(*from, flags, vt, &result);
    if (FAILED(hr)) return hr;
    hr = VariantClear(dest);
    if (FAILED(hr)) {
      VariantClear(&result);
      return hr;
    }
    *dest = result;
    return S_OK;
  });
}
