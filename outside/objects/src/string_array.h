// StringArray: an ordered list of texts; null and empty texts stay apart, embedded NULs are kept.
#pragma once
#include <interfaces/objects/array.h>
#include <platform/bstring.h>

#include "value_array.h"

namespace objects {

// How a StringArray keeps its texts: each its own copy. Stream form: each text as a string record
// (at least its 32-bit length). XML form: type "ArrayOfString", one "string" element per text (nil
// for a null text).
struct StringValues {
  using Stored = BString;
  using Passed = BSTR;
  static constexpr const wchar_t* kClassName = L"StringArray";
  static constexpr const CLSID& kClassId = CLSID_StringArray;
  static constexpr ULONG kMinStreamBytes = sizeof(DWORD);
  static constexpr const wchar_t* kXmlType = L"ArrayOfString";
  static constexpr const wchar_t* kXmlElement = L"string";

  static HRESULT Store(BSTR text, BString& stored);
  static HRESULT HandOut(const BString& stored, BSTR* text);
  static HRESULT Write(IStream* stream, const BString& text);
  static HRESULT Read(IStream* stream, BString& text);
  static HRESULT Serialize(IXMLSerializeData* data, BSTR element, const BString& text);
  static HRESULT Deserialize(IXMLSerializeData* data, LONG index, BString& text);
};

class StringArray : public ValueArray<IStringArray, StringValues> {
 public:
  using ValueArray::ValueArray;

  // The size of the form depends on the texts: measured by writing it.
  HRESULT GetSizeMax(ULARGE_INTEGER* size) override;
};

}  // namespace objects
