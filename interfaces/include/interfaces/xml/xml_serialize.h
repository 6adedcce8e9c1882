// What a value object implements to write itself into an XML document and read itself back.
#pragma once
#include <ids/xml/xml_serialize.h>
#include <platform/unknown.h>

struct IXMLSerializeData;

OVIX_INTERFACE_TYPE IXMLSerialize : IUnknown {
  OVIX_IID(IID_IXMLSerialize);
  // Sets the element's type name and namespace and adds the object's elements.
  virtual HRESULT Serialize(IXMLSerializeData * data) = 0;
  // Reads the object's elements back from the element it was written into.
  virtual HRESULT Deserialize(IXMLSerializeData * data) = 0;
};
