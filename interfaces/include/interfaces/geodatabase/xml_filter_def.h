// A condition on a field that holds XML documents, carried in a query filter's definition list.
#pragma once
#include <ids/geodatabase/xml_filter_def.h>
#include <interfaces/geodatabase/filters.h>
#include <platform/oleauto.h>

OVIX_INTERFACE_TYPE IXMLFilterDef : IUnknown {
  OVIX_IID(IID_IXMLFilterDef);
  // The XML field the condition applies to.
  virtual HRESULT get_FieldName(BSTR * fieldName) = 0;
  virtual HRESULT put_FieldName(BSTR fieldName) = 0;
  // The expression the stores evaluate against the documents of that field.
  virtual HRESULT get_Expression(BSTR * expression) = 0;
  virtual HRESULT put_Expression(BSTR expression) = 0;
};
