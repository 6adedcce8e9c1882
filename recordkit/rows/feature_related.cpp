// Messages from related objects: a feature that is a part of a composite relationship follows its
// origin when the origin moves, rotates, or, as a point, changes its position. Every other row
// ignores them.
#include <zyqcore/create_instance.h>

#include "rows/feature.h"
#include "rows/optional_query.h"

namespace recordkit {

bool Feature::IsCompositePart(IRelationshipClass* relationshipClass) {
  if (state_ != ovixObjectStateFeature || !table_ || !relationshipClass) return false;
  VARIANT_BOOL composite = VARIANT_FALSE;
  if (FAILED(relationshipClass->get_IsComposite(&composite)) || !composite) return false;
  ComPtr<IObjectClass> own = TableAs<IObjectClass>();
  ComPtr<IObjectClass> destination;
  if (!own || FAILED(relationshipClass->get_DestinationClass(destination.put())) || !destination)
    return false;
  ComPtr<IUnknown> a, b;
  own->QueryInterface(IID_IUnknown, a.put_void());
  destination->QueryInterface(IID_IUnknown, b.put_void());
  return a && a.get() == b.get();
}

HRESULT Feature::FollowOrigin(const std::function<HRESULT(IFeatureEdit*, ISet*)>& step) {
  if (AlreadyTransformed()) return S_OK;
  ComPtr<ISet> set;
  HRESULT hr = ZyqCreateInstance(CLSID_Set, nullptr, CLSCTX_ALL, IID_ISet, set.put_void());
  if (FAILED(hr)) return hr;
  ComPtr<IFeature> self;
  ComPtr<IFeatureEdit> edit;
  ControllingUnknown()->QueryInterface(IID_IFeature, self.put_void());
  ControllingUnknown()->QueryInterface(IID_IFeatureEdit, edit.put_void());
  if (!self || !edit) return E_NOINTERFACE;
  if (FAILED(hr = set->Add(self.get()))) return hr;
  hr = step(edit.get(), set.get());
  return FAILED(hr) ? hr : S_OK;
}

HRESULT Feature::RelatedObjectMoved(IRelationshipClass* relationshipClass, IObject*,
                                    ILine* moveVector) {
  if (!IsCompositePart(relationshipClass)) return S_OK;
  return FollowOrigin(
      [&](IFeatureEdit* edit, ISet* set) { return edit->MoveSet(set, moveVector); });
}

HRESULT Feature::RelatedObjectRotated(IRelationshipClass* relationshipClass, IObject*,
                                      IPoint* origin, double angle) {
  if (!IsCompositePart(relationshipClass)) return S_OK;
  return FollowOrigin(
      [&](IFeatureEdit* edit, ISet* set) { return edit->RotateSet(set, origin, angle); });
}

HRESULT Feature::RelatedObjectSetMoved(IRelationshipClass* relationshipClass, ISet* moved, ISet*,
                                       ILine* moveVector) {
  if (!IsCompositePart(relationshipClass) || AlreadyTransformed()) return S_OK;
  ComPtr<IFeatureEdit> edit;
  ControllingUnknown()->QueryInterface(IID_IFeatureEdit, edit.put_void());
  if (!edit) return E_NOINTERFACE;
  HRESULT hr = edit->MoveSet(moved, moveVector);
  return FAILED(hr) ? hr : S_OK;
}

HRESULT Feature::RelatedObjectSetRotated(IRelationshipClass* relationshipClass, ISet* rotated,
                                         ISet*, IPoint* origin, double angle) {
  if (!IsCompositePart(relationshipClass) || AlreadyTransformed()) return S_OK;
  ComPtr<IFeatureEdit> edit;
  ControllingUnknown()->QueryInterface(IID_IFeatureEdit, edit.put_void());
  if (!edit) return E_NOINTERFACE;
  HRESULT hr = edit->RotateSet(rotated, origin, angle);
  return FAILED(hr) ? hr : S_OK;
}

HRESULT Feature::RelatedObjectChanged(IRelationshipClass* relationshipClass, IObject* changed) {
  ComPtr<IFeature> changedFeature;
  ComPtr<IFeatureChanges> changes;
  if (changed) changed->QueryInterface(IID_IFeature, changedFeature.put_void());
  if (changedFeature) changedFeature->QueryInterface(IID_IFeatureChanges, changes.put_void());
  if (!changes || state_ != ovixObjectStateFeature || !table_) return S_OK;
  VARIANT_BOOL shapeChanged = VARIANT_FALSE;
  if (FAILED(changes->get_ShapeChanged(&shapeChanged)) || !shapeChanged) return S_OK;
  if (!IsCompositePart(relationshipClass)) return S_OK;
  ComPtr<IGeometry> original, current;
  changes->get_OriginalShape(original.put());
  changedFeature->get_Shape(current.put());
  ComPtr<IPoint> from, to;
  if (original) from = QueryOptional<IPoint>(original);
  if (current) to = QueryOptional<IPoint>(current);
  VARIANT_BOOL fromEmpty = VARIANT_TRUE, toEmpty = VARIANT_TRUE;
  if (!from || !to || FAILED(from->get_IsEmpty(&fromEmpty)) || fromEmpty ||
      FAILED(to->get_IsEmpty(&toEmpty)) || toEmpty) {
    return S_OK;
  }
  ComPtr<ILine> line;
  HRESULT hr = ZyqCreateInstance(CLSID_Line, nullptr, CLSCTX_ALL, IID_ILine, line.put_void());
  if (FAILED(hr)) return hr;
  ComPtr<ISpatialReference> reference;
  from->get_SpatialReference(reference.put());
  line->putref_SpatialReference(reference.get());
  if (FAILED(hr = line->PutCoords(from.get(), to.get()))) return hr;
  return FollowOrigin(
      [&](IFeatureEdit* edit, ISet* set) { return edit->MoveSet(set, line.get()); });
}

}  // namespace recordkit
