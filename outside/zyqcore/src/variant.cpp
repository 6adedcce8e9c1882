#include <zyqcore/variant.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include <platform/com_ptr.h>
#include <zyqcore/stream_io.h>

#include "stream_util.h"

namespace {

constexpr VARTYPE kByteArray = VT_ARRAY | VT_UI1;
constexpr ULONG kNoArray = 0xFFFFFFFFu;

// Bytes of the fixed-size value types as they lie in the VARIANT; 0 for the others.
ULONG FixedSize(VARTYPE vt) {
  switch (vt) {
    case VT_I1:
    case VT_UI1: return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL: return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR: return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_CY:
    case VT_DATE: return 8;
    default: return 0;
  }
}

HRESULT WriteByteArray(IStream* stream, SAFEARRAY* array) {
  if (!array) return ZyqStreamWrite(stream, &kNoArray, sizeof kNoArray);
  if (SafeArrayGetDim(array) != 1) return DISP_E_BADVARTYPE;
  LONG lower = 0, upper = -1;
  HRESULT hr = SafeArrayGetLBound(array, 1, &lower);
  if (SUCCEEDED(hr)) hr = SafeArrayGetUBound(array, 1, &upper);
  if (FAILED(hr)) return hr;
  const ULONG count = static_cast<ULONG>(static_cast<LONGLONG>(upper) - lower + 1);
  if (FAILED(hr = ZyqStreamWrite(stream, &count, sizeof count))) return hr;
  if (FAILED(hr = ZyqStreamWrite(stream, &lower, sizeof lower))) return hr;
  if (count == 0) return S_OK;
  void* data = nullptr;
  if (FAILED(hr = SafeArrayAccessData(array, &data))) return hr;
  hr = ZyqStreamWrite(stream, data, count);
  SafeArrayUnaccessData(array);
  return hr;
}

HRESULT ReadByteArray(IStream* stream, SAFEARRAY** array) {
  *array = nullptr;
  ULONG count = 0;
  HRESULT hr = ZyqStreamRead(stream, &count, sizeof count);
  if (FAILED(hr) || count == kNoArray) return hr;
  LONG lower = 0;
  if (FAILED(hr = ZyqStreamRead(stream, &lower, sizeof lower))) return hr;
  // Bounds whose upper end is no 32-bit index (an empty array at the lowest bound, or one running
  // past the highest) are damage: callers that size by upper - lower + 1 would see 2^32 elements.
  const int64_t upper = int64_t{lower} + count - 1;
  if (upper < INT32_MIN || upper > INT32_MAX) return STG_E_READFAULT;
  // The bytes come in first, so that a corrupt count fails before an array of that size is made.
  std::vector<BYTE> bytes;
  if (FAILED(hr = zyqcore::ReadBlock(stream, count, bytes))) return hr;
  SAFEARRAY* created = SafeArrayCreateVector(VT_UI1, lower, count);
  if (!created) return E_OUTOFMEMORY;
  if (count) {
    void* data = nullptr;
    if (FAILED(hr = SafeArrayAccessData(created, &data))) {
      SafeArrayDestroy(created);
      return hr;
    }
    std::memcpy(data, bytes.data(), count);
    SafeArrayUnaccessData(created);
  }
  *array = created;
  return S_OK;
}

bool SameBytes(SAFEARRAY* a, SAFEARRAY* b) {
  if (!a || !b) return a == b;
  LONG la = 0, ua = -1, lb = 0, ub = -1;
  SafeArrayGetLBound(a, 1, &la);
  SafeArrayGetUBound(a, 1, &ua);
  SafeArrayGetLBound(b, 1, &lb);
  SafeArrayGetUBound(b, 1, &ub);
  if (la != lb || ua != ub) return false;
  const size_t n = static_cast<size_t>(static_cast<LONGLONG>(ua) - la + 1);
  if (n == 0) return true;
  void* da = nullptr;
  void* db = nullptr;
  if (FAILED(SafeArrayAccessData(a, &da))) return false;
  if (FAILED(SafeArrayAccessData(b, &db))) {
    SafeArrayUnaccessData(a);
    return false;
  }
  const bool same = std::memcmp(da, db, n) == 0;
  SafeArrayUnaccessData(b);
  SafeArrayUnaccessData(a);
  return same;
}

}  // namespace

Variant::Variant(const VARIANT& other) {
  VariantInit(this);
  VariantCopy(this, &other);
}

Variant::Variant(Variant&& other) noexcept : VARIANT(other) { VariantInit(&other); }

Variant::Variant(int32_t value) {
  VariantInit(this);
  vt = VT_I4;
  lVal = value;
}

Variant::Variant(int16_t value) {
  VariantInit(this);
  vt = VT_I2;
  iVal = value;
}

Variant::Variant(float value) {
  VariantInit(this);
  vt = VT_R4;
  fltVal = value;
}

Variant::Variant(double value) {
  VariantInit(this);
  vt = VT_R8;
  dblVal = value;
}

