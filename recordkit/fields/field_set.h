// FieldSet: the ordered list of field definitions that describes the columns of a table, feature
// class, cursor or record set, with the per-slot field map and variant types that row code reads.
// Fields are shared, not copied: the set holds a reference on each.
#pragma once
#include <interfaces/geodatabase/fields.h>
#include <interfaces/geodatabase/version_support.h>
#include <interfaces/system/clone.h>
#include <interfaces/xml/xml_serialize.h>
#include <platform/com_ptr.h>
#include <platform/stream.h>

#include <vector>

#include <framework/unknown.h>

#include "fields/schema_support.h"

namespace recordkit {

class FieldSet final : public framework::Unknown,
                       public IFields2,
                       public IFieldsEdit,
                       public IFieldsInfo,
                       public IClone,
                       public IXMLSerialize,
                       public IPersistStream,
                       public IDocumentVersionSupport {
 public:
  explicit FieldSet(IUnknown* outer);

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"FieldSet"; }
  HRESULT GetCLSID(CLSID* clsid) override;

  HRESULT get_FieldCount(LONG* count) override;
  HRESULT get_Field(LONG index, IField** field) override;
  HRESULT FindField(BSTR name, LONG* index) override;
  HRESULT FindFieldByAliasName(BSTR name, LONG* index) override;
  HRESULT FindFieldIgnoreQualification(ISQLSyntax* syntax, BSTR name, LONG* index) override;
  HRESULT put_FieldCount(LONG count) override;
  HRESULT putref_Field(LONG index, IField* field) override;
  HRESULT AddField(IField* field) override;
  HRESULT DeleteField(IField* field) override;
  HRESULT DeleteAllFields() override;

  HRESULT get_FieldMap(LONG** map) override;
  HRESULT get_FieldTypes(ULONG** types) override;
  HRESULT ResetFieldMap() override;

  HRESULT Clone(IClone** clone) override;
  HRESULT Assign(IClone* source) override;
  HRESULT IsEqual(IClone* other, VARIANT_BOOL* equal) override;
  HRESULT IsIdentical(IClone* other, VARIANT_BOOL* identical) override;

  HRESULT Serialize(IXMLSerializeData* data) override;
  HRESULT Deserialize(IXMLSerializeData* data) override;

  HRESULT GetClassID(CLSID* clsid) override;
  HRESULT IsDirty() override;
  HRESULT Load(IStream* stream) override;
  HRESULT Save(IStream* stream, BOOL clearDirty) override;
  HRESULT GetSizeMax(ULARGE_INTEGER* size) override;

  HRESULT IsSupportedAtVersion(ovixTarvolaVersion release, VARIANT_BOOL* supported) override;
  HRESULT ConvertToSupportedObject(ovixTarvolaVersion release, IUnknown** substitute) override;

  // Copies the source's fields (each cloned) and field map into the target.
  static HRESULT CopyFieldSet(IFields* source, IUnknown* target);

 private:
  // The object-ID rule: S_OK when the field may go into the slot (-1 for a new slot).
  HRESULT CheckObjectId(IField* field, LONG slot);
  // The field map becomes the identity and the types are taken from the fields.
  void RebuildArrays();
  // The type entry of one slot from its field.
  static ULONG VarTypeOf(IField* field);
  HRESULT LoadContent(IStream* stream);

  schema::Slots<IField> slots_;
  std::vector<LONG> map_;
  bool hasMap_ = false;
  std::vector<ULONG> types_;
  bool hasTypes_ = false;
  bool dirty_ = false;
};

}  // namespace recordkit
