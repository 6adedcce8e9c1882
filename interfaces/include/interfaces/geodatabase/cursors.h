// Cursors over the rows of a table or the features of a feature class, and the set-up interfaces
// of the two cursors that code with nothing (or a long list of key values) to search hands out.
#pragma once
#include <ids/geodatabase/cursors.h>
#include <interfaces/geodatabase/fields.h>
#include <interfaces/objects/array.h>
#include <platform/oleauto.h>

struct IRow;
struct IRowBuffer;
struct IFeature;
struct IFeatureBuffer;
struct ITable;

OVIX_INTERFACE_TYPE ICursor : IUnknown {
  OVIX_IID(IID_ICursor);
  // The position of a field among the cursor's fields, -1 when it has none of that name.
  virtual HRESULT FindField(BSTR name, LONG * index) = 0;
  virtual HRESULT get_Fields(IFields * *fields) = 0;
  // The next row, or null with S_FALSE past the last one.
  virtual HRESULT NextRow(IRow * *row) = 0;
  virtual HRESULT UpdateRow(IRow * row) = 0;
  virtual HRESULT DeleteRow() = 0;
  // `oid` receives the new row's object ID when the caller asks for it.
  virtual HRESULT InsertRow(IRowBuffer * buffer, VARIANT * oid) = 0;
  virtual HRESULT Flush() = 0;
};

// What the system's own code asks of a store's cursor beyond ICursor.
OVIX_INTERFACE_TYPE ICursorImpl : IUnknown {
  OVIX_IID(IID_ICursorImpl);
  // Switches on the class events of the rows that an update cursor writes or deletes.
  virtual HRESULT EnableCursorEvents() = 0;
};

OVIX_INTERFACE_TYPE IFeatureCursor : IUnknown {
  OVIX_IID(IID_IFeatureCursor);
  virtual HRESULT FindField(BSTR name, LONG * index) = 0;
  virtual HRESULT get_Fields(IFields * *fields) = 0;
  virtual HRESULT NextFeature(IFeature * *feature) = 0;
  virtual HRESULT UpdateFeature(IFeature * feature) = 0;
  virtual HRESULT DeleteFeature() = 0;
  virtual HRESULT InsertFeature(IFeatureBuffer * buffer, VARIANT * oid) = 0;
  virtual HRESULT Flush() = 0;
};

// A cursor that yields no rows but carries the fields a search of the table with those sub-fields
// would carry.
OVIX_INTERFACE_TYPE IEmptyCursorImpl : IUnknown {
  OVIX_IID(IID_IEmptyCursorImpl);
  virtual HRESULT Initialize(ITable * table, BSTR subFields) = 0;
};

// A read-only cursor over the rows whose key column takes any of the given values, each value a
// complete SQL literal of the column's type; each row comes out once.
OVIX_INTERFACE_TYPE IBatchedInQueryCursorImpl : IUnknown {
  OVIX_IID(IID_IBatchedInQueryCursorImpl);
  virtual HRESULT Initialize(ITable * table, IStringArray * values, BSTR key,
                             VARIANT_BOOL recycling, BSTR subFields) = 0;
};
