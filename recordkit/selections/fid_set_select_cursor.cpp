#include "selections/fid_set_select_cursor.h"

#include <interfaces/geodatabase/result_codes.h>
#include <interfaces/geodatabase/table_impl.h>
#include <platform/bstring.h>

#include <new>

#include "selections/selection_support.h"

namespace recordkit {

FIDSetSelectCursor::FIDSetSelectCursor() : framework::Unknown(nullptr) {}

HRESULT FIDSetSelectCursor::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (AnswerCursor(riid, object)) return S_OK;
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT FIDSetSelectCursor::StartBatches(IQueryFilter* filter, IFIDSet* ids, IFIDSet* keep,
                                         bool recycling, bool ownIdSet) {
  ComPtr<IFIDSet2> walkable;
  ComPtr<IEnumIDs> walk;
  HRESULT hr = ids->QueryInterface(IID_IFIDSet2, walkable.put_void());
  if (FAILED(hr) || !walkable) return FAILED(hr) ? hr : E_NOINTERFACE;
  if (FAILED(hr = walkable->get_IDs(walk.put()))) return hr;
  query_.reset(new (std::nothrow)
                   BatchedIdQuery(target_.get(), filter, recycling, update_, basic_, ownIdSet));
  if (!query_) return E_OUTOFMEMORY;
  return query_->Start(walk.get(), keep, selections::kIdsPerQuery);
}

HRESULT FIDSetSelectCursor::Initialize(ISelectionSet* set, IQueryFilter* filter,
                                       VARIANT_BOOL recycling, VARIANT_BOOL update,
                                       VARIANT_BOOL basic) {
  HRESULT hr = InitializeBase(set);
  if (FAILED(hr)) return hr;
  update_ = update == VARIANT_TRUE;
  basic_ = basic == VARIANT_TRUE;
  ComPtr<IFIDSetSelectionImpl> impl;
  ComPtr<IFIDSet> ids;
  if (FAILED(hr = set->QueryInterface(IID_IFIDSetSelectionImpl, impl.put_void())) || !impl)
    return FAILED(hr) ? hr : E_FAIL;
  if (FAILED(hr = impl->get_FIDSet(ids.put()))) return hr;
  if (!ids) return E_INVALIDARG;
  // The filter's own ID set, when it carries one, keeps only the IDs it also holds.
  ComPtr<IFIDSet> keep;
  ComPtr<IQueryFilterFIDSet> withIds;
  if (filter && SUCCEEDED(filter->QueryInterface(IID_IQueryFilterFIDSet, withIds.put_void())) &&
      withIds && FAILED(hr = withIds->get_FIDSet(keep.put()))) {
    return hr;
  }
  return StartBatches(filter, ids.get(), keep.get(), recycling == VARIANT_TRUE, false);
}

HRESULT FIDSetSelectCursor::Initialize(ISelectionSet* set, IQueryFilter* filter) {
  HRESULT hr = InitializeBase(set);
  if (FAILED(hr)) return hr;
  if (!filter) return E_INVALIDARG;
  ComPtr<IQueryFilterFIDSet> withIds;
  ComPtr<IFIDSet> ids;
  if (FAILED(hr = filter->QueryInterface(IID_IQueryFilterFIDSet, withIds.put_void())) || !withIds)
    return FAILED(hr) ? hr : E_FAIL;
  if (FAILED(hr = withIds->get_FIDSet(ids.put()))) return hr;
  if (!ids) return E_INVALIDARG;
  // The ID clause stands for the filter's ID set, which each batch's copy then gives up.
  return StartBatches(filter, ids.get(), nullptr, true, true);
}

HRESULT FIDSetSelectCursor::NextRow(IRow** row) {
  if (!row) return E_POINTER;
  *row = nullptr;
  return query_ ? query_->NextRow(row) : S_FALSE;
}

HRESULT FIDSetSelectCursor::UpdateRow(IRow* row) {
  if (!update_) return GDB_E_CURSOR_OPERATION_NOT_ALLOWED;
  ICursor* current = query_ ? query_->Current() : nullptr;
  return current ? current->UpdateRow(row) : E_FAIL;
}

HRESULT FIDSetSelectCursor::DeleteRow() {
  if (!update_) return GDB_E_CURSOR_OPERATION_NOT_ALLOWED;
  ICursor* current = query_ ? query_->Current() : nullptr;
  return current ? current->DeleteRow() : S_OK;
}

HRESULT FIDSetSelectCursor::InsertRow(IRowBuffer*, VARIANT*) {
  return GDB_E_CURSOR_OPERATION_NOT_ALLOWED;
}

}  // namespace recordkit
