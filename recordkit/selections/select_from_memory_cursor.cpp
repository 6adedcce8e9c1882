#include "selections/select_from_memory_cursor.h"

#include <interfaces/geodatabase/table_impl.h>
#include <platform/bstring.h>

#include "selections/selection_support.h"

SelectFromMemoryCursor::SelectFromMemoryCursor() : Unknown(nullptr) {}

HRESULT SelectFromMemoryCursor::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (AnswerCursor(riid, object)) return S_OK;
  return Unknown::InternalQueryInterface(riid, object);
}

HRESULT SelectFromMemoryCursor::Initialize(ISelectionSet* set, IQueryFilter* filter, LONG rowCount, VARIANT_BOOL,
                                           VARIANT_BOOL update, VARIANT_BOOL) {
  if (FAILED(InitializeBase(set))) return E_FAIL;
  rowCount_ = rowCount;
  update_ = update == VARIANT_TRUE;
  if (FAILED(set->QueryInterface(IID_ISelectionSetImpl, impl_.put_void())) || !impl_) return E_FAIL;
  // Features are projected to the filter's output spatial reference of their shape field.
  const wchar_t* shapeField = isFeatureClass_ ? L"SHAPE" : nullptr;
  if (FAILED(SetupSpatialReference(filter, shapeField)) || FAILED(SetupSpatialFilter(filter, true))) return E_FAIL;
  ComPtr<IQueryFilterFIDSet> withIds;
  if (filter && SUCCEEDED(filter->QueryInterface(IID_IQueryFilterFIDSet, withIds.put_void())) && withIds &&
      FAILED(withIds->get_FIDSet(keep_.put()))) {
    return E_FAIL;
  }
  return S_OK;
}

HRESULT SelectFromMemoryCursor::NextRow(IRow** row) {
  if (!row) return E_POINTER;
  *row = nullptr;
  while (position_ < rowCount_) {
    ComPtr<IRow> next;
    if (FAILED(impl_->get_Row(position_++, next.put())) || !next) return E_FAIL;
    if (keep_) {
      LONG oid = -1;
      VARIANT_BOOL held = VARIANT_FALSE;
      if (FAILED(next->get_OID(&oid)) || FAILED(keep_->Find(oid, &held))) return E_FAIL;
      if (held != VARIANT_TRUE) continue;
    }
    ComPtr<IFeature> feature;
    if (SUCCEEDED(next->QueryInterface(IID_IFeature, feature.put_void())) && feature &&
        (HasSpatialFilter() || OutputSpatialReference())) {
      ComPtr<IGeometry> shape;
      if (FAILED(feature->get_ShapeCopy(shape.put()))) return E_FAIL;
      if (shape && OutputSpatialReference()) shape->Project(OutputSpatialReference());
      if (HasSpatialFilter() && !ShapePassesFilter(shape.get())) continue;
    }
    if (update_) current_ = next;
    *row = next.detach();
    return S_OK;
  }
  return S_FALSE;
}

HRESULT SelectFromMemoryCursor::UpdateRow(IRow*) {
  if (!update_) return selections::kCursorOperationNotAllowed;
  return current_ ? current_->Store() : E_FAIL;
}

HRESULT SelectFromMemoryCursor::DeleteRow() {
  if (!update_) return selections::kCursorOperationNotAllowed;
  return current_ ? current_->Delete() : E_FAIL;
}

HRESULT SelectFromMemoryCursor::InsertRow(IRowBuffer*, VARIANT*) { return selections::kCursorOperationNotAllowed; }
