#include "sorting/sorted_cursor.h"

#include <interfaces/geodatabase/table_impl.h>
#include <interfaces/system/clone.h>
#include <platform/bstring.h>
#include <platform/guarded.h>
#include <zyqcore/create_instance.h>

#include <algorithm>
#include <string>
#include <vector>

#include "filters/filter_support.h"
#include "selections/id_batcher.h"
#include "selections/selection_support.h"

namespace recordkit {

using filters::Query;

SortedCursor::SortedCursor(ITableSort* sort, LONG count)
    : framework::Unknown(nullptr), sort_(sort), count_(count) {
  ComPtr<ISelectionSet> selection;
  if (SUCCEEDED(sort->get_SelectionSet(selection.put())) && selection) {
    selection->get_Target(table_.put());
  } else {
    sort->get_Table(table_.put());
  }
  featureClass_ = static_cast<bool>(Query<IFeatureClass>(table_.get()));
  ComPtr<IClass> tableClass = Query<IClass>(table_.get());
  BString oidName;
  if (tableClass && SUCCEEDED(tableClass->get_OIDFieldName(&oidName)) && oidName.get())
    oidFieldName_ = oidName.get();
}

SortedCursor::~SortedCursor() = default;

HRESULT SortedCursor::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_ICursor) return AnswerInterface(static_cast<ICursor*>(this), object);
  if (riid == IID_IFeatureCursor && featureClass_)
    return AnswerInterface(static_cast<IFeatureCursor*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT SortedCursor::BatchEnd(LONG* end, bool* byIdArray) {
  *end = std::min(fetchPosition_ + kBatchSize, count_);
  *byIdArray = false;
  // The same rule as the selection cursors: IN lists cut to the store's longest where clause, and
  // a fetch by IDs only when not even one ID fits into a clause. A joined table's store is that of
  // the table the join is finally based on, which the limit lookup follows.
  size_t budget =
      IdBatcher::ListBudget(selections::WSWhereLength(table_.get()), L"", oidFieldName_);
  if (budget == 0) {
    *byIdArray = true;
    return S_OK;
  }
  size_t used = 0;
  for (LONG position = fetchPosition_; position < *end; ++position) {
    LONG id = -1;
    HRESULT hr = sort_->get_IDByIndex(position, &id);
    if (FAILED(hr)) return hr;
    size_t more = std::to_wstring(id).size() + (position > fetchPosition_ ? 1 : 0);
    if (used + more > budget) {
      if (position == fetchPosition_) return E_FAIL;
      *end = position;
      break;
    }
    used += more;
  }
  return S_OK;
}

HRESULT SortedCursor::OpenBatch(LONG first, LONG last, bool byIdArray, ICursor** cursor) {
  std::vector<LONG> ids;
  for (LONG position = first; position < last; ++position) {
    LONG id = -1;
    HRESULT hr = sort_->get_IDByIndex(position, &id);
    if (FAILED(hr)) return hr;
    ids.push_back(id);
  }
  if (byIdArray && !ids.empty()) {
    VARIANT array;
    HRESULT hr = selections::IdArrayVariant(ids, &array);
    if (FAILED(hr)) return hr;
    hr = table_->GetRows(array, VARIANT_FALSE, cursor);
    VariantClear(&array);
    return hr;
  }
  // The sort's filter keeps every part but its where clause, which becomes the ID list.
  ComPtr<IQueryFilter> filter;
  ComPtr<IQueryFilter> held;
  sort_->get_QueryFilter(held.put());
  if (held) {
    ComPtr<IClone> clone = Query<IClone>(held.get());
    ComPtr<IClone> copy;
    if (clone && SUCCEEDED(clone->Clone(copy.put()))) filter = Query<IQueryFilter>(copy.get());
  } else {
    ZyqCreateInstance(CLSID_QueryFilter, nullptr, CLSCTX_INPROC_SERVER, IID_IQueryFilter,
                      filter.put_void());
  }
  if (!filter) return E_FAIL;
  std::wstring where = oidFieldName_;
  if (ids.empty()) {
    where += L" = -1";
  } else {
    where += L" in (";
    for (size_t i = 0; i < ids.size(); ++i) {
      if (i > 0) where += L",";
      where += std::to_wstring(ids[i]);
    }
    where += L")";
  }
  filter->put_WhereClause(BString(where.c_str()));
  return table_->Search(filter.get(), VARIANT_FALSE, cursor);
}

HRESULT SortedCursor::LoadCache() {
  if (!table_) return E_FAIL;
  LONG loaded = 0;
  for (;;) {
    LONG end = 0;
    bool byIdArray = false;
    HRESULT hr = BatchEnd(&end, &byIdArray);
    if (FAILED(hr)) return hr;
    if (fetchPosition_ >= end && fields_) return loaded == 0 ? S_FALSE : S_OK;
    ComPtr<ICursor> batch;
    LONG first = fetchPosition_;
    fetchPosition_ = end;
    hr = OpenBatch(first, end, byIdArray, batch.put());
    if (FAILED(hr)) return hr;
    if (!batch) return E_FAIL;
    if (!fields_) batch->get_Fields(fields_.put());
    ComPtr<IRow> row;
    while (batch->NextRow(row.put()) == S_OK && row) {
      LONG oid = -1;
      if (FAILED(row->get_OID(&oid))) continue;
      cache_[oid] = row;
      ++loaded;
    }
    if (loaded > kEnoughRows) return S_OK;
    // An empty batch serves only to learn the fields.
    if (first == end) return loaded == 0 ? S_FALSE : S_OK;
  }
}

HRESULT SortedCursor::NextRow(IRow** row) {
  if (!row) return E_POINTER;
  *row = nullptr;
  return Guarded([&] {
    while (readPosition_ < count_) {
      if (cache_.empty()) {
        HRESULT hr = LoadCache();
        if (FAILED(hr)) return hr;
        if (hr == S_FALSE) {
          readPosition_ = count_;
          return S_FALSE;
        }
      }
      LONG id = -1;
      HRESULT hr = sort_->get_IDByIndex(readPosition_, &id);
      if (FAILED(hr)) return hr;
      ++readPosition_;
      auto cached = cache_.find(id);
      if (cached == cache_.end()) continue;  // deleted since the sort
      *row = cached->second.get();
      (*row)->AddRef();
      cache_.erase(cached);
      return S_OK;
    }
    return S_FALSE;
  });
}

HRESULT SortedCursor::get_Fields(IFields** fields) {
  if (!fields) return E_POINTER;
  *fields = nullptr;
  return Guarded([&] {
    if (!fields_) {
      HRESULT hr = LoadCache();
      if (FAILED(hr)) return hr;
    }
    return fields_.CopyTo(fields);
  });
}

HRESULT SortedCursor::FindField(BSTR name, LONG* index) {
  if (!index) return E_POINTER;
  *index = -1;
  ComPtr<IFields> fields;
  HRESULT hr = get_Fields(fields.put());
  if (FAILED(hr)) return hr;
  if (!fields) return E_FAIL;
  return fields->FindField(name, index);
}

HRESULT SortedCursor::UpdateRow(IRow*) { return E_FAIL; }
HRESULT SortedCursor::DeleteRow() { return E_FAIL; }
HRESULT SortedCursor::InsertRow(IRowBuffer*, VARIANT*) { return E_FAIL; }
HRESULT SortedCursor::Flush() { return S_FALSE; }

HRESULT SortedCursor::NextFeature(IFeature** feature) {
  if (!feature) return E_POINTER;
  *feature = nullptr;
  ComPtr<IRow> row;
  HRESULT hr = NextRow(row.put());
  if (FAILED(hr) || !row) return hr;
  return row->QueryInterface(IID_IFeature, reinterpret_cast<void**>(feature));
}

HRESULT SortedCursor::UpdateFeature(IFeature*) { return E_FAIL; }
HRESULT SortedCursor::DeleteFeature() { return E_FAIL; }
HRESULT SortedCursor::InsertFeature(IFeatureBuffer*, VARIANT*) { return E_FAIL; }

}  // namespace recordkit
