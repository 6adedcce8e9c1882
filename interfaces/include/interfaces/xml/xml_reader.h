// A reader of an XML document that walks its elements: it stands on one element at a time.
#pragma once
#include <ids/xml/xml_reader.h>
#include <platform/oleauto.h>
#include <platform/stream.h>

OVIX_INTERFACE_TYPE IXMLReader : IUnknown {
  OVIX_IID(IID_IXMLReader);
  // Reads the whole document from the stream and stands on its root element. A document that is
  // not well-formed XML, or that carries a document type declaration, is refused.
  virtual HRESULT ReadFrom(IStream * stream) = 0;
  // The current element's local name and namespace (null when unqualified).
  virtual HRESULT get_LocalName(BSTR * name) = 0;
  virtual HRESULT get_NamespaceURI(BSTR * ns) = 0;
  // The current element's text; null for an element marked nil.
  virtual HRESULT get_Text(BSTR * text) = 0;
  // The value of an attribute of the current element; S_FALSE and null when it has none.
  virtual HRESULT GetAttribute(BSTR localName, BSTR ns, BSTR * value) = 0;
  // Whether the current element has child elements.
  virtual HRESULT HasChildren(VARIANT_BOOL * hasChildren) = 0;
  // Goes down to the first child element; S_FALSE, staying put, when there is none.
  virtual HRESULT Descend() = 0;
  // Goes back up to the parent element; S_FALSE at the root.
  virtual HRESULT Ascend() = 0;
  // Moves to the next sibling element; S_FALSE, staying put, when there is none.
  virtual HRESULT NextSibling() = 0;
};
