// Field definitions and field lists: the column definitions that tables, feature classes, cursors
// and record sets hand out, and the lists that describe their columns.
#pragma once
#include <ids/geodatabase/fields.h>
#include <interfaces/geodatabase/domains.h>
#include <interfaces/geodatabase/geometry_def.h>
#include <interfaces/geodatabase/sql_syntax.h>
#include <platform/oleauto.h>

enum ovixFieldType : int32_t {
  ovixFieldTypeSmallInteger = 0,
  ovixFieldTypeInteger = 1,
  ovixFieldTypeSingle = 2,
  ovixFieldTypeDouble = 3,
  ovixFieldTypeString = 4,
  ovixFieldTypeDate = 5,
  ovixFieldTypeOID = 6,
  ovixFieldTypeGeometry = 7,
  ovixFieldTypeBlob = 8,
  ovixFieldTypeRaster = 9,
  ovixFieldTypeGUID = 10,
  ovixFieldTypeGlobalID = 11,
  ovixFieldTypeXML = 12,
};

// A raster column's definition, an object of the raster library; fields only hold, clone, compare
// and persist it.
OVIX_INTERFACE_TYPE IRasterDef : IUnknown { OVIX_IID(IID_IRasterDef); };

OVIX_INTERFACE_TYPE IField : IUnknown {
  OVIX_IID(IID_IField);
  virtual HRESULT get_Name(BSTR * name) = 0;
  virtual HRESULT get_AliasName(BSTR * name) = 0;
  virtual HRESULT get_Type(ovixFieldType * type) = 0;
  virtual HRESULT get_Domain(IDomain * *domain) = 0;
  virtual HRESULT get_DefaultValue(VARIANT * value) = 0;
  virtual HRESULT get_Length(LONG * length) = 0;
  virtual HRESULT get_Precision(LONG * precision) = 0;
  virtual HRESULT get_Scale(LONG * scale) = 0;
  virtual HRESULT get_IsNullable(VARIANT_BOOL * nullable) = 0;
  virtual HRESULT get_GeometryDef(IGeometryDef * *definition) = 0;
  virtual HRESULT get_VarType(LONG * type) = 0;
  virtual HRESULT get_DomainFixed(VARIANT_BOOL * fixed) = 0;
  virtual HRESULT get_Required(VARIANT_BOOL * required) = 0;
  virtual HRESULT get_Editable(VARIANT_BOOL * editable) = 0;
  virtual HRESULT CheckValue(VARIANT value, VARIANT_BOOL * valid) = 0;
};

OVIX_INTERFACE_TYPE IField2 : IField {
  OVIX_IID(IID_IField2);
  virtual HRESULT get_RasterDef(IRasterDef * *definition) = 0;
};

OVIX_INTERFACE_TYPE IFieldEdit : IField {
  OVIX_IID(IID_IFieldEdit);
  virtual HRESULT put_Name(BSTR name) = 0;
  virtual HRESULT put_AliasName(BSTR name) = 0;
  virtual HRESULT putref_Domain(IDomain * domain) = 0;
  virtual HRESULT put_DefaultValue(VARIANT value) = 0;
  virtual HRESULT put_Type(ovixFieldType type) = 0;
  virtual HRESULT put_Length(LONG length) = 0;
  virtual HRESULT put_Precision(LONG precision) = 0;
  virtual HRESULT put_Scale(LONG scale) = 0;
  virtual HRESULT put_IsNullable(VARIANT_BOOL nullable) = 0;
  virtual HRESULT putref_GeometryDef(IGeometryDef * definition) = 0;
  virtual HRESULT put_DomainFixed(VARIANT_BOOL fixed) = 0;
  virtual HRESULT put_Required(VARIANT_BOOL required) = 0;
  virtual HRESULT put_Editable(VARIANT_BOOL editable) = 0;
};

OVIX_INTERFACE_TYPE IFieldEdit2 : IFieldEdit {
  OVIX_IID(IID_IFieldEdit2);
  virtual HRESULT get_RasterDef(IRasterDef * *definition) = 0;
  virtual HRESULT putref_RasterDef(IRasterDef * definition) = 0;
};

OVIX_INTERFACE_TYPE IModelInfo : IUnknown {
  OVIX_IID(IID_IModelInfo);
  virtual HRESULT get_ModelName(BSTR * name) = 0;
  virtual HRESULT put_ModelName(BSTR name) = 0;
};

// What the system's own code sets on a field that clients may not.
OVIX_INTERFACE_TYPE IFieldImpl : IUnknown {
  OVIX_IID(IID_IFieldImpl);
  virtual HRESULT CopyField(IField * target) = 0;
  virtual HRESULT IsEqualField(IField * other, VARIANT_BOOL * equal) = 0;
  virtual HRESULT get_AliasNameSet(VARIANT_BOOL * set) = 0;
  virtual HRESULT get_ModelNameSet(VARIANT_BOOL * set) = 0;
  virtual HRESULT get_DefaultValueSet(VARIANT_BOOL * set) = 0;
  virtual HRESULT put_IsNullableSet(VARIANT_BOOL set) = 0;
  virtual HRESULT SetEditable(VARIANT_BOOL editable) = 0;
  virtual HRESULT put_QueryName(BSTR name) = 0;
  virtual HRESULT get_QueryName(BSTR * name) = 0;
};

// The data type of field values; it has no operations of its own.
OVIX_INTERFACE_TYPE IFieldType : IUnknown { OVIX_IID(IID_IFieldType); };

OVIX_INTERFACE_TYPE IFields : IUnknown {
  OVIX_IID(IID_IFields);
  virtual HRESULT get_FieldCount(LONG * count) = 0;
  virtual HRESULT get_Field(LONG index, IField * *field) = 0;
  // The position of the first field of that name (case ignored), or -1.
  virtual HRESULT FindField(BSTR name, LONG * index) = 0;
  virtual HRESULT FindFieldByAliasName(BSTR name, LONG * index) = 0;
};

OVIX_INTERFACE_TYPE IFields2 : IFields {
  OVIX_IID(IID_IFields2);
  // Compares only the column part of each name as the syntax splits it.
  virtual HRESULT FindFieldIgnoreQualification(ISQLSyntax * syntax, BSTR name, LONG * index) = 0;
};

OVIX_INTERFACE_TYPE IFieldsEdit : IFields {
  OVIX_IID(IID_IFieldsEdit);
  virtual HRESULT put_FieldCount(LONG count) = 0;
  virtual HRESULT putref_Field(LONG index, IField * field) = 0;
  virtual HRESULT AddField(IField * field) = 0;
  virtual HRESULT DeleteField(IField * field) = 0;
  virtual HRESULT DeleteAllFields() = 0;
};

// The per-slot field map and variant types of a field list, for code that reads and writes rows.
// The arrays belong to the list and stay valid until it next changes its slots.
OVIX_INTERFACE_TYPE IFieldsInfo : IUnknown {
  OVIX_IID(IID_IFieldsInfo);
  virtual HRESULT get_FieldMap(LONG * *map) = 0;
  virtual HRESULT get_FieldTypes(ULONG * *types) = 0;
  virtual HRESULT ResetFieldMap() = 0;
};
