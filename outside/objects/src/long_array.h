// LongArray: an ordered list of 32-bit integers.
#pragma once
#include <interfaces/objects/array.h>

#include "value_array.h"

namespace objects {

// How a LongArray keeps its values. Stream form: each value as a 32-bit little-endian integer.
// XML form: type "ArrayOfInt", one "int" element per value.
struct LongValues {
  using Stored = LONG;
  using Passed = LONG;
  static constexpr const wchar_t* kClassName = L"LongArray";
  static constexpr const CLSID& kClassId = CLSID_LongArray;
  static constexpr ULONG kMinStreamBytes = sizeof(LONG);
  static constexpr const wchar_t* kXmlType = L"ArrayOfInt";
  static constexpr const wchar_t* kXmlElement = L"int";

  static HRESULT Store(LONG value, LONG& stored) {
    stored = value;
    return S_OK;
  }
  static HRESULT HandOut(const LONG& stored, LONG* value) {
    *value = stored;
    return S_OK;
  }
  static HRESULT Write(IStream* stream, const LONG& value);
  static HRESULT Read(IStream* stream, LONG& value);
  static HRESULT Serialize(IXMLSerializeData* data, BSTR element, const LONG& value);
  static HRESULT Deserialize(IXMLSerializeData* data, LONG index, LONG& value);
};

class LongArray : public ValueArray<ILongArray, LongValues> {
 public:
  using ValueArray::ValueArray;

  // Form: version, count, the values; its size follows from the count alone.
  HRESULT GetSizeMax(ULARGE_INTEGER* size) override;
};

}  // namespace objects
