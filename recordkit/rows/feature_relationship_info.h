// One relationship of a feature kept across its split: what the split re-creates on a piece.
#pragma once
#include <interfaces/geodatabase/relationships.h>
#include <platform/com_ptr.h>

#include <framework/unknown.h>

namespace recordkit {

class FeatureRelationshipInfo final : public framework::Unknown, public IFeatureRelationshipInfo {
 public:
  explicit FeatureRelationshipInfo(IUnknown* outer) : framework::Unknown(outer) {}

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"FeatureRelationshipInfo"; }
  HRESULT GetCLSID(CLSID* clsid) override;

  HRESULT get_RelationshipClass(IRelationshipClass** relationshipClass) override {
    return relationshipClass_.CopyTo(relationshipClass);
  }
  HRESULT putref_RelationshipClass(IRelationshipClass* relationshipClass) override;
  HRESULT get_RelatedObject(IObject** object) override { return relatedObject_.CopyTo(object); }
  HRESULT putref_RelatedObject(IObject* object) override;
  HRESULT get_Origin(VARIANT_BOOL* origin) override;
  HRESULT put_Origin(VARIANT_BOOL origin) override;
  HRESULT get_SplitPolicy(ovixRelationshipSplitPolicy* policy) override;
  HRESULT put_SplitPolicy(ovixRelationshipSplitPolicy policy) override;
  HRESULT get_Attributes(IRowBuffer** attributes) override {
    return attributes_.CopyTo(attributes);
  }
  HRESULT put_Attributes(IRowBuffer* attributes) override;

 private:
  VARIANT_BOOL origin_ = VARIANT_FALSE;
  ovixRelationshipSplitPolicy splitPolicy_ = ovixRSPDefault;
  ComPtr<IRelationshipClass> relationshipClass_;
  ComPtr<IObject> relatedObject_;
  ComPtr<IRowBuffer> attributes_;
};

}  // namespace recordkit
