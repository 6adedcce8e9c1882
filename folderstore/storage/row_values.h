// Small helpers that the row layout and the value reader and writer share: which values stand for
// null, and the null bits of a row's bitmap.
#pragma once
#include <cstdint>
#include <typeinfo>

#include <platform/com_ptr.h>
#include <platform/guid.h>
#include <platform/oleauto.h>

#include "storage/field_locators.h"
#include "storage/scan_context.h"

namespace folderstore {

// The standard part of a scan context; null when it has none or another format's. A type test
// rather than a cast through the hierarchy: the value reader asks it for every field.
inline StandardContext* StandardPart(ScanContext& context) {
  FormatSpecificContext* part = context.formatPart;
  return part && typeid(*part) == typeid(StandardContext) ? static_cast<StandardContext*>(part)
                                                          : nullptr;
}

// Puts the GUID's braced upper-case text into the value as a VT_BSTR; E_OUTOFMEMORY (the value
// unchanged) when the text cannot be had.
inline HRESULT PutGuidText(const GUID& guid, VARIANT& value) {
  wchar_t text[GUID_STRING_CHARS];
  if (StringFromGUID2(guid, text, GUID_STRING_CHARS) == 0) return E_FAIL;
  BSTR copy = SysAllocString(text);
  if (!copy) return E_OUTOFMEMORY;
  VariantClear(&value);
  value.vt = VT_BSTR;
  value.bstrVal = copy;
  return S_OK;
}

// Makes the value hold the object as VT_UNKNOWN, with a reference of its own.
inline void SetObjectValue(VARIANT& value, IUnknown* object) {
  VariantClear(&value);
  value.vt = VT_UNKNOWN;
  value.punkVal = object;
  if (object) object->AddRef();
}

// Whether a value stands for null in a row being written: VT_NULL, and VT_EMPTY (a slot never
// set), whose data holds nothing to store.
inline bool IsNullValue(const VARIANT& value) {
  return value.vt == VT_NULL || value.vt == VT_EMPTY;
}

// The value's object asked for I (a reference held by the answer); empty when the value holds no
// object or the object lacks I.
template <class I>
ComPtr<I> ValueObject(const VARIANT& value) {
  ComPtr<I> object;
  if ((value.vt == VT_UNKNOWN || value.vt == VT_DISPATCH) && value.punkVal)
    value.punkVal->QueryInterface(IidOf<I>(), object.put_void());
  return object;
}

// The element count of a one-dimensional byte array value; E_INVALIDARG for any other value, or
// the failure of reading its bounds.
inline HRESULT ByteArrayLength(const VARIANT& value, int64_t* length) {
  if (value.vt != (VT_ARRAY | VT_UI1) || !value.parray) return E_INVALIDARG;
  LONG lower = 0, upper = 0;
  HRESULT hr = SafeArrayGetLBound(value.parray, 1, &lower);
  if (SUCCEEDED(hr)) hr = SafeArrayGetUBound(value.parray, 1, &upper);
  if (FAILED(hr)) return hr;
  *length = int64_t{upper} - lower + 1;
  return S_OK;
}

// Whether the bitmap marks the field null; a field without a bit never is.
inline bool IsNullBitSet(const NullFieldMap& map, const uint8_t* bitmap, int32_t field) {
  const NullFieldMap::Bit& bit = map[field];
  return bit.mask != 0 && (bitmap[bit.byteIndex] & bit.mask) != 0;
}

// Sets or clears the field's bit; nothing for a field without one.
inline void SetNullBit(const NullFieldMap& map, uint8_t* bitmap, int32_t field, bool null) {
  const NullFieldMap::Bit& bit = map[field];
  if (bit.mask == 0) return;
  bitmap[bit.byteIndex] = static_cast<uint8_t>(null ? (bitmap[bit.byteIndex] | bit.mask)
                                                    : (bitmap[bit.byteIndex] & ~bit.mask));
}

}  // namespace folderstore
