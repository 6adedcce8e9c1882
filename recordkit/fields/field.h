// Field: the definition of one column (name, aliases, type, size, nullability, editability,
// default value, domain, and the geometry or raster definition of shape and raster columns). It is
// also a geoprocessing value whose data type is FieldType.
#pragma once
#include <interfaces/geodatabase/fields.h>
#include <interfaces/geodatabase/gp_value.h>
#include <interfaces/geodatabase/version_support.h>
#include <interfaces/system/clone.h>
#include <interfaces/xml/xml_serialize.h>
#include <platform/com_ptr.h>
#include <platform/stream.h>
#include <recordkitlib/gp_value.h>
#include <zyqcore/string.h>
#include <zyqcore/variant.h>

#include <framework/unknown.h>

namespace recordkit {

class Field final : public framework::Unknown,
                    public recordkitlib::GPValue,
                    public IField2,
                    public IFieldEdit2,
                    public IModelInfo,
                    public IFieldImpl,
                    public IDocumentVersionSupport,
                    public IClone,
                    public IPersistStream,
                    public IXMLSerialize {
 public:
  explicit Field(IUnknown* outer);
  ~Field() override;

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"Field"; }
  HRESULT GetCLSID(CLSID* clsid) override;

  // IField, IField2, IFieldEdit, IFieldEdit2
  HRESULT get_Name(BSTR* name) override;
  HRESULT get_AliasName(BSTR* name) override;
  HRESULT get_Type(ovixFieldType* type) override;
  HRESULT get_Domain(IDomain** domain) override;
  HRESULT get_DefaultValue(VARIANT* value) override;
  HRESULT get_Length(LONG* length) override;
  HRESULT get_Precision(LONG* precision) override;
  HRESULT get_Scale(LONG* scale) override;
  HRESULT get_IsNullable(VARIANT_BOOL* nullable) override;
  HRESULT get_GeometryDef(IGeometryDef** definition) override;
  HRESULT get_VarType(LONG* type) override;
  HRESULT get_DomainFixed(VARIANT_BOOL* fixed) override;
  HRESULT get_Required(VARIANT_BOOL* required) override;
  HRESULT get_Editable(VARIANT_BOOL* editable) override;
  HRESULT CheckValue(VARIANT value, VARIANT_BOOL* valid) override;
  HRESULT get_RasterDef(IRasterDef** definition) override;
  HRESULT put_Name(BSTR name) override;
  HRESULT put_AliasName(BSTR name) override;
  HRESULT putref_Domain(IDomain* domain) override;
  HRESULT put_DefaultValue(VARIANT value) override;
  HRESULT put_Type(ovixFieldType type) override;
  HRESULT put_Length(LONG length) override;
  HRESULT put_Precision(LONG precision) override;
  HRESULT put_Scale(LONG scale) override;
  HRESULT put_IsNullable(VARIANT_BOOL nullable) override;
  HRESULT putref_GeometryDef(IGeometryDef* definition) override;
  HRESULT put_DomainFixed(VARIANT_BOOL fixed) override;
  HRESULT put_Required(VARIANT_BOOL required) override;
  HRESULT put_Editable(VARIANT_BOOL editable) override;
  HRESULT putref_RasterDef(IRasterDef* definition) override;

  // IModelInfo
  HRESULT get_ModelName(BSTR* name) override;
  HRESULT put_ModelName(BSTR name) override;

  // IFieldImpl
  HRESULT CopyField(IField* target) override;
  HRESULT IsEqualField(IField* other, VARIANT_BOOL* equal) override;
  HRESULT get_AliasNameSet(VARIANT_BOOL* set) override;
  HRESULT get_ModelNameSet(VARIANT_BOOL* set) override;
  HRESULT get_DefaultValueSet(VARIANT_BOOL* set) override;
  HRESULT put_IsNullableSet(VARIANT_BOOL set) override;
  HRESULT SetEditable(VARIANT_BOOL editable) override;
  HRESULT put_QueryName(BSTR name) override;
  HRESULT get_QueryName(BSTR* name) override;

  // IGPValue (get_DataType is the value base's), IGPDescribe
  HRESULT IsEmpty(VARIANT_BOOL* empty) override;
  HRESULT Empty() override;
  HRESULT GetAsText(BSTR* text) override;
  HRESULT SetAsText(BSTR text, IGPMessage** message) override;
  HRESULT Describe(BSTR name, VARIANT* value) override;

  // IClone
  HRESULT Clone(IClone** clone) override;
  HRESULT Assign(IClone* source) override;
  HRESULT IsEqual(IClone* other, VARIANT_BOOL* equal) override;
  HRESULT IsIdentical(IClone* other, VARIANT_BOOL* identical) override;

  // IPersistStream
  HRESULT GetClassID(CLSID* clsid) override;
  HRESULT IsDirty() override;
  HRESULT Load(IStream* stream) override;
  HRESULT Save(IStream* stream, BOOL clearDirty) override;
  HRESULT GetSizeMax(ULARGE_INTEGER* size) override;

  // IXMLSerialize
  HRESULT Serialize(IXMLSerializeData* data) override;
  HRESULT Deserialize(IXMLSerializeData* data) override;

  // IDocumentVersionSupport
  HRESULT IsSupportedAtVersion(ovixTarvolaVersion release, VARIANT_BOOL* supported) override;
  HRESULT ConvertToSupportedObject(ovixTarvolaVersion release, IUnknown** substitute) override;

  // The XML text of a field type, or null for a value outside the enumeration.
  static const wchar_t* TypeText(ovixFieldType type);

 private:
  HRESULT SaveContent(IStream* stream, BOOL clearDirty);
  HRESULT LoadContent(IStream* stream, USHORT version);
  HRESULT SerializeContent(IXMLSerializeData* data);
  HRESULT DeserializeContent(IXMLSerializeData* data);
  const String& QueryNameOrName() const { return queryName_.IsEmpty() ? name_ : queryName_; }

  String name_;
  String aliasName_;
  String modelName_;
  String queryName_;
  Variant defaultValue_;
  bool defaultSet_ = false;
  ComPtr<IDomain> domain_;
  ovixFieldType type_ = ovixFieldTypeInteger;
  LONG length_ = 0;
  LONG precision_ = 0;
  LONG scale_ = 0;
  bool nullable_ = true;
  bool nullableSet_ = false;
  bool aliasSet_ = false;
  bool modelNameSet_ = false;
  bool domainFixed_ = false;
  bool required_ = false;
  bool editable_ = true;
  ComPtr<IGeometryDef> geometryDef_;
  ComPtr<IRasterDef> rasterDef_;
  bool dirty_ = false;
};

}  // namespace recordkit
