#include "long_array.h"

#include <zyqcore/stream_io.h>

namespace objects {

HRESULT LongValues::Write(IStream* stream, const LONG& value) {
  return ZyqStreamWrite(stream, &value, sizeof(LONG));
}

HRESULT LongValues::Read(IStream* stream, LONG& value) {
  return ZyqStreamRead(stream, &value, sizeof value);
}

HRESULT LongValues::Serialize(IXMLSerializeData* data, BSTR element, const LONG& value) {
  return data->AddInteger(element, value);
}

HRESULT LongValues::Deserialize(IXMLSerializeData* data, LONG index, LONG& value) {
  return data->GetInteger(index, &value);
}

HRESULT LongArray::GetSizeMax(ULARGE_INTEGER* size) {
  if (!size) return E_POINTER;
  size->QuadPart = sizeof(SHORT) + sizeof(LONG) + Count() * sizeof(LONG);
  return S_OK;
}

}  // namespace objects
