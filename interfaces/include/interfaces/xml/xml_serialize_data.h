// The element that the XML serializer hands to an object's Serialize (to be written) or
// Deserialize (to be read). A writing element refuses the reading methods with E_UNEXPECTED and a
// reading element the writing ones.
#pragma once
#include <ids/xml/xml_serialize_data.h>
#include <interfaces/objects/property_set.h>
#include <platform/oleauto.h>

OVIX_INTERFACE_TYPE IXMLSerializeData : IUnknown {
  OVIX_IID(IID_IXMLSerializeData);

  // Writing: the type of the element (written as its xsi:type) and the type's namespace.
  virtual HRESULT put_TypeName(BSTR name) = 0;
  virtual HRESULT put_TypeNamespace(BSTR ns) = 0;

  // Writing: named child elements. A null text is written as a nil element and read back as null;
  // a null object likewise. An object is written by its own IXMLSerialize with its class
  // identifier recorded beside its type. A byte array is a one-dimensional VT_UI1 SAFEARRAY.
  virtual HRESULT AddString(BSTR name, BSTR text) = 0;
  virtual HRESULT AddBoolean(BSTR name, VARIANT_BOOL value) = 0;
  virtual HRESULT AddInteger(BSTR name, LONG value) = 0;
  virtual HRESULT AddDouble(BSTR name, DOUBLE value) = 0;
  virtual HRESULT AddBinary(BSTR name, SAFEARRAY * bytes) = 0;
  // A value written with its VARIANT type, so that it reads back as the same type.
  virtual HRESULT AddVariant(BSTR name, VARIANT value) = 0;
  virtual HRESULT AddObject(BSTR name, IUnknown * object) = 0;

  // Reading: the number of child elements of the element being read.
  virtual HRESULT get_ElementCount(LONG * count) = 0;
  // Reading: S_OK and the position of the first child element of that name; S_FALSE and -1 when
  // there is none.
  virtual HRESULT Find(BSTR name, LONG * index) = 0;
  // Reading the child element at a position; E_INVALIDARG for a position outside the children.
  virtual HRESULT GetString(LONG index, BSTR * text) = 0;
  virtual HRESULT GetBoolean(LONG index, VARIANT_BOOL * value) = 0;
  virtual HRESULT GetInteger(LONG index, LONG * value) = 0;
  virtual HRESULT GetDouble(LONG index, DOUBLE * value) = 0;
  virtual HRESULT GetBinary(LONG index, SAFEARRAY * *bytes) = 0;
  // The value with the type it was written with; an element without a type reads as text, and an
  // object element as VT_UNKNOWN.
  virtual HRESULT GetVariant(LONG index, VARIANT * value) = 0;
  // The object of an element. It is created from the class identifier that the writer recorded;
  // the namespace and type name given are used only for an element that records none. A nil
  // element gives a null object and S_OK.
  virtual HRESULT GetObject(LONG index, BSTR ns, BSTR typeName, IUnknown * *object) = 0;

  // Both: the serialisation properties that the serializer's caller passed (may be none), the
  // serializer-wide flags, and the namespace of the document being written or read.
  virtual HRESULT get_Properties(IPropertySet * *properties) = 0;
  virtual HRESULT SetFlag(BSTR name, VARIANT_BOOL value) = 0;
  // S_FALSE and false for a flag never set.
  virtual HRESULT GetFlag(BSTR name, VARIANT_BOOL * value) = 0;
  virtual HRESULT get_DocumentNamespace(BSTR * ns) = 0;
};
