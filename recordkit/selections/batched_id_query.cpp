#include "selections/batched_id_query.h"

#include <interfaces/geodatabase/table_impl.h>
#include <platform/bstring.h>
#include <recordkitlib/cursor_base.h>
#include <recordkitlib/cursor_util.h>

#include <new>

#include "selections/selection_support.h"

namespace recordkit {

BatchedIdQuery::BatchedIdQuery(ITable* target, IQueryFilter* filter, bool recycling, bool update,
                               bool basic, bool dropFilterIdSet)
    : target_(target),
      filter_(filter),
      recycling_(recycling),
      update_(update),
      basic_(basic),
      dropFilterIdSet_(dropFilterIdSet) {}

HRESULT BatchedIdQuery::Start(IEnumIDs* ids, IFIDSet* keep, size_t capacity) {
  BString oidField;
  if (FAILED(selections::OidFieldName(target_.get(), &oidField))) return E_FAIL;
  std::wstring where = selections::WhereOf(filter_.get());
  size_t budget =
      IdBatcher::ListBudget(selections::WSWhereLength(target_.get()), where, oidField.get());
  if (budget == 0) {
    // Not even one ID fits beside the filter's clause: rows can then be fetched by ID only when the
    // filter asks for nothing else, and an update cursor cannot be made that way.
    recordkitlib::CursorBase spatial;
    spatial.SetupSpatialFilter(filter_.get(), true);
    if (update_ || !where.empty() || spatial.HasSpatialFilter()) return E_FAIL;
    byIdArray_ = true;
    budget = SIZE_MAX;
  }
  batcher_.reset(new (std::nothrow) IdBatcher(ids, keep, capacity, budget));
  if (!batcher_) return E_OUTOFMEMORY;
  HRESULT hr = OpenNextBatch();
  return FAILED(hr) ? hr : S_OK;
}

HRESULT BatchedIdQuery::OpenNextBatch() {
  tableCursor_.reset();
  std::vector<LONG> batch;
  HRESULT hr = batcher_->Next(&batch);
  if (FAILED(hr)) return hr;
  if (batch.empty()) return S_FALSE;
  VARIANT_BOOL recycling = recycling_ ? VARIANT_TRUE : VARIANT_FALSE;
  if (byIdArray_) {
    VARIANT ids;
    if (FAILED(hr = selections::IdArrayVariant(batch, &ids))) return hr;
    hr = target_->GetRows(ids, recycling, tableCursor_.put());
    VariantClear(&ids);
    return FAILED(hr) ? hr : S_OK;
  }
  ComPtr<IQueryFilter> copy;
  BString oidField, clause;
  if (FAILED(recordkitlib::CursorUtil::CloneFilter(filter_.get(), copy.put())) || !copy ||
      FAILED(selections::OidFieldName(target_.get(), &oidField)) ||
      FAILED(recordkitlib::CursorUtil::CreateIDWhereClause(
          oidField.get(), static_cast<LONG>(batch.size()), batch.data(), &clause)) ||
      FAILED(recordkitlib::CursorUtil::AddIDWhereClause(copy.get(), clause.get()))) {
    return E_FAIL;
  }
  if (dropFilterIdSet_) {
    ComPtr<IQueryFilterFIDSet> withIds;
    if (FAILED(copy->QueryInterface(IID_IQueryFilterFIDSet, withIds.put_void())) || !withIds ||
        FAILED(withIds->putref_FIDSet(nullptr))) {
      return E_FAIL;
    }
  }
  hr = selections::OpenTableCursor(target_.get(), copy.get(), recycling, update_, basic_,
                                   tableCursor_.put());
  return FAILED(hr) ? hr : S_OK;
}

HRESULT BatchedIdQuery::NextRow(IRow** row) {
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

}  // namespace recordkit
