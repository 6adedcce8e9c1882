// The pieces every XML form of this library uses: the element's type and namespace, and the
// number of child elements of an element being read.
#pragma once
#include <interfaces/xml/xml_serialize.h>
#include <interfaces/xml/xml_serialize_data.h>

namespace objects {

// Sets the element's type name and namespace: `ns` when it is given and not empty, else the
// namespace of the document being written.
HRESULT SetXmlType(IXMLSerializeData* data, const wchar_t* typeName, BSTR ns = nullptr);
// The number of child elements of the element being read; a negative count fails with E_FAIL.
HRESULT ReadElementCount(IXMLSerializeData* data, LONG* count);

}  // namespace objects
