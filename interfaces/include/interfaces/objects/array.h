// Arrays: of objects (null entries allowed), of 32-bit integers and of texts. Positions are
// zero-based; a position outside the array fails with E_INVALIDARG.
#pragma once
#include <ids/objects/array.h>
#include <platform/oleauto.h>

OVIX_INTERFACE_TYPE IArray : IUnknown {
  OVIX_IID(IID_IArray);
  virtual HRESULT get_Count(LONG * count) = 0;
  // The entry with a reference; null for a null entry.
  virtual HRESULT get_Element(LONG index, IUnknown * *element) = 0;
  virtual HRESULT Add(IUnknown * element) = 0;
  // Inserts before `index`; the count itself appends.
  virtual HRESULT Insert(LONG index, IUnknown * element) = 0;
  virtual HRESULT Remove(LONG index) = 0;
  virtual HRESULT RemoveAll() = 0;
};

// How an object array names itself in XML: the type name of its elements (the array is then of
// type "ArrayOf" followed by that name) and their namespace.
OVIX_INTERFACE_TYPE IXMLArray : IUnknown {
  OVIX_IID(IID_IXMLArray);
  virtual HRESULT get_ElementTypeName(BSTR * name) = 0;
  virtual HRESULT put_ElementTypeName(BSTR name) = 0;
  virtual HRESULT get_ElementNamespace(BSTR * ns) = 0;
  virtual HRESULT put_ElementNamespace(BSTR ns) = 0;
};

OVIX_INTERFACE_TYPE ILongArray : IUnknown {
  OVIX_IID(IID_ILongArray);
  virtual HRESULT get_Count(LONG * count) = 0;
  virtual HRESULT get_Element(LONG index, LONG * value) = 0;
  virtual HRESULT put_Element(LONG index, LONG value) = 0;
  virtual HRESULT Add(LONG value) = 0;
  // Inserts before `index`; the count itself appends.
  virtual HRESULT Insert(LONG index, LONG value) = 0;
  virtual HRESULT Remove(LONG index) = 0;
  virtual HRESULT RemoveAll() = 0;
};

// Texts keep null and empty apart, and embedded NULs.
OVIX_INTERFACE_TYPE IStringArray : IUnknown {
  OVIX_IID(IID_IStringArray);
  virtual HRESULT get_Count(LONG * count) = 0;
  // A copy of the text the caller frees.
  virtual HRESULT get_Element(LONG index, BSTR * value) = 0;
  virtual HRESULT put_Element(LONG index, BSTR value) = 0;
  virtual HRESULT Add(BSTR value) = 0;
  // Inserts before `index`; the count itself appends.
  virtual HRESULT Insert(LONG index, BSTR value) = 0;
  virtual HRESULT Remove(LONG index) = 0;
  virtual HRESULT RemoveAll() = 0;
};
