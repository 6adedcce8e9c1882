// Comparison of a row with another row of the same fields, value by value.
#include <interfaces/objects/memory_blob_stream.h>
#include <interfaces/system/clone.h>

#include <cstring>
#include <cwctype>

#include "rows/feature.h"
#include "rows/optional_query.h"

namespace recordkit {

namespace {

// Both sets describe the same columns in the same order: the same count, and at each index a
// field of the same name (case ignored) and type.
HRESULT SameFields(IFields* a, IFields* b, bool* same) {
  *same = false;
  if (a == b) {
    *same = true;
    return S_OK;
  }
  if (!a || !b) return S_OK;
  LONG countA = 0, countB = 0;
  HRESULT hr = a->get_FieldCount(&countA);
  if (SUCCEEDED(hr)) hr = b->get_FieldCount(&countB);
  if (FAILED(hr) || countA != countB) return hr;
  for (LONG i = 0; i < countA; ++i) {
    ComPtr<IField> fa, fb;
    if (FAILED(hr = a->get_Field(i, fa.put())) || FAILED(hr = b->get_Field(i, fb.put()))) return hr;
    if (!fa || !fb) return S_OK;
    BString na, nb;
    ovixFieldType ta = ovixFieldTypeInteger, tb = ovixFieldTypeInteger;
    fa->get_Name(&na);
    fb->get_Name(&nb);
    fa->get_Type(&ta);
    fb->get_Type(&tb);
    if (ta != tb || na.length() != nb.length()) return S_OK;
    for (UINT c = 0; c < na.length(); ++c) {
      if (std::towlower(static_cast<wint_t>(na.get()[c])) !=
          std::towlower(static_cast<wint_t>(nb.get()[c]))) {
        return S_OK;
      }
    }
  }
  *same = true;
  return S_OK;
}

bool SameObjects(IUnknown* a, IUnknown* b) {
  if (a == b) return true;
  if (!a || !b) return false;
  ComPtr<IClone> ca, cb;
  ca = QueryOptional<IClone>(a);
  cb = QueryOptional<IClone>(b);
  if (!ca || !cb) return false;
  VARIANT_BOOL equal = VARIANT_FALSE;
  return SUCCEEDED(ca->IsEqual(cb.get(), &equal)) && equal;
}

bool SameBlobs(IUnknown* a, IUnknown* b) {
  if (a == b) return true;
  if (!a || !b) return false;
  ComPtr<IMemoryBlobStream> sa, sb;
  sa = QueryOptional<IMemoryBlobStream>(a);
  sb = QueryOptional<IMemoryBlobStream>(b);
  if (!sa || !sb) return false;
  BYTE *ma = nullptr, *mb = nullptr;
  ULONG za = 0, zb = 0;
  if (FAILED(sa->get_Memory(&ma, &za)) || FAILED(sb->get_Memory(&mb, &zb)) || za != zb)
    return false;
  return za == 0 || std::memcmp(ma, mb, za) == 0;
}

// The bytes of a one-dimensional byte array; a missing array is empty.
HRESULT ArrayBytes(const VARIANT& v, const BYTE** bytes, ULONG* count) {
  *bytes = nullptr;
  *count = 0;
  if (!(v.vt & VT_ARRAY) || !v.parray) return S_OK;
  LONG lower = 0, upper = -1;
  HRESULT hr = SafeArrayGetLBound(v.parray, 1, &lower);
  if (SUCCEEDED(hr)) hr = SafeArrayGetUBound(v.parray, 1, &upper);
  if (FAILED(hr)) return hr;
  const int64_t elements = static_cast<int64_t>(upper) - lower + 1;
  const UINT size = SafeArrayGetElemsize(v.parray);
  if (elements <= 0) return S_OK;
  void* data = nullptr;
  if (FAILED(hr = SafeArrayAccessData(v.parray, &data))) return hr;
  SafeArrayUnaccessData(v.parray);
  *bytes = static_cast<const BYTE*>(data);
  *count = static_cast<ULONG>(elements * size);
  return S_OK;
}

// Plain values compared by their type; E_INVALIDARG for types that have no comparison.
HRESULT SameScalars(const VARIANT& a, const VARIANT& b, bool* same) {
  switch (a.vt) {
    case VT_I2:
    case VT_BOOL:
    case VT_UI2: *same = a.iVal == b.iVal; return S_OK;
    case VT_R4: *same = a.fltVal == b.fltVal; return S_OK;
    case VT_R8:
    case VT_DATE: *same = a.dblVal == b.dblVal; return S_OK;
    case VT_CY:
    case VT_I8:
    case VT_UI8: *same = a.llVal == b.llVal; return S_OK;
    case VT_BSTR: {
      const UINT la = SysStringByteLen(a.bstrVal), lb = SysStringByteLen(b.bstrVal);
      *same = la == lb && (la == 0 || std::memcmp(a.bstrVal, b.bstrVal, la) == 0);
      return S_OK;
    }
    case VT_DECIMAL:
      // A decimal fills the whole VARIANT but its type word.
      *same = std::memcmp(reinterpret_cast<const BYTE*>(&a) + sizeof(VARTYPE),
                          reinterpret_cast<const BYTE*>(&b) + sizeof(VARTYPE),
                          16 - sizeof(VARTYPE)) == 0;
      return S_OK;
    case VT_I1:
    case VT_UI1: *same = a.bVal == b.bVal; return S_OK;
    case VT_I4:
    case VT_UI4:
    case VT_ERROR:
    case VT_INT:
    case VT_UINT: *same = a.lVal == b.lVal; return S_OK;
    case VT_DISPATCH:
    case VT_UNKNOWN: *same = a.punkVal == b.punkVal; return S_OK;
    default: return E_INVALIDARG;
  }
}

struct ScopedVariant {
  ScopedVariant() { VariantInit(&v); }
  ~ScopedVariant() { VariantClear(&v); }
  ScopedVariant(const ScopedVariant&) = delete;
  ScopedVariant& operator=(const ScopedVariant&) = delete;
  VARIANT v;
};

}  // namespace

HRESULT Feature::get_IsEqualEx(IRow* other, VARIANT_BOOL* equal) {
  return get_IsEqual(other, equal);
}

HRESULT Feature::get_IsEqual(IRow* other, VARIANT_BOOL* equal) {
  if (!other || !equal) return E_POINTER;
  *equal = VARIANT_FALSE;
  // Values are compared by index, so both rows must describe the same columns.
  ComPtr<IFields> otherFields;
  other->get_Fields(otherFields.put());
  bool same = false;
  HRESULT hr = SameFields(fields_.get(), otherFields.get(), &same);
  if (FAILED(hr)) return hr;
  if (!same) return S_OK;
  for (LONG i = 0; i < fieldCount_; ++i) {
    ComPtr<IField> field;
    ovixFieldType type = ovixFieldTypeInteger;
    if (FAILED(hr = fields_->get_Field(i, field.put())) || !field ||
        FAILED(hr = field->get_Type(&type))) {
      return FAILED(hr) ? hr : E_FAIL;
    }
    ScopedVariant mine, theirs;
    if (FAILED(hr = get_Value(i, &mine.v))) return hr;
    if (FAILED(other->get_Value(i, &theirs.v))) return S_OK;
    const VARIANT& a = mine.v;
    const VARIANT& b = theirs.v;
    if (a.vt != b.vt) return S_OK;
    if (a.vt == VT_EMPTY || a.vt == VT_NULL) continue;
    if (type == ovixFieldTypeGeometry || type == ovixFieldTypeBlob) {
      if (a.vt != VT_UNKNOWN) return S_OK;
      const bool match = type == ovixFieldTypeGeometry ? SameObjects(a.punkVal, b.punkVal)
                                                       : SameBlobs(a.punkVal, b.punkVal);
      if (!match) return S_OK;
      continue;
    }
    if (type == ovixFieldTypeXML) {
      const BYTE *ba = nullptr, *bb = nullptr;
      ULONG na = 0, nb = 0;
      if (FAILED(hr = ArrayBytes(a, &ba, &na)) || FAILED(hr = ArrayBytes(b, &bb, &nb))) return hr;
      if (na != nb || (na && std::memcmp(ba, bb, na) != 0)) return S_OK;
      continue;
    }
    if (FAILED(hr = SameScalars(a, b, &same))) return hr;
    if (!same) return S_OK;
  }
  *equal = VARIANT_TRUE;
  return S_OK;
}

}  // namespace recordkit
