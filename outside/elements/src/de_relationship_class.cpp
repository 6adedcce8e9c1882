#include "de_relationship_class.h"
#include <ids/elements.h>

namespace elements {

HRESULT DERelationshipClass::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IDERelationshipClassEx2 || riid == IID_IDERelationshipClass ||
      riid == IID_IDEDataset || riid == IID_IDataElement) {
    return AnswerInterface(static_cast<IDERelationshipClassEx2*>(this), object);
  }
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT DERelationshipClass::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_DERelationshipClass;
  return S_OK;
}

HRESULT DERelationshipClass::get_DatasetType(ovixDatasetType* type) {
  if (!type) return E_POINTER;
  *type = ovixDatasetTypeRelationshipClass;
  return S_OK;
}

HRESULT DERelationshipClass::putref_OriginClassNames(IStringArray* names) {
  originNames_ = ComPtr<IStringArray>(names);
  return S_OK;
}

HRESULT DERelationshipClass::putref_DestinationClassNames(IStringArray* names) {
  destinationNames_ = ComPtr<IStringArray>(names);
  return S_OK;
}

HRESULT DERelationshipClass::get_Cardinality(ovixRelCardinality* cardinality) {
  if (!cardinality) return E_POINTER;
  *cardinality = cardinality_;
  return S_OK;
}

HRESULT DERelationshipClass::put_Cardinality(ovixRelCardinality cardinality) {
  if (cardinality < ovixRelCardinalityOneToOne || cardinality > ovixRelCardinalityManyToMany)
    return E_INVALIDARG;
  cardinality_ = cardinality;
  return S_OK;
}

HRESULT DERelationshipClass::get_Notification(ovixRelNotification* notification) {
  if (!notification) return E_POINTER;
  *notification = notification_;
  return S_OK;
}

HRESULT DERelationshipClass::put_Notification(ovixRelNotification notification) {
  if (notification < ovixRelNotificationNone || notification > ovixRelNotificationBoth)
    return E_INVALIDARG;
  notification_ = notification;
  return S_OK;
}

}  // namespace elements
