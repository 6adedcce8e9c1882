// Index definitions and index lists: the attribute indexes of a table, each over an ordered list
// of fields.
#pragma once
#include <ids/geodatabase/indexes.h>
#include <interfaces/geodatabase/fields.h>
#include <platform/oleauto.h>

OVIX_INTERFACE_TYPE IIndex : IUnknown {
  OVIX_IID(IID_IIndex);
  // The given name, or "FDO_" and the field names joined by "_" when none was given.
  virtual HRESULT get_Name(BSTR * name) = 0;
  virtual HRESULT get_IsUnique(VARIANT_BOOL * unique) = 0;
  virtual HRESULT get_IsAscending(VARIANT_BOOL * ascending) = 0;
  virtual HRESULT get_Fields(IFields * *fields) = 0;
};

OVIX_INTERFACE_TYPE IIndexEdit : IIndex {
  OVIX_IID(IID_IIndexEdit);
  virtual HRESULT put_Name(BSTR name) = 0;
  virtual HRESULT put_IsUnique(VARIANT_BOOL unique) = 0;
  virtual HRESULT put_IsAscending(VARIANT_BOOL ascending) = 0;
  virtual HRESULT putref_Fields(IFields * fields) = 0;
};

// The data type of index values; it has no operations of its own.
OVIX_INTERFACE_TYPE IIndexType : IUnknown { OVIX_IID(IID_IIndexType); };

OVIX_INTERFACE_TYPE IEnumIndex : IUnknown {
  OVIX_IID(IID_IEnumIndex);
  // The next index, or S_FALSE and null at the end.
  virtual HRESULT Next(IIndex * *index) = 0;
  virtual HRESULT Reset() = 0;
};

OVIX_INTERFACE_TYPE IIndexes : IUnknown {
  OVIX_IID(IID_IIndexes);
  virtual HRESULT get_IndexCount(LONG * count) = 0;
  virtual HRESULT get_Index(LONG index, IIndex * *value) = 0;
  // The position of the first index of that name (case ignored), or -1.
  virtual HRESULT FindIndex(BSTR name, LONG * index) = 0;
  // The indexes that cover a field, the last position first.
  virtual HRESULT FindIndexesByFieldName(BSTR fieldName, IEnumIndex * *indexes) = 0;
};

OVIX_INTERFACE_TYPE IIndexesEdit : IIndexes {
  OVIX_IID(IID_IIndexesEdit);
  virtual HRESULT put_IndexCount(LONG count) = 0;
  virtual HRESULT putref_Index(LONG index, IIndex * value) = 0;
  virtual HRESULT AddIndex(IIndex * value) = 0;
  virtual HRESULT DeleteIndex(IIndex * value) = 0;
  virtual HRESULT DeleteAllIndexes() = 0;
};
