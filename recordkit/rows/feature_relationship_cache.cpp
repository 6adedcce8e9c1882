// The relationships of a feature about to split: per relationship class, its split policy decides
// whether the relationships are kept for re-creation on the pieces (one kept relationship per
// related object, or per relationship with its attribute values for an attributed class) and
// whether they are deleted from the feature.
#include <interfaces/geodatabase/table_impl.h>
#include <platform/guarded.h>
#include <zyqcore/create_instance.h>

#include "rows/feature.h"
#include "rows/optional_query.h"

namespace recordkit {

namespace {

bool SameIdentity(IUnknown* a, IUnknown* b) {
  if (!a || !b) return a == b;
  ComPtr<IUnknown> ia, ib;
  a->QueryInterface(IID_IUnknown, ia.put_void());
  b->QueryInterface(IID_IUnknown, ib.put_void());
  return ia.get() == ib.get();
}

HRESULT ClassId(IObjectClass* objectClass, LONG* id) {
  *id = -1;
  return objectClass ? objectClass->get_ObjectClassID(id) : E_FAIL;
}

// A relationship of an attributed class with the object on the other side of the feature.
struct KeptRelationship {
  ComPtr<IRelationship> relationship;
  ComPtr<IObject> other;
};

// Every relationship of the feature in the attributed class, with the object on its other side;
// relationships without that object are dropped.
HRESULT CollectRelationships(IRelationshipClass* relationshipClass, IObject* self, bool origin,
                             std::vector<KeptRelationship>* kept) {
  return Guarded([&] {
    ComPtr<IEnumRelationship> relationships;
    HRESULT hr = relationshipClass->GetRelationshipsForObject(self, relationships.put());
    if (FAILED(hr)) return hr;
    if (!relationships) return S_OK;
    relationships->Reset();
    for (;;) {
      ComPtr<IRelationship> relationship;
      if (relationships->Next(relationship.put()) != S_OK || !relationship) break;
      ComPtr<IObject> other;
      origin ? relationship->get_DestinationObject(other.put())
             : relationship->get_OriginObject(other.put());
      if (other) kept->push_back({relationship, other});
    }
    return S_OK;
  });
}

// A new kept relationship with its four values.
HRESULT NewInfo(IRelationshipClass* relationshipClass, IObject* related, bool origin,
                ovixRelationshipSplitPolicy policy, ComPtr<IFeatureRelationshipInfo>* info) {
  HRESULT hr = ZyqCreateInstance(CLSID_FeatureRelationshipInfo, nullptr, CLSCTX_ALL,
                                 IID_IFeatureRelationshipInfo, info->put_void());
  if (FAILED(hr)) return hr;
  (*info)->put_Origin(origin ? VARIANT_TRUE : VARIANT_FALSE);
  (*info)->put_SplitPolicy(policy);
  (*info)->putref_RelationshipClass(relationshipClass);
  (*info)->putref_RelatedObject(related);
  return S_OK;
}

// A new row buffer of the relationship table holding the relationship's values, field by field.
// Values the buffer refuses are left out.
ComPtr<IRowBuffer> CopyOfAttributes(ITable* relationshipTable, IRelationship* relationship) {
  ComPtr<IRowBuffer> buffer;
  ComPtr<IFields> fields;
  ComPtr<IRowBuffer> source = QueryOptional<IRowBuffer>(relationship);
  if (FAILED(relationshipTable->CreateRowBuffer(buffer.put())) || !buffer || !source ||
      FAILED(buffer->get_Fields(fields.put())) || !fields) {
    return buffer;
  }
  LONG count = 0;
  fields->get_FieldCount(&count);
  for (LONG i = 0; i < count; ++i) {
    VARIANT value;
    VariantInit(&value);
    if (SUCCEEDED(source->get_Value(i, &value))) buffer->put_Value(i, value);
    VariantClear(&value);
  }
  return buffer;
}

}  // namespace

HRESULT Feature::CacheAndDeleteRelationships(ISet** infos) {
  if (!infos) return E_POINTER;
  *infos = nullptr;
  ComPtr<ISpatialReference> reference;
  if (ComPtr<IGeometry> shape = CurrentShape()) shape->get_SpatialReference(reference.put());

  ComPtr<IObjectClass> objectClass;
  HRESULT hr = get_Class(objectClass.put());
  if (FAILED(hr)) return hr;
  LONG classId = -1;
  if (FAILED(hr = ClassId(objectClass.get(), &classId))) return hr;
  ComPtr<IEnumRelationshipClass> relationshipClasses;
  if (FAILED(hr = objectClass->get_RelationshipClasses(ovixRelRoleAny, relationshipClasses.put())))
    return hr;

  // The class extension may decide the policies itself.
  ComPtr<IClass> asClass = QueryOptional<IClass>(objectClass.get());
  ComPtr<IUnknown> extension;
  if (asClass && FAILED(hr = asClass->get_Extension(extension.put()))) return hr;
  ComPtr<IFeatureClassEdit> customPolicies = QueryOptional<IFeatureClassEdit>(extension.get());
  VARIANT_BOOL custom = VARIANT_FALSE;
  if (customPolicies && FAILED(hr = customPolicies->HasCustomSplitPolicyForRelationship(&custom)))
    return hr;

  ComPtr<ISet> cache;
  if (FAILED(hr = ZyqCreateInstance(CLSID_Set, nullptr, CLSCTX_ALL, IID_ISet, cache.put_void())))
    return hr;

  IObject* self = static_cast<IFeature*>(this);
  if (relationshipClasses) relationshipClasses->Reset();
  for (;;) {
    ComPtr<IRelationshipClass> relationshipClass;
    if (!relationshipClasses || relationshipClasses->Next(relationshipClass.put()) != S_OK ||
        !relationshipClass)
      break;
    ComPtr<ISet> related;
    if (FAILED(hr = relationshipClass->GetObjectsRelatedToObject(self, related.put()))) return hr;
    ComPtr<IUnknown> first;
    if (!related || related->Reset() != S_OK || related->Next(first.put()) != S_OK || !first)
      continue;
    related->Reset();

    ovixRelationshipSplitPolicy policy = ovixRSPDefault;
    if (custom) {
      ComPtr<IRow> firstRow = QueryOptional<IRow>(first.get());
      hr = customPolicies->get_CustomSplitPolicyForRelationship(firstRow.get(),
                                                                relationshipClass.get(), &policy);
    } else {
      VARIANT_BOOL composite = VARIANT_FALSE;
      hr = relationshipClass->get_IsComposite(&composite);
      policy = composite ? ovixRSPPreserve : ovixRSPDefault;
    }
    if (FAILED(hr)) return hr;
    if (policy == ovixRSPPreserve) continue;

    ComPtr<IObjectClass> originClass, destinationClass;
    LONG originId = -1, destinationId = -1;
    if (FAILED(hr = relationshipClass->get_OriginClass(originClass.put())) ||
        FAILED(hr = ClassId(originClass.get(), &originId)) ||
        FAILED(hr = relationshipClass->get_DestinationClass(destinationClass.put())) ||
        FAILED(hr = ClassId(destinationClass.get(), &destinationId))) {
      return hr;
    }
    const bool origin = classId == originId;

    if (policy != ovixRSPDelete) {
      ComPtr<ITable> relationshipTable = QueryOptional<ITable>(relationshipClass.get());
      std::vector<KeptRelationship> kept;
      if (relationshipTable &&
          FAILED(hr = CollectRelationships(relationshipClass.get(), self, origin, &kept))) {
        return hr;
      }
      for (;;) {
        ComPtr<IUnknown> member;
        if (related->Next(member.put()) != S_OK || !member) break;
        ComPtr<IObject> object = QueryOptional<IObject>(member.get());
        if (!object) continue;
        ComPtr<IFeatureRelationshipInfo> info;
        if (FAILED(hr = NewInfo(relationshipClass.get(), object.get(), origin, policy, &info)))
          return hr;
        if (!relationshipTable) {
          cache->Add(info.get());
          continue;
        }
        // One kept relationship per relationship to this object, each with its own values.
        bool used = false;
        for (const KeptRelationship& pair : kept) {
          if (!SameIdentity(pair.other.get(), object.get())) continue;
          if (used &&
              FAILED(hr = NewInfo(relationshipClass.get(), object.get(), origin, policy, &info)))
            return hr;
          info->put_Attributes(
              CopyOfAttributes(relationshipTable.get(), pair.relationship.get()).get());
          cache->Add(info.get());
          used = true;
        }
      }
    }
    if (FAILED(hr = relationshipClass->DeleteRelationshipsForObject(self))) return hr;
  }

  if (reference) Project(reference.get());
  cache->Reset();
  *infos = cache.detach();
  return S_OK;
}

}  // namespace recordkit
