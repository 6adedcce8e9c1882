// The generic row object as a table row, an object of an object class and a feature: value access,
// set-up by tables and cursors, the write path, change tracking, status words and validation.
#pragma once
#include <ids/geodatabase/rows.h>
#include <interfaces/geodatabase/fields.h>
#include <interfaces/geodatabase/row_buffer.h>
#include <interfaces/geometry/geometry.h>
#include <interfaces/objects/memory_blob_stream.h>
#include <interfaces/objects/set.h>
#include <platform/oleauto.h>

struct ITable;
struct IObjectClass;
struct IEnumRule;
enum ovixFeatureType : int32_t;

// What a row object is, fixed when it is made.
enum ovixObjectState : int32_t {
  ovixObjectStateRow = 0,
  ovixObjectStateObject = 1,
  ovixObjectStateFeature = 2,
};

OVIX_INTERFACE_TYPE IRowBuffer : IUnknown {
  OVIX_IID(IID_IRowBuffer);
  virtual HRESULT get_Value(LONG index, VARIANT * value) = 0;
  virtual HRESULT put_Value(LONG index, VARIANT value) = 0;
  virtual HRESULT get_Fields(IFields * *fields) = 0;
};

OVIX_INTERFACE_TYPE IRow : IRowBuffer {
  OVIX_IID(IID_IRow);
  virtual HRESULT get_HasOID(VARIANT_BOOL * hasOID) = 0;
  virtual HRESULT get_OID(LONG * oid) = 0;
  virtual HRESULT get_Table(ITable * *table) = 0;
  virtual HRESULT Store() = 0;
  virtual HRESULT Delete() = 0;
};

OVIX_INTERFACE_TYPE IObject : IRow {
  OVIX_IID(IID_IObject);
  virtual HRESULT get_Class(IObjectClass * *objectClass) = 0;
};

OVIX_INTERFACE_TYPE IFeature : IObject {
  OVIX_IID(IID_IFeature);
  virtual HRESULT get_ShapeCopy(IGeometry * *shape) = 0;
  virtual HRESULT get_Shape(IGeometry * *shape) = 0;
  virtual HRESULT putref_Shape(IGeometry * shape) = 0;
  virtual HRESULT get_Extent(IEnvelope * *extent) = 0;
  virtual HRESULT get_FeatureType(ovixFeatureType * type) = 0;
};

OVIX_INTERFACE_TYPE IRowCompare : IUnknown {
  OVIX_IID(IID_IRowCompare);
  // VARIANT_TRUE when the other row, with the same fields, holds the same values field by field.
  virtual HRESULT get_IsEqual(IRow * other, VARIANT_BOOL * equal) = 0;
};

// How tables and cursors attach a row to its table, field set and value buffer.
OVIX_INTERFACE_TYPE IRowSetup : IUnknown {
  OVIX_IID(IID_IRowSetup);
  // oidFieldIndex -1 looks the object-ID field up through the table. The stream carries the value
  // buffer, which the row owns from here on.
  virtual HRESULT SetupRow(ITable * table, LONG oidFieldIndex, IMemoryBlobStream * valueBuffer,
                           IFields * fields) = 0;
  // Empties every slot and keeps the buffer, each slot's type, length and status.
  virtual HRESULT ReleaseValues() = 0;
  virtual HRESULT get_FieldSet(IFields * *fields) = 0;
  // Lends the row's buffer to the stream; the row keeps ownership.
  virtual HRESULT QueryValueBuffer(IMemoryBlobStream * stream) = 0;
  virtual HRESULT get_IsDeleted(VARIANT_BOOL * deleted) = 0;
  virtual HRESULT put_IsNew(VARIANT_BOOL isNew) = 0;
  virtual HRESULT put_IsRecycling(VARIANT_BOOL recycling) = 0;
  virtual HRESULT get_IsRecycling(VARIANT_BOOL * recycling) = 0;
};

// The setters of tables, cursors and the row's own code: no editability test, the type checks kept.
OVIX_INTERFACE_TYPE IRowBufferImpl : IUnknown {
  OVIX_IID(IID_IRowBufferImpl);
  virtual HRESULT SetValue(LONG index, VARIANT value) = 0;
  virtual HRESULT SetOIDValue(LONG oid) = 0;
  virtual HRESULT SetGlobalIDValue(BSTR globalID) = 0;
  virtual HRESULT SetGlobalIDValue2(LONG index, BSTR globalID) = 0;
};

