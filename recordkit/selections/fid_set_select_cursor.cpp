#include "selections/fid_set_select_cursor.h"

#include <recordkitlib/cursor_base.h>
#include <recordkitlib/cursor_util.h>
#include <interfaces/geodatabase/table_impl.h>
#include <platform/bstring.h>

#include "selections/selection_support.h"

FIDSetSelectCursor::FIDSetSelectCursor() : Unknown(nullptr) {}

HRESULT FIDSetSelectCursor::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (AnswerCursor(riid, object)) return S_OK;
  return Unknown::InternalQueryInterface(riid, object);
}

HRESULT FIDSetSelectCursor::StartBatches(IFIDSet* ids, IFIDSet* keep) {
  ComPtr<IFIDSet2> walkable;
  ComPtr<IEnumIDs> walk;
  HRESULT hr = ids->QueryInterface(IID_IFIDSet2, walkable.put_void());
  if (FAILED(hr) || !walkable) return FAILED(hr) ? hr : E_NOINTERFACE;
  if (FAILED(hr = walkable->get_IDs(walk.put()))) return hr;
  BString oidField;
  ComPtr<IClass> schema;
  if (FAILED(target_->QueryInterface(IID_IClass, schema.put_void())) || !schema ||
      FAILED(schema->get_OIDFieldName(&oidField)) || !oidField.get()) {
    return E_FAIL;
  }
  std::wstring where = selections::WhereOf(filter_.get());
  size_t budget = IdBatcher::ListBudget(selections::WSWhereLength(target_.get()), where, oidField.get());
  if (budget == 0) {
    // Not even one ID fits beside the filter's clause: rows can then be fetched by ID only when the
    // filter asks for nothing else, and an update cursor cannot be made that way.
    CursorBase spatial;
    spatial.SetupSpatialFilter(filter_.get(), true);
    if (update_ || !where.empty() || spatial.HasSpatialFilter()) return E_FAIL;
    byIdArray_ = true;
    budget = SIZE_MAX;
  }
  batcher_ = std::make_unique<IdBatcher>(walk.get(), keep, selections::kIdsPerQuery, budget);
  return S_OK;
}

HRESULT FIDSetSelectCursor::Initialize(ISelectionSet* set, IQueryFilter* filter, VARIANT_BOOL recycling,
                                       VARIANT_BOOL update, VARIANT_BOOL) {
  HRESULT hr = InitializeBase(set);
  if (FAILED(hr)) return hr;
  filter_ = ComPtr<IQueryFilter>(filter);
  recycling_ = recycling == VARIANT_TRUE;
  update_ = update == VARIANT_TRUE;
  ComPtr<IFIDSetSelectionImpl> impl;
  ComPtr<IFIDSet> ids;
  if (FAILED(hr = set->QueryInterface(IID_IFIDSetSelectionImpl, impl.put_void())) || !impl) return FAILED(hr) ? hr : E_FAIL;
  if (FAILED(hr = impl->get_FIDSet(ids.put()))) return hr;
  if (!ids) return E_INVALIDARG;
  // The filter's own ID set, when it carries one, keeps only the IDs it also holds.
  ComPtr<IFIDSet> keep;
  ComPtr<IQueryFilterFIDSet> withIds;
  if (filter && SUCCEEDED(filter->QueryInterface(IID_IQueryFilterFIDSet, withIds.put_void())) && withIds &&
      FAILED(hr = withIds->get_FIDSet(keep.put()))) {
    return hr;
  }
  if (FAILED(hr = StartBatches(ids.get(), keep.get()))) return hr;
  hr = OpenNextBatch();
  return FAILED(hr) ? hr : S_OK;
}

