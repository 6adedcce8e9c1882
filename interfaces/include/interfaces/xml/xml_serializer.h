// Writes objects as XML elements through a writer and reads them back through a reader.
#pragma once
#include <ids/xml/xml_serializer.h>
#include <interfaces/objects/property_set.h>
#include <interfaces/xml/xml_flags.h>
#include <interfaces/xml/xml_reader.h>
#include <interfaces/xml/xml_writer.h>

OVIX_INTERFACE_TYPE IXMLSerializer : IUnknown {
  OVIX_IID(IID_IXMLSerializer);
  // Writes the object (IXMLSerialize, null allowed) as one element. Without an element name the
  // element is named by the object's type; the element namespace also becomes the document
  // namespace that the object sees (the newest geodatabase namespace when none is given).
  // `properties` are passed through to the objects; `flags` may be null.
  virtual HRESULT WriteObject(IXMLWriter * writer, IPropertySet * properties, IXMLFlags * flags,
                              BSTR elementName, BSTR elementNamespace, IUnknown * object) = 0;
  // Reads the object of the reader's current element; a nil element gives a null object.
  virtual HRESULT ReadObject(IXMLReader * reader, IPropertySet * properties, IXMLFlags * flags,
                             IUnknown * *object) = 0;
};
