#include "selections/select_from_memory_cursor.h"

#include <interfaces/geodatabase/result_codes.h>
#include <interfaces/geodatabase/table_impl.h>
#include <interfaces/system/clone.h>
#include <platform/bstring.h>
#include <recordkitlib/recordkit_util.h>

#include <vector>

#include "selections/selection_support.h"

namespace recordkit {

SelectFromMemoryCursor::SelectFromMemoryCursor() : framework::Unknown(nullptr) {}

HRESULT SelectFromMemoryCursor::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (AnswerCursor(riid, object)) return S_OK;
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT SelectFromMemoryCursor::Initialize(ISelectionSet* set, IQueryFilter* filter, LONG rowCount,
                                           VARIANT_BOOL, VARIANT_BOOL update, VARIANT_BOOL) {
  if (FAILED(InitializeBase(set))) return E_FAIL;
  rowCount_ = rowCount;
  update_ = update == VARIANT_TRUE;
  if (FAILED(set->QueryInterface(IID_ISelectionSetImpl, impl_.put_void())) || !impl_) return E_FAIL;
  // Features are projected to the filter's output spatial reference of their shape field.
  const wchar_t* shapeField = isFeatureClass_ ? L"SHAPE" : nullptr;
  if (FAILED(SetupSpatialReference(filter, shapeField)) || FAILED(SetupSpatialFilter(filter, true)))
    return E_FAIL;
  ComPtr<IQueryFilterFIDSet> withIds;
  if (filter && SUCCEEDED(filter->QueryInterface(IID_IQueryFilterFIDSet, withIds.put_void())) &&
      withIds && FAILED(withIds->get_FIDSet(keep_.put()))) {
    return E_FAIL;
  }
  return S_OK;
}

namespace {

// Whether the two references are the same one: one object, or equal by IClone.
bool SameReference(ISpatialReference* a, ISpatialReference* b) {
  if (a == b) return true;
  ComPtr<IClone> left, right;
  VARIANT_BOOL equal = VARIANT_FALSE;
  return a && b && SUCCEEDED(a->QueryInterface(IID_IClone, left.put_void())) && left &&
         SUCCEEDED(b->QueryInterface(IID_IClone, right.put_void())) && right &&
         SUCCEEDED(left->IsEqual(right.get(), &equal)) && equal == VARIANT_TRUE;
}

HRESULT ShapeOf(IUnknown* row, IGeometry** shape) {
  ComPtr<IFeature> feature;
  HRESULT hr = row->QueryInterface(IID_IFeature, feature.put_void());
  if (FAILED(hr) || !feature) return FAILED(hr) ? hr : E_NOINTERFACE;
  return feature->get_Shape(shape);
}

// Copies every value of `source` into `target` by field name.
HRESULT CopyValues(IUnknown* source, IUnknown* target) {
  ComPtr<IRowBuffer> from, to;
  ComPtr<IFields> fromFields, toFields;
  std::vector<LONG> map;
  HRESULT hr;
  if (FAILED(hr = source->QueryInterface(IID_IRowBuffer, from.put_void())) ||
      FAILED(hr = target->QueryInterface(IID_IRowBuffer, to.put_void())) ||
      FAILED(hr = from->get_Fields(fromFields.put())) ||
      FAILED(hr = to->get_Fields(toFields.put())) ||
      FAILED(hr = recordkitlib::RecordkitUtil::SetupFieldMap(fromFields.get(), nullptr,
                                                             toFields.get(), nullptr, &map))) {
    return hr;
  }
  return recordkitlib::RecordkitUtil::CopyRowBuffer(from.get(), to.get(), map);
}

}  // namespace

HRESULT SelectFromMemoryCursor::ProjectedCopy(IRow* shared, IRow** copy, IGeometry** shape) {
  *copy = nullptr;
  *shape = nullptr;
  ComPtr<IRowBuffer> buffer;
  ComPtr<IRow> made;
  ComPtr<IGeometry> projected;
  HRESULT hr;
  if (FAILED(hr = target_->CreateRowBuffer(buffer.put())) || !buffer ||
      FAILED(hr = CopyValues(shared, buffer.get())) ||
      FAILED(hr = buffer->QueryInterface(IID_IRow, made.put_void())) ||
      FAILED(hr = ShapeOf(made.get(), projected.put()))) {
    return FAILED(hr) ? hr : E_FAIL;
  }
  // The copy holds a shape of its own (the copy clones shapes), so projecting it leaves the shared
  // row as it is.
  if (projected) projected->Project(OutputSpatialReference());
  *copy = made.detach();
  *shape = projected.detach();
  return S_OK;
}

HRESULT SelectFromMemoryCursor::NextRow(IRow** row) {
  if (!row) return E_POINTER;
  *row = nullptr;
  current_.reset();
  handedCopy_.reset();
  while (position_ < rowCount_) {
    ComPtr<IRow> next;
    if (FAILED(impl_->get_Row(position_++, next.put())) || !next) return E_FAIL;
    if (keep_) {
      LONG oid = -1;
      VARIANT_BOOL held = VARIANT_FALSE;
      if (FAILED(next->get_OID(&oid)) || FAILED(keep_->Find(oid, &held))) return E_FAIL;
      if (held != VARIANT_TRUE) continue;
    }
    ComPtr<IRow> handed = next;
    ComPtr<IFeature> feature;
    if (SUCCEEDED(next->QueryInterface(IID_IFeature, feature.put_void())) && feature) {
      ComPtr<IGeometry> shape;
      ComPtr<ISpatialReference> reference;
      if (FAILED(feature->get_Shape(shape.put()))) return E_FAIL;
      // The rows are the selection's own, shared with every other cursor over it: a shape in
      // another spatial reference than the one asked for is handed out on a projected copy.
      if (shape && OutputSpatialReference() &&
          SUCCEEDED(shape->get_SpatialReference(reference.put())) && reference &&
          !SameReference(reference.get(), OutputSpatialReference())) {
        ComPtr<IRow> copy;
        ComPtr<IGeometry> projected;
        if (FAILED(ProjectedCopy(next.get(), copy.put(), projected.put()))) return E_FAIL;
        handed = copy;
        shape = projected;
      }
      if (HasSpatialFilter() && !ShapePassesFilter(shape.get())) continue;
    }
    if (update_) {
      current_ = next;
      if (handed.get() != next.get()) handedCopy_ = handed;
    }
    *row = handed.detach();
    return S_OK;
  }
  return S_FALSE;
}

HRESULT SelectFromMemoryCursor::UpdateRow(IRow*) {
  if (!update_) return GDB_E_CURSOR_OPERATION_NOT_ALLOWED;
  if (!current_) return E_FAIL;
  if (handedCopy_) {
    // The caller edited the projected copy: its values go back to the selection's row, the shape
    // in the row's own spatial reference, before the row is stored.
    ComPtr<IGeometry> before, after;
    ComPtr<ISpatialReference> own;
    HRESULT hr;
    if (FAILED(hr = ShapeOf(current_.get(), before.put())) ||
        (before && FAILED(hr = before->get_SpatialReference(own.put()))) ||
        FAILED(hr = CopyValues(handedCopy_.get(), current_.get())) ||
        FAILED(hr = ShapeOf(current_.get(), after.put()))) {
      return hr;
    }
    if (after && own) after->Project(own.get());
  }
  return current_->Store();
}

HRESULT SelectFromMemoryCursor::DeleteRow() {
  if (!update_) return GDB_E_CURSOR_OPERATION_NOT_ALLOWED;
  return current_ ? current_->Delete() : E_FAIL;
}

HRESULT SelectFromMemoryCursor::InsertRow(IRowBuffer*, VARIANT*) {
  return GDB_E_CURSOR_OPERATION_NOT_ALLOWED;
}

}  // namespace recordkit
