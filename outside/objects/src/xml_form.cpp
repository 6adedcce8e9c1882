#include "xml_form.h"

#include <platform/bstring.h>

namespace objects {

HRESULT SetXmlType(IXMLSerializeData* data, const wchar_t* typeName, BSTR ns) {
  BString type(typeName);
  if (!type.get()) return E_OUTOFMEMORY;
  HRESULT hr = data->put_TypeName(type);
  if (FAILED(hr)) return hr;
  if (SysStringLen(ns) > 0) return data->put_TypeNamespace(ns);
  BString documentNamespace;
  hr = data->get_DocumentNamespace(&documentNamespace);
  if (FAILED(hr)) return hr;
  return data->put_TypeNamespace(documentNamespace);
}

HRESULT ReadElementCount(IXMLSerializeData* data, LONG* count) {
  *count = 0;
  LONG read = 0;
  HRESULT hr = data->get_ElementCount(&read);
  if (FAILED(hr)) return hr;
  if (read < 0) return E_FAIL;
  *count = read;
  return S_OK;
}

}  // namespace objects
