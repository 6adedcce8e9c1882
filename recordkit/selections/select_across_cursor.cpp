#include "selections/select_across_cursor.h"

#include <interfaces/geodatabase/result_codes.h>
#include <interfaces/geodatabase/selections.h>
#include <recordkitlib/cursor_util.h>

#include <new>

#include "idsets/fid_set.h"
#include "selections/id_cursor_from_table.h"
#include "selections/selection_support.h"

namespace recordkit {

SelectAcrossCursor::SelectAcrossCursor() : framework::Unknown(nullptr) {}

HRESULT SelectAcrossCursor::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (AnswerCursor(riid, object)) return S_OK;
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT SelectAcrossCursor::Initialize(ISelectionSet* set, IQueryFilter* filter,
                                       VARIANT_BOOL recycling, VARIANT_BOOL update,
                                       VARIANT_BOOL basic) {
  if (FAILED(InitializeBase(set))) return E_FAIL;
  update_ = update == VARIANT_TRUE;
  basic_ = basic == VARIANT_TRUE;
  auto* walk = new (std::nothrow) IDCursorFromTable();
  if (!walk) return E_OUTOFMEMORY;
  ComPtr<IEnumIDs> ids;
  if (FAILED(selections::HandOutInitialized(
          walk, [&](IDCursorFromTable* c) { return c->Initialize(set); }, ids.put()))) {
    return E_FAIL;
  }
  // The filter's own ID set, when it carries one, keeps only the IDs it also holds.
  ComPtr<IFIDSet> keep;
  ComPtr<IQueryFilterFIDSet> withIds;
  if (filter && SUCCEEDED(filter->QueryInterface(IID_IQueryFilterFIDSet, withIds.put_void())) &&
      withIds && FAILED(withIds->get_FIDSet(keep.put()))) {
    return E_FAIL;
  }
  ComPtr<IVirtualTableImpl> virtualTable;
  VARIANT_BOOL useIdSet = VARIANT_FALSE;
  if (SUCCEEDED(target_->QueryInterface(IID_IVirtualTableImpl, virtualTable.put_void())) &&
      virtualTable && SUCCEEDED(virtualTable->get_SelectUsingFIDSet(&useIdSet)) &&
      useIdSet == VARIANT_TRUE) {
    return FAILED(OpenWholeSet(ids.get(), filter, keep.get(), recycling)) ? E_FAIL : S_OK;
  }
  query_.reset(new (std::nothrow) BatchedIdQuery(target_.get(), filter, recycling == VARIANT_TRUE,
                                                 update_, basic_));
  if (!query_) return E_OUTOFMEMORY;
  return FAILED(query_->Start(ids.get(), keep.get(), kBatchCapacity)) ? E_FAIL : S_OK;
}

HRESULT SelectAcrossCursor::OpenWholeSet(IEnumIDs* ids, IQueryFilter* filter, IFIDSet* keep,
                                         VARIANT_BOOL recycling) {
  ComPtr<IFIDSet> all;
  FIDSet* made = new (std::nothrow) FIDSet(nullptr);
  if (!made || FAILED(framework::HandOutNew(made, all.put()))) return E_OUTOFMEMORY;
  LONG id = -1;
  LONG count = 0;
  HRESULT hr;
  while ((hr = ids->Next(&id)) == S_OK) {
    if (keep) {
      VARIANT_BOOL held = VARIANT_FALSE;
      if (FAILED(keep->Find(id, &held))) return E_FAIL;
      if (held != VARIANT_TRUE) continue;
    }
    if (FAILED(all->Add(id))) return E_FAIL;
    ++count;
  }
  if (FAILED(hr)) return hr;
  if (count == 0) return S_OK;
  ComPtr<IQueryFilter> copy;
  ComPtr<IQueryFilterFIDSet> withIds;
  if (FAILED(recordkitlib::CursorUtil::CloneFilter(filter, copy.put())) || !copy ||
      FAILED(copy->QueryInterface(IID_IQueryFilterFIDSet, withIds.put_void())) || !withIds ||
      FAILED(withIds->putref_FIDSet(all.get()))) {
    return E_FAIL;
  }
  hr = selections::OpenTableCursor(target_.get(), copy.get(), recycling, update_, basic_,
                                   wholeSetCursor_.put());
  return SUCCEEDED(hr) && wholeSetCursor_ ? S_OK : E_FAIL;
}

ICursor* SelectAcrossCursor::Current() const {
  return query_ ? query_->Current() : wholeSetCursor_.get();
}

HRESULT SelectAcrossCursor::NextRow(IRow** row) {
  if (!row) return E_POINTER;
  *row = nullptr;
  if (query_) return query_->NextRow(row);
  return wholeSetCursor_ ? wholeSetCursor_->NextRow(row) : S_FALSE;
}

HRESULT SelectAcrossCursor::UpdateRow(IRow* row) {
  if (!update_) return GDB_E_CURSOR_OPERATION_NOT_ALLOWED;
  ICursor* current = Current();
  return current ? current->UpdateRow(row) : E_FAIL;
}

HRESULT SelectAcrossCursor::DeleteRow() {
  if (!update_) return GDB_E_CURSOR_OPERATION_NOT_ALLOWED;
  ICursor* current = Current();
  return current ? current->DeleteRow() : E_FAIL;
}

HRESULT SelectAcrossCursor::InsertRow(IRowBuffer*, VARIANT*) {
  return GDB_E_CURSOR_OPERATION_NOT_ALLOWED;
}

}  // namespace recordkit
