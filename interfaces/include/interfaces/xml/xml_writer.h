// A streaming XML writer: elements are written to its stream in the order they are started.
#pragma once
#include <ids/xml/xml_writer.h>
#include <interfaces/xml/xml_attributes.h>
#include <interfaces/xml/xml_namespaces.h>
#include <platform/stream.h>

OVIX_INTERFACE_TYPE IXMLWriter : IUnknown {
  OVIX_IID(IID_IXMLWriter);
  // Starts a document (UTF-8) on the stream; the writer keeps a reference to it.
  virtual HRESULT WriteTo(IStream * stream) = 0;
  // Starts an element. The namespace may be null (unqualified), as may the attributes and the
  // declarations. An empty element is closed at once.
  virtual HRESULT StartElement(BSTR localName, BSTR ns, IXMLAttributes * attributes,
                               IXMLNamespaces * declarations, VARIANT_BOOL emptyElement) = 0;
  // Ends the innermost open element; E_UNEXPECTED when none is open.
  virtual HRESULT EndElement() = 0;
  // Writes a value as the text of the current element (numbers, booleans and dates in their XML
  // Schema forms, byte arrays in base64).
  virtual HRESULT WriteText(VARIANT value) = 0;
  // Writes a one-dimensional VT_UI1 array as base64 text of the current element.
  virtual HRESULT WriteBinary(SAFEARRAY * bytes) = 0;
  // The prefix declared for a namespace in the current scope; a failure when it is not declared.
  virtual HRESULT LookupPrefix(BSTR ns, BSTR * prefix) = 0;
  // The namespace bound to a prefix in the current scope; a failure when it is not bound.
  virtual HRESULT LookupNamespace(BSTR prefix, BSTR * ns) = 0;
  // Ends the open elements and the document.
  virtual HRESULT Close() = 0;
};
