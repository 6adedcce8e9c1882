// DERelationshipClass: the description of a relationship class before it is created: its name and
// catalog path, the names of its two classes, labels, cardinality, notification, flags and keys.
#pragma once
#include <framework/unknown.h>
#include <interfaces/geodatabase/catalog.h>
#include <platform/bstring.h>
#include <platform/com_ptr.h>

namespace elements {

class DERelationshipClass final : public framework::Unknown, public IDERelationshipClassEx2 {
 public:
  explicit DERelationshipClass(IUnknown* outer) : framework::Unknown(outer) {}
  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"DERelationshipClass"; }
  HRESULT GetCLSID(CLSID* clsid) override;

  HRESULT get_Name(BSTR* name) override { return name_.CopyTo(name); }
  HRESULT put_Name(BSTR name) override { return name_.Assign(name); }
  HRESULT get_CatalogPath(BSTR* path) override { return catalogPath_.CopyTo(path); }
  HRESULT put_CatalogPath(BSTR path) override { return catalogPath_.Assign(path); }
  HRESULT get_DatasetType(ovixDatasetType* type) override;

  HRESULT get_OriginClassNames(IStringArray** names) override { return originNames_.CopyTo(names); }
  HRESULT putref_OriginClassNames(IStringArray* names) override;
  HRESULT get_DestinationClassNames(IStringArray** names) override {
    return destinationNames_.CopyTo(names);
  }
  HRESULT putref_DestinationClassNames(IStringArray* names) override;
  HRESULT get_ForwardPathLabel(BSTR* label) override { return forwardLabel_.CopyTo(label); }
  HRESULT put_ForwardPathLabel(BSTR label) override { return forwardLabel_.Assign(label); }
  HRESULT get_BackwardPathLabel(BSTR* label) override { return backwardLabel_.CopyTo(label); }
  HRESULT put_BackwardPathLabel(BSTR label) override { return backwardLabel_.Assign(label); }
  HRESULT get_Cardinality(ovixRelCardinality* cardinality) override;
  HRESULT put_Cardinality(ovixRelCardinality cardinality) override;
  HRESULT get_Notification(ovixRelNotification* notification) override;
  HRESULT put_Notification(ovixRelNotification notification) override;
  HRESULT get_IsComposite(VARIANT_BOOL* composite) override { return Get(composite_, composite); }
  HRESULT put_IsComposite(VARIANT_BOOL composite) override { return Put(composite_, composite); }
  HRESULT get_IsAttributed(VARIANT_BOOL* attributed) override {
    return Get(attributed_, attributed);
  }
  HRESULT put_IsAttributed(VARIANT_BOOL attributed) override {
    return Put(attributed_, attributed);
  }
  HRESULT get_OriginPrimaryKey(BSTR* key) override { return originPrimaryKey_.CopyTo(key); }
  HRESULT put_OriginPrimaryKey(BSTR key) override { return originPrimaryKey_.Assign(key); }
  HRESULT get_OriginForeignKey(BSTR* key) override { return originForeignKey_.CopyTo(key); }
  HRESULT put_OriginForeignKey(BSTR key) override { return originForeignKey_.Assign(key); }
  HRESULT get_DestinationPrimaryKey(BSTR* key) override {
    return destinationPrimaryKey_.CopyTo(key);
  }
  HRESULT put_DestinationPrimaryKey(BSTR key) override {
    return destinationPrimaryKey_.Assign(key);
  }
  HRESULT get_DestinationForeignKey(BSTR* key) override {
    return destinationForeignKey_.CopyTo(key);
  }
  HRESULT put_DestinationForeignKey(BSTR key) override {
    return destinationForeignKey_.Assign(key);
  }

  HRESULT get_IsAttachmentRelationship(VARIANT_BOOL* attachment) override {
    return Get(attachment_, attachment);
  }
  HRESULT put_IsAttachmentRelationship(VARIANT_BOOL attachment) override {
    return Put(attachment_, attachment);
  }

 private:
  static HRESULT Get(VARIANT_BOOL member, VARIANT_BOOL* out) {
    if (!out) return E_POINTER;
    *out = member;
    return S_OK;
  }
  // Any non-zero flag is stored as VARIANT_TRUE.
  static HRESULT Put(VARIANT_BOOL& member, VARIANT_BOOL value) {
    member = value ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }

  BString name_;
  BString catalogPath_;
  ComPtr<IStringArray> originNames_;
  ComPtr<IStringArray> destinationNames_;
  BString forwardLabel_;
  BString backwardLabel_;
  ovixRelCardinality cardinality_ = ovixRelCardinalityOneToOne;
  ovixRelNotification notification_ = ovixRelNotificationNone;
  VARIANT_BOOL composite_ = VARIANT_FALSE;
  VARIANT_BOOL attributed_ = VARIANT_FALSE;
  VARIANT_BOOL attachment_ = VARIANT_FALSE;
  BString originPrimaryKey_;
  BString originForeignKey_;
  BString destinationPrimaryKey_;
  BString destinationForeignKey_;
};

}  // namespace elements
