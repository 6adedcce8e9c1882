// Reads an XML document into a tree of XmlNode with Xerces-C's SAX2 parser. External entities,
// external DTDs and schema loading are off, and a document that carries a document type
// declaration at all is refused, so that no entity beyond the predefined five is ever expanded.
#pragma once
#include <cstddef>

#include <platform/types.h>

#include <xml/xml_node.h>

namespace xml {

// The deepest element nesting a document may have.
inline constexpr int kXmlMaxDepth = 512;

// Parses the bytes (any encoding XML declares; UTF-8 by default). XML_E_NOTWELLFORMED for a
// document that is not well-formed or not namespace-well-formed, for an xsi:type whose prefix is
// not declared, and for escaped text that is not in the escaped form; XML_E_DOCTYPE for a
// document type declaration; XML_E_TOODEEP beyond kXmlMaxDepth; E_OUTOFMEMORY.
HRESULT ParseXmlDocument(const char* data, size_t size, XmlNode* root);

}  // namespace xml
