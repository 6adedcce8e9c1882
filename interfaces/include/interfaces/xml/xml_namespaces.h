// A list of namespace declarations handed to an XML writer when it starts an element.
#pragma once
#include <ids/xml/xml_namespaces.h>
#include <platform/oleauto.h>

OVIX_INTERFACE_TYPE IXMLNamespaces : IUnknown {
  OVIX_IID(IID_IXMLNamespaces);
  // Adds the declaration of a prefix; an empty prefix declares the default namespace.
  virtual HRESULT AddNamespace(BSTR prefix, BSTR ns) = 0;
  virtual HRESULT get_Count(LONG * count) = 0;
  // The declaration at a position; E_INVALIDARG outside the list.
  virtual HRESULT GetNamespace(LONG index, BSTR * prefix, BSTR * ns) = 0;
};
