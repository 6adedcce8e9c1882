#include "rows/feature_relationship_info.h"

namespace recordkit {

HRESULT FeatureRelationshipInfo::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IFeatureRelationshipInfo) {
    return AnswerInterface(static_cast<IFeatureRelationshipInfo*>(this), object);
  }
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT FeatureRelationshipInfo::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_FeatureRelationshipInfo;
  return S_OK;
}

HRESULT FeatureRelationshipInfo::putref_RelationshipClass(IRelationshipClass* relationshipClass) {
  if (relationshipClass != relationshipClass_.get())
    relationshipClass_ = ComPtr<IRelationshipClass>(relationshipClass);
  return S_OK;
}

HRESULT FeatureRelationshipInfo::putref_RelatedObject(IObject* object) {
  if (object != relatedObject_.get()) relatedObject_ = ComPtr<IObject>(object);
  return S_OK;
}

HRESULT FeatureRelationshipInfo::get_Origin(VARIANT_BOOL* origin) {
  if (!origin) return E_POINTER;
  *origin = origin_;
  return S_OK;
}

HRESULT FeatureRelationshipInfo::put_Origin(VARIANT_BOOL origin) {
  origin_ = origin;
  return S_OK;
}

HRESULT FeatureRelationshipInfo::get_SplitPolicy(ovixRelationshipSplitPolicy* policy) {
  if (!policy) return E_POINTER;
  *policy = splitPolicy_;
  return S_OK;
}

HRESULT FeatureRelationshipInfo::put_SplitPolicy(ovixRelationshipSplitPolicy policy) {
  splitPolicy_ = policy;
  return S_OK;
}

HRESULT FeatureRelationshipInfo::put_Attributes(IRowBuffer* attributes) {
  if (attributes != attributes_.get()) attributes_ = ComPtr<IRowBuffer>(attributes);
  return S_OK;
}

}  // namespace recordkit
