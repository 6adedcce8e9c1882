// The relationships of a split feature re-created on its pieces: each kept relationship goes to
// the largest or the smallest piece, or to every piece, as its policy says.
#include <interfaces/geodatabase/result_codes.h>
#include <interfaces/geodatabase/table_impl.h>
#include <recordkitlib/recordkit_util.h>

#include <cwctype>
#include <limits>

#include "rows/feature.h"
#include "rows/optional_query.h"

namespace recordkit {

namespace {

bool SameName(const BString& a, const BString& b) {
  if (a.length() != b.length()) return false;
  for (UINT i = 0; i < a.length(); ++i) {
    if (std::towlower(static_cast<wint_t>(a.get()[i])) !=
        std::towlower(static_cast<wint_t>(b.get()[i])))
      return false;
  }
  return true;
}

// Copies the kept attribute values into a new attributed relationship, all but its object ID and
// its two keys, which the relationship class wrote. A value the row refuses is left out.
void PopulateAttributedRelationship(IRelationship* relationship, IFeatureRelationshipInfo* info) {
  ComPtr<ITable> table;
  ComPtr<IClass> relationshipTable;
  BString oidName, originKey, destinationKey;
  ComPtr<IRelationshipClass> relationshipClass;
  ComPtr<IRow> row = QueryOptional<IRow>(relationship);
  if (row && SUCCEEDED(row->get_Table(table.put())) && table)
    relationshipTable = QueryOptional<IClass>(table.get());
  if (relationshipTable) relationshipTable->get_OIDFieldName(&oidName);
  if (SUCCEEDED(info->get_RelationshipClass(relationshipClass.put())) && relationshipClass) {
    relationshipClass->get_OriginForeignKey(&originKey);
    relationshipClass->get_DestinationForeignKey(&destinationKey);
  }
  ComPtr<IRowBuffer> attributes;
  ComPtr<IFields> fields;
  ComPtr<IRowBuffer> target = QueryOptional<IRowBuffer>(relationship);
  if (!target || FAILED(info->get_Attributes(attributes.put())) || !attributes ||
      FAILED(attributes->get_Fields(fields.put())) || !fields) {
    return;
  }
  LONG count = 0;
  fields->get_FieldCount(&count);
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IField> field;
    BString name;
    if (FAILED(fields->get_Field(i, field.put())) || !field || FAILED(field->get_Name(&name)))
      continue;
    if (SameName(name, oidName) || SameName(name, originKey) || SameName(name, destinationKey))
      continue;
    VARIANT value;
    VariantInit(&value);
    if (SUCCEEDED(attributes->get_Value(i, &value))) target->put_Value(i, value);
    VariantClear(&value);
  }
}

}  // namespace

HRESULT Feature::ReestablishRelationships(ISet* pieces, ISet* infos) {
  if (!pieces || !infos) return E_INVALIDARG;
  ovixGeometryType type = ovixGeometryNull;
  if (ComPtr<IFeatureClass> featureClass = TableAs<IFeatureClass>())
    featureClass->get_ShapeType(&type);
  pieces->Reset();
  if (type != ovixGeometryPolyline && type != ovixGeometryPolygon) {
    return recordkitlib::RecordkitUtil::ChainError(GDB_E_CLASS_CANNOT_SPLIT, IID_IFeatureEdit);
  }

  // The largest and the smallest piece, by length or area; ties keep the earlier piece. When no
  // piece measures more than zero the first piece counts as the largest, so that the kept
  // relationships are re-created rather than lost.
  ComPtr<IFeature> largest, smallest;
  double most = 0.0, least = std::numeric_limits<double>::infinity();
  HRESULT hr = S_OK;
  for (;;) {
    ComPtr<IUnknown> member;
    if (pieces->Next(member.put()) != S_OK || !member) break;
    ComPtr<IFeature> piece;
    ComPtr<IGeometry> shape;
    if (FAILED(member->QueryInterface(IID_IFeature, piece.put_void())) || !piece) return E_FAIL;
    if (FAILED(hr = piece->get_Shape(shape.put()))) return hr;
    double measure = 0.0;
    if (type == ovixGeometryPolyline) {
      if (ComPtr<ICurve> curve = QueryOptional<ICurve>(shape.get())) curve->get_Length(&measure);
    } else {
      if (ComPtr<IArea> area = QueryOptional<IArea>(shape.get())) area->get_Area(&measure);
    }
    if (measure > most) {
      most = measure;
      largest = piece;
    } else if (!largest) {
      largest = piece;
    }
    if (measure < least) {
      least = measure;
      smallest = piece;
    }
  }

  infos->Reset();
  for (;;) {
    ComPtr<IUnknown> member;
    if (infos->Next(member.put()) != S_OK || !member) break;
    ComPtr<IFeatureRelationshipInfo> info;
    ComPtr<IRelationshipClass> relationshipClass;
    ComPtr<IObject> related;
    VARIANT_BOOL origin = VARIANT_FALSE;
    ovixRelationshipSplitPolicy policy = ovixRSPDefault;
    if (FAILED(hr = member->QueryInterface(IID_IFeatureRelationshipInfo, info.put_void())) ||
        FAILED(hr = info->get_RelationshipClass(relationshipClass.put())) ||
        FAILED(hr = info->get_RelatedObject(related.put())) ||
        FAILED(hr = info->get_Origin(&origin)) || FAILED(hr = info->get_SplitPolicy(&policy))) {
      return hr;
    }
    if (!relationshipClass) return E_FAIL;
    IFeature* target = (policy == ovixRSPSmallest ? smallest : largest).get();
    auto relate = [&](IFeature* piece) -> HRESULT {
      ComPtr<IRelationship> relationship;
      IObject* object = piece;
      HRESULT result =
          origin ? relationshipClass->CreateRelationship(object, related.get(), relationship.put())
                 : relationshipClass->CreateRelationship(related.get(), object, relationship.put());
      if (FAILED(result)) return result;
      if (QueryOptional<IRowBuffer>(relationship.get())) {
        PopulateAttributedRelationship(relationship.get(), info.get());
        // The relationship class stored the row before its attributes were written: the row is
        // stored again so that they reach storage.
        if (ComPtr<IRow> row = QueryOptional<IRow>(relationship.get())) return row->Store();
      }
      return S_OK;
    };
    if (!target) continue;
    if (FAILED(hr = relate(target))) return hr;
    ovixRelCardinality cardinality = ovixRelCardinalityOneToOne;
    if (policy == ovixRSPAll && SUCCEEDED(relationshipClass->get_Cardinality(&cardinality)) &&
        (cardinality == ovixRelCardinalityManyToMany ||
         (cardinality == ovixRelCardinalityOneToMany && !origin))) {
      pieces->Reset();
      for (;;) {
        ComPtr<IUnknown> other;
        if (pieces->Next(other.put()) != S_OK || !other) break;
        ComPtr<IFeature> piece;
        other->QueryInterface(IID_IFeature, piece.put_void());
        ComPtr<IUnknown> a, b;
        if (piece) piece->QueryInterface(IID_IUnknown, a.put_void());
        target->QueryInterface(IID_IUnknown, b.put_void());
        if (!piece || a.get() == b.get()) continue;
        if (FAILED(hr = relate(piece.get()))) return hr;
      }
    }
  }
  pieces->Reset();
  return S_OK;
}

}  // namespace recordkit
