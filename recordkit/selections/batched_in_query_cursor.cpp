#include "selections/batched_in_query_cursor.h"

#include <interfaces/geodatabase/query_filters.h>
#include <interfaces/system/clone.h>
#include <platform/bstring.h>
#include <platform/guarded.h>
#include <recordkitlib/sql_in_list.h>
#include <zyqcore/create_instance.h>

#include <new>
#include <unordered_set>

#include "idsets/fid_set.h"
#include "selections/empty_cursor.h"

namespace recordkit {

BatchedInQueryCursorImpl::BatchedInQueryCursorImpl(IUnknown* outer) : framework::Unknown(outer) {
  if (FIDSet* set = new (std::nothrow) FIDSet(nullptr)) framework::HandOutNew(set, returned_.put());
}

HRESULT BatchedInQueryCursorImpl::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_ICursor) return AnswerInterface(static_cast<ICursor*>(this), object);
  if (riid == IID_IBatchedInQueryCursorImpl)
    return AnswerInterface(static_cast<IBatchedInQueryCursorImpl*>(this), object);
  if (riid == IID_IFeatureCursor && isFeatureClass_)
    return AnswerInterface(static_cast<IFeatureCursor*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT BatchedInQueryCursorImpl::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_BatchedInQueryCursorImpl;
  return S_OK;
}

HRESULT BatchedInQueryCursorImpl::Initialize(ITable* table, IStringArray* values, BSTR key,
                                             VARIANT_BOOL recycling, BSTR subFields) {
  if (!table || !values) return E_POINTER;
  if (!returned_) return E_OUTOFMEMORY;
  return Guarded([&] {
    std::wstring keyText = key ? std::wstring(key, SysStringLen(key)) : std::wstring();
    // A column name, possibly qualified by owner and table.
    if (!recordkitlib::sql_in_list::IsPlainName(keyText, true)) return E_INVALIDARG;
    LONG count = 0;
    HRESULT hr = values->get_Count(&count);
    if (FAILED(hr)) return hr;
    std::vector<std::wstring> kept;
    std::unordered_set<std::wstring> seen;
    for (LONG i = 0; i < count; ++i) {
      BString value;
      if (FAILED(hr = values->get_Element(i, &value))) return hr;
      if (!value.get() || SysStringLen(value.get()) == 0) continue;
      std::wstring text(value.get(), SysStringLen(value.get()));
      if (!recordkitlib::sql_in_list::IsLiteral(text)) return E_INVALIDARG;
      if (seen.insert(text).second) kept.push_back(text);
    }
    ComPtr<IFeatureClass> featureClass;
    isFeatureClass_ =
        SUCCEEDED(table->QueryInterface(IID_IFeatureClass, featureClass.put_void())) &&
        featureClass;
    table_ = ComPtr<ITable>(table);
    key_ = keyText;
    subFields_ = subFields ? std::wstring(subFields, SysStringLen(subFields)) : std::wstring();
    recycling_ = recycling;
    values_ = std::move(kept);
    position_ = 0;
    RunBatchQuery();
    if (!batch_) return E_FAIL;
    ComPtr<IFields> fields;
    ComPtr<IClone> source, copy;
    if (FAILED(hr = batch_->get_Fields(fields.put())) || !fields ||
        FAILED(fields->QueryInterface(IID_IClone, source.put_void())) || !source ||
        FAILED(source->Clone(copy.put())) || !copy ||
        FAILED(copy->QueryInterface(IID_IFields, fields_.put_void()))) {
      return FAILED(hr) ? hr : E_FAIL;
    }
    initialised_ = true;
    return S_OK;
  });
}