HRESULT FIDSetSelectCursor::Initialize(ISelectionSet* set, IQueryFilter* filter) {
  HRESULT hr = InitializeBase(set);
  if (FAILED(hr)) return hr;
  if (!filter) return E_INVALIDARG;
  filter_ = ComPtr<IQueryFilter>(filter);
  recycling_ = true;
  ownIdSet_ = true;
  ComPtr<IQueryFilterFIDSet> withIds;
  ComPtr<IFIDSet> ids;
  if (FAILED(hr = filter->QueryInterface(IID_IQueryFilterFIDSet, withIds.put_void())) || !withIds) return FAILED(hr) ? hr : E_FAIL;
  if (FAILED(hr = withIds->get_FIDSet(ids.put()))) return hr;
  if (!ids) return E_INVALIDARG;
  if (FAILED(hr = StartBatches(ids.get(), nullptr))) return hr;
  hr = OpenNextBatch();
  return FAILED(hr) ? hr : S_OK;
}

HRESULT FIDSetSelectCursor::OpenNextBatch() {
  tableCursor_.reset();
  std::vector<LONG> batch;
  HRESULT hr = batcher_->Next(&batch);
  if (FAILED(hr)) return hr;
  if (batch.empty()) return S_FALSE;
  if (byIdArray_) {
    VARIANT ids;
    if (FAILED(hr = selections::IdArrayVariant(batch, &ids))) return hr;
    hr = target_->GetRows(ids, recycling_ ? VARIANT_TRUE : VARIANT_FALSE, tableCursor_.put());
    VariantClear(&ids);
    return FAILED(hr) ? hr : S_OK;
  }
  ComPtr<IQueryFilter> copy;
  BString oidField, clause;
  ComPtr<IClass> schema;
  if (FAILED(CursorUtil::CloneFilter(filter_.get(), copy.put())) || !copy ||
      FAILED(target_->QueryInterface(IID_IClass, schema.put_void())) || !schema ||
      FAILED(schema->get_OIDFieldName(&oidField)) ||
      FAILED(CursorUtil::CreateIDWhereClause(oidField.get(), static_cast<LONG>(batch.size()), batch.data(), &clause)) ||
      FAILED(CursorUtil::AddIDWhereClause(copy.get(), clause.get()))) {
    return E_FAIL;
  }
  if (ownIdSet_) {
    // The clause stands for the filter's ID set, which the copy then gives up.
    ComPtr<IQueryFilterFIDSet> withIds;
    if (FAILED(copy->QueryInterface(IID_IQueryFilterFIDSet, withIds.put_void())) || !withIds ||
        FAILED(withIds->putref_FIDSet(nullptr))) {
      return E_FAIL;
    }
  }
  VARIANT_BOOL recycling = recycling_ ? VARIANT_TRUE : VARIANT_FALSE;
  hr = update_ ? target_->Update(copy.get(), recycling, tableCursor_.put())
               : target_->Search(copy.get(), recycling, tableCursor_.put());
  return FAILED(hr) ? hr : S_OK;
}

HRESULT FIDSetSelectCursor::NextRow(IRow** row) {
  if (!row) return E_POINTER;
  *row = nullptr;
  while (tableCursor_) {
    HRESULT hr = tableCursor_->NextRow(row);
    if (hr != S_FALSE) return hr;
    // This batch is done (or all its rows are gone or fail the filter): on to the next one.
    if (batcher_->Exhausted()) {
      tableCursor_.reset();
      return S_FALSE;
    }
    hr = OpenNextBatch();
    if (FAILED(hr)) {
      tableCursor_.reset();
      return E_FAIL;
    }
  }
  return S_FALSE;
}

HRESULT FIDSetSelectCursor::UpdateRow(IRow* row) {
  if (!update_) return selections::kCursorOperationNotAllowed;
  return tableCursor_ ? tableCursor_->UpdateRow(row) : E_FAIL;
}

HRESULT FIDSetSelectCursor::DeleteRow() {
  if (!update_) return selections::kCursorOperationNotAllowed;
  return tableCursor_ ? tableCursor_->DeleteRow() : S_OK;
}

HRESULT FIDSetSelectCursor::InsertRow(IRowBuffer*, VARIANT*) { return selections::kCursorOperationNotAllowed; }