OVIX_INTERFACE_TYPE IFeatureSetup : IUnknown {
  OVIX_IID(IID_IFeatureSetup);
  // Names the shape field; the flag is not used.
  virtual HRESULT SetupFeature(LONG shapeFieldIndex, VARIANT_BOOL flag) = 0;
};

// The write path of a row, called by tables, cursors and the row's own code.
OVIX_INTERFACE_TYPE IRowImpl : IUnknown {
  OVIX_IID(IID_IRowImpl);
  virtual HRESULT get_IsNew(VARIANT_BOOL * isNew) = 0;
  virtual HRESULT MarkAsWritten() = 0;
  virtual HRESULT WriteNewRow() = 0;
  virtual HRESULT WriteChangedRow() = 0;
  virtual HRESULT WriteMovedRow(ILine * moveVector) = 0;
  virtual HRESULT WriteRotatedRow(IPoint * origin, double angle) = 0;
  virtual HRESULT RemoveDeletedRow() = 0;
  virtual HRESULT Write() = 0;
  virtual HRESULT Remove() = 0;
  virtual HRESULT CreateNotificationContext(ISet * objects, VARIANT_BOOL * created) = 0;
  virtual HRESULT ClearNotificationContext() = 0;
  virtual HRESULT MarkAsDeleted() = 0;
  virtual HRESULT WriteChangedRowEx(VARIANT_BOOL skipEvents) = 0;
  virtual HRESULT get_IsEqualEx(IRow * other, VARIANT_BOOL * equal) = 0;
};

// Hooks that an aggregating outer object overrides; the row calls them on its controlling unknown.
OVIX_INTERFACE_TYPE IRowEvents : IUnknown {
  OVIX_IID(IID_IRowEvents);
  virtual HRESULT OnChanged() = 0;
  virtual HRESULT OnDelete() = 0;
  virtual HRESULT OnInitialize() = 0;
  virtual HRESULT OnNew() = 0;
  virtual HRESULT OnValidate() = 0;
};

OVIX_INTERFACE_TYPE IRowChanges : IUnknown {
  OVIX_IID(IID_IRowChanges);
  virtual HRESULT get_ValueChanged(LONG index, VARIANT_BOOL * changed) = 0;
  // The value from before the first change, or the current one when unchanged.
  virtual HRESULT get_OriginalValue(LONG index, VARIANT * value) = 0;
};

OVIX_INTERFACE_TYPE IRowChangesImpl : IUnknown {
  OVIX_IID(IID_IRowChangesImpl);
  virtual HRESULT put_ValueChanged(LONG index, VARIANT_BOOL changed) = 0;
  virtual HRESULT put_ValuesChanged(VARIANT_BOOL changed) = 0;
};

OVIX_INTERFACE_TYPE IRowStatusImpl : IUnknown {
  OVIX_IID(IID_IRowStatusImpl);
  virtual HRESULT put_FieldValueStatus(LONG index, ovixFieldValueStatus status) = 0;
  virtual HRESULT get_FieldValueStatus(LONG index, ovixFieldValueStatus * status) = 0;
  virtual HRESULT ResetFieldValueStatus() = 0;
};

OVIX_INTERFACE_TYPE IRowEdit : IUnknown {
  OVIX_IID(IID_IRowEdit);
  // Deletes the members of the set that belong to this row's table.
  virtual HRESULT DeleteSet(ISet * rows) = 0;
};

// The subtype of a row and the filling of a new row with its subtype's default values.
OVIX_INTERFACE_TYPE IRowSubtypes : IUnknown {
  OVIX_IID(IID_IRowSubtypes);
  virtual HRESULT get_SubtypeCode(LONG * code) = 0;
  virtual HRESULT put_SubtypeCode(LONG code) = 0;
  virtual HRESULT InitDefaultValues() = 0;
};

OVIX_INTERFACE_TYPE IValidate : IUnknown {
  OVIX_IID(IID_IValidate);
  virtual HRESULT GetInvalidFields(IFields * *fields) = 0;
  virtual HRESULT GetInvalidRules(IEnumRule * *rules) = 0;
  virtual HRESULT GetInvalidRulesByField(BSTR fieldName, IEnumRule * *rules) = 0;
  virtual HRESULT Validate(BSTR * message, VARIANT_BOOL * valid) = 0;
};