Variant::Variant(bool value) {
  VariantInit(this);
  vt = VT_BOOL;
  boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

Variant::Variant(const wchar_t* text) {
  VariantInit(this);
  if (!text) {
    vt = VT_NULL;
    return;
  }
  bstrVal = SysAllocString(text);
  vt = bstrVal ? VT_BSTR : VT_ERROR;
  if (!bstrVal) scode = E_OUTOFMEMORY;
}

Variant::Variant(const String& text) {
  VariantInit(this);
  if (text.IsNull()) {
    vt = VT_NULL;
    return;
  }
  bstrVal = text.MakeBSTR();
  vt = bstrVal ? VT_BSTR : VT_ERROR;
  if (!bstrVal) scode = E_OUTOFMEMORY;
}

Variant::Variant(IUnknown* object) {
  VariantInit(this);
  vt = VT_UNKNOWN;
  punkVal = object;
  if (object) object->AddRef();
}

Variant::~Variant() { VariantClear(this); }

Variant& Variant::operator=(const VARIANT& other) {
  if (this != &other) {
    Variant copy(other);
    Clear();
    *static_cast<VARIANT*>(this) = copy;
    VariantInit(&copy);
  }
  return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept {
  if (this != &other) {
    VariantClear(this);
    *static_cast<VARIANT*>(this) = other;
    VariantInit(&other);
  }
  return *this;
}

Variant& Variant::operator=(int32_t value) {
  Clear();
  vt = VT_I4;
  lVal = value;
  return *this;
}

Variant& Variant::operator=(double value) {
  Clear();
  vt = VT_R8;
  dblVal = value;
  return *this;
}

Variant& Variant::operator=(const wchar_t* text) { return *this = Variant(text); }

void Variant::Clear() {
  const HRESULT hr = VariantClear(this);
  if (FAILED(hr)) throw hr;
}

HRESULT Variant::ChangeType(VARTYPE type, const VARIANT* source) {
  return VariantChangeType(this, source ? source : this, 0, type);
}

void Variant::Attach(VARIANT* source) {
  if (!source) return;
  Clear();
  *static_cast<VARIANT*>(this) = *source;
  VariantInit(source);
}

void Variant::Detach(VARIANT* target) {
  if (!target) return;
  VariantClear(target);
  *target = *this;
  VariantInit(this);
}

bool Variant::operator==(const VARIANT& other) const {
  if (vt != other.vt) return false;
  switch (vt) {
    case VT_EMPTY:
    case VT_NULL: return true;
    case VT_BSTR: {
      const UINT n = SysStringLen(bstrVal);
      return n == SysStringLen(other.bstrVal) &&
             (n == 0 || std::memcmp(bstrVal, other.bstrVal, n * sizeof(wchar_t)) == 0);
    }
    case VT_UNKNOWN:
    case VT_DISPATCH: return punkVal == other.punkVal;
    case VT_R4: return fltVal == other.fltVal;
    case VT_R8:
    case VT_DATE: return dblVal == other.dblVal;
    case kByteArray: return SameBytes(parray, other.parray);
    default: {
      const ULONG size = FixedSize(vt);
      return size != 0 && std::memcmp(&llVal, &other.llVal, size) == 0;
    }
  }
}

HRESULT Variant::Write(IStream* stream, bool clearDirty) const {
  if (!stream) return E_POINTER;
  if (vt & VT_BYREF) {
    Variant value;
    HRESULT hr = VariantCopyInd(&value, this);
    return FAILED(hr) ? hr : value.Write(stream, clearDirty);
  }
  const ULONG size = FixedSize(vt);
  const bool supported = size || vt == VT_EMPTY || vt == VT_NULL || vt == VT_BSTR ||
                         vt == VT_UNKNOWN || vt == VT_DISPATCH || vt == kByteArray;
  if (!supported) return DISP_E_BADVARTYPE;
  HRESULT hr = ZyqStreamWrite(stream, &vt, sizeof vt);
  if (FAILED(hr)) return hr;
  if (size) return ZyqStreamWrite(stream, &llVal, size);
  switch (vt) {
    case VT_BSTR: return WriteString(stream, bstrVal);
    case VT_UNKNOWN:
    case VT_DISPATCH: return SaveObject(punkVal, stream, clearDirty ? TRUE : FALSE);
    case kByteArray: return WriteByteArray(stream, parray);
    default: return S_OK;  // VT_EMPTY and VT_NULL carry no value
  }
}

HRESULT Variant::Read(IStream* stream, bool) {
  if (!stream) return E_POINTER;
  VARTYPE type = VT_EMPTY;
  HRESULT hr = ZyqStreamRead(stream, &type, sizeof type);
  if (FAILED(hr)) return hr;
  Variant value;
  const ULONG size = FixedSize(type);
  if (size) {
    hr = ZyqStreamRead(stream, &value.llVal, size);
  } else {
    switch (type) {
      case VT_EMPTY:
      case VT_NULL: break;
      case VT_BSTR: hr = ReadString(stream, &value.bstrVal); break;
      case VT_UNKNOWN: hr = LoadObject(&value.punkVal, IID_IUnknown, stream); break;
      case VT_DISPATCH: hr = LoadObject(&value.pdispVal, IID_IDispatch, stream); break;
      case kByteArray: hr = ReadByteArray(stream, &value.parray); break;
      default: return DISP_E_BADVARTYPE;
    }
  }
  if (FAILED(hr)) {
    VariantInit(&value);  // nothing was taken over
    return hr;
  }
  value.vt = type;
  *this = std::move(value);
  return S_OK;
}
