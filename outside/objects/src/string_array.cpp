#include "string_array.h"

#include <zyqcore/string.h>

namespace objects {

// A copy that fails only when memory runs out (a null text copies to null).
HRESULT StringValues::Store(BSTR text, BString& stored) {
  stored = BString::Adopt(BString::Duplicate(text));
  return text && !stored.get() ? E_OUTOFMEMORY : S_OK;
}

HRESULT StringValues::HandOut(const BString& stored, BSTR* text) {
  BString copy;
  HRESULT hr = Store(stored.get(), copy);
  if (SUCCEEDED(hr)) *text = copy.detach();
  return hr;
}

HRESULT StringValues::Write(IStream* stream, const BString& text) {
  return WriteString(stream, text.get());
}

HRESULT StringValues::Read(IStream* stream, BString& text) { return ReadString(stream, &text); }

HRESULT StringValues::Serialize(IXMLSerializeData* data, BSTR element, const BString& text) {
  return data->AddString(element, text.get());
}

HRESULT StringValues::Deserialize(IXMLSerializeData* data, LONG index, BString& text) {
  return data->GetString(index, &text);
}

HRESULT StringArray::GetSizeMax(ULARGE_INTEGER* size) { return MeasureSave(this, size); }

}  // namespace objects
