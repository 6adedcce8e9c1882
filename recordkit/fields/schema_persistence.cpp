#include "fields/schema_persistence.h"

namespace recordkit {

namespace schema {

HRESULT ReadVersion(IStream* stream, USHORT current, USHORT* version) {
  *version = 0;
  HRESULT hr = ZyqStreamRead(stream, version, sizeof *version);
  if (FAILED(hr)) return hr;
  return *version > current ? E_FAIL : S_OK;
}

HRESULT GetElementObject(IXMLSerializeData* data, const wchar_t* element, const wchar_t* typeName,
                         ComPtr<IUnknown>* object) {
  LONG index = -1;
  if (data->Find(BString(element), &index) != S_OK) return S_FALSE;
  HRESULT hr = data->GetObject(index, c_bstr_xml_ns_ovix, BString(typeName), object->put());
  return FAILED(hr) ? hr : S_OK;
}

}  // namespace schema

}  // namespace recordkit
