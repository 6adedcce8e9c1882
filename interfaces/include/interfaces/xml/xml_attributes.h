// A list of attributes handed to an XML writer when it starts an element.
#pragma once
#include <ids/xml/xml_attributes.h>
#include <platform/oleauto.h>

OVIX_INTERFACE_TYPE IXMLAttributes : IUnknown {
  OVIX_IID(IID_IXMLAttributes);
  // Adds an attribute; a null or empty namespace leaves it unqualified.
  virtual HRESULT AddAttribute(BSTR localName, BSTR ns, BSTR value) = 0;
  virtual HRESULT get_Count(LONG * count) = 0;
  // The attribute at a position; E_INVALIDARG outside the list.
  virtual HRESULT GetAttribute(LONG index, BSTR * localName, BSTR * ns, BSTR * value) = 0;
};