HRESULT BatchedInQueryCursorImpl::RunBatchQuery() {
  batch_.reset();
  if (position_ < values_.size()) {
    size_t take = std::min(kValuesPerQuery, values_.size() - position_);
    std::wstring clause = recordkitlib::sql_in_list::ValueClause(key_, values_, position_, take);
    position_ += take;
    ComPtr<IQueryFilter> filter;
    HRESULT hr = ZyqCreateInstance(CLSID_QueryFilter, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IQueryFilter, filter.put_void());
    if (FAILED(hr) || !filter) return FAILED(hr) ? hr : E_FAIL;
    if (FAILED(hr = filter->put_WhereClause(BString(clause.c_str()))) ||
        FAILED(hr = filter->put_SubFields(BString(subFields_.c_str())))) {
      return hr;
    }
    return table_->Search(filter.get(), recycling_, batch_.put());
  }
  auto* empty = new (std::nothrow) EmptyCursorImpl(nullptr);
  if (!empty) return E_OUTOFMEMORY;
  ComPtr<IEmptyCursorImpl> setup;
  HRESULT hr = framework::HandOutNew(empty, setup.put());
  if (FAILED(hr)) return hr;
  if (FAILED(hr = setup->Initialize(table_.get(), BString(subFields_.c_str())))) return hr;
  if (FAILED(hr = setup->QueryInterface(IID_ICursor, batch_.put_void()))) return hr;
  return S_FALSE;
}

HRESULT BatchedInQueryCursorImpl::NextSearchedRow(IRow** row) {
  *row = nullptr;
  if (!batch_) return E_FAIL;
  while (true) {
    HRESULT hr = batch_->NextRow(row);
    if (hr != S_FALSE) return hr;
    if ((hr = RunBatchQuery()) != S_OK) return hr;
  }
}

HRESULT BatchedInQueryCursorImpl::NextRow(IRow** row) {
  if (!row) return E_POINTER;
  *row = nullptr;
  if (!initialised_) return E_FAIL;
  while (true) {
    ComPtr<IRow> next;
    HRESULT hr = NextSearchedRow(next.put());
    // A batch that fails is reported as the failure it is, not as the end of the rows.
    if (hr != S_OK) return FAILED(hr) ? hr : S_FALSE;
    if (!next) return E_FAIL;
    LONG oid = -1;
    if (FAILED(hr = next->get_OID(&oid))) return hr;
    VARIANT_BOOL seen = VARIANT_FALSE;
    if (FAILED(hr = returned_->Find(oid, &seen))) return hr;
    if (seen == VARIANT_TRUE) continue;
    returned_->Add(oid);
    *row = next.detach();
    return S_OK;
  }
}

HRESULT BatchedInQueryCursorImpl::NextFeature(IFeature** feature) {
  if (!feature) return E_POINTER;
  *feature = nullptr;
  if (!isFeatureClass_) return E_FAIL;
  ComPtr<IRow> row;
  HRESULT hr = NextRow(row.put());
  if (hr != S_OK) return hr;
  return SUCCEEDED(row->QueryInterface(IID_IFeature, reinterpret_cast<void**>(feature))) ? S_OK
                                                                                         : S_FALSE;
}

HRESULT BatchedInQueryCursorImpl::get_Fields(IFields** fields) {
  if (!fields) return E_POINTER;
  *fields = nullptr;
  if (!initialised_ || !fields_) return E_FAIL;
  return fields_.CopyTo(fields);
}

HRESULT BatchedInQueryCursorImpl::FindField(BSTR name, LONG* index) {
  if (!index) return E_POINTER;
  *index = -1;
  if (!initialised_ || !fields_) return E_FAIL;
  return fields_->FindField(name, index);
}

HRESULT BatchedInQueryCursorImpl::UpdateRow(IRow*) { return E_FAIL; }
HRESULT BatchedInQueryCursorImpl::DeleteRow() { return E_FAIL; }
HRESULT BatchedInQueryCursorImpl::InsertRow(IRowBuffer*, VARIANT*) { return E_FAIL; }
HRESULT BatchedInQueryCursorImpl::UpdateFeature(IFeature*) { return E_FAIL; }
HRESULT BatchedInQueryCursorImpl::DeleteFeature() { return E_FAIL; }
HRESULT BatchedInQueryCursorImpl::InsertFeature(IFeatureBuffer*, VARIANT*) { return E_FAIL; }
HRESULT BatchedInQueryCursorImpl::Flush() { return S_FALSE; }

}  // namespace recordkit
