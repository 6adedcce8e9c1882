// IndexManager: the candidate rows of a where clause, an envelope and an XML query, and the
// intersection of row-ID sets.
#include <ids/geodatabase/fields.h>
#include <ids/geodatabase/indexes.h>
#include <platform/bstring.h>
#include <platform/guarded.h>
#include <zyqcore/create_instance.h>

#include "indexes/index_manager.h"
#include "indexes/xml_index_proxy.h"
#include "storage/standard_datafile.h"

namespace folderstore {

void Intersect(ComPtr<IFIDSet>& set, IFIDSet* other) {
  if (!set) {
    set = ComPtr<IFIDSet>(other);
    return;
  }
  ComPtr<IFIDSetOperator> algebra = QueryAs<IFIDSetOperator>(set.get());
  ComPtr<IFIDSet> both;
  if (algebra && SUCCEEDED(algebra->Intersect(other, both.put())) && both) set = both;
}

HRESULT IndexManager::SearchAttributeIndex(recordkitlib::SqlNodeWhere* where, IFIDSet** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  return Guarded([&]() -> HRESULT {
    ComPtr<IFIDSet> running;
    // The rebuild of a missing index may replace objects of the list; walk it by position.
    for (size_t i = 0; i < infos_.size(); ++i) {
      IndexInfo* info = infos_[i].info.get();
      ComPtr<IFIDSet> found;
      HRESULT hr = info->Search(where, found.put());
      if (hr == kIndexNeedsRebuild) {
        if (FAILED(hr = RebuildMissingIndex(info))) return hr;
        hr = info->Search(where, found.put());
      }
      if (SUCCEEDED(hr) && found) Intersect(running, found.get());
    }
    *result = running.detach();
    return S_OK;
  });
}

HRESULT IndexManager::SearchSpatialIndex(IEnvelope* envelope, IFIDSet** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  return Guarded([&]() -> HRESULT {
    String key = shapeFieldName_;
    key.MakeLower();
    IndexInfo* info = shapeFieldIndex_ >= 0 ? LookupInfo(key) : nullptr;
    if (!info) return E_FAIL;
    ComPtr<IFIDSet> found;
    HRESULT hr = info->Search(envelope, found.put());
    if (hr == kIndexNeedsRebuild && indexes_) {
      LONG count = 0;
      indexes_->get_IndexCount(&count);
      for (LONG i = 0; i < count; ++i) {
        ComPtr<IIndex> definition;
        if (SUCCEEDED(indexes_->get_Index(i, definition.put())) &&
            IsSpatialIndex(definition.get())) {
          BuildIndex(definition.get());
          break;
        }
      }
      hr = info->Search(envelope, found.put());
    }
    if (FAILED(hr)) return hr;
    *result = found.detach();
    return hr;
  });
}

HRESULT IndexManager::SearchXMLIndex(const wchar_t* fieldName, XPathQuery* query,
                                     IFIDSet** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  return Guarded([&]() -> HRESULT {
    IndexInfo* info = FindInfo(fieldName);
    if (!info) {
      // A search-only adapter over the field's XML index, kept for later searches of the field;
      // row changes do not reach it and the definitions file does not record it.
      ComPtr<IFields> fields = TableFields();
      if (!fields) return E_FAIL;
      LONG position = -1;
      HRESULT hr = fields->FindField(BString(fieldName), &position);
      if (FAILED(hr) || position < 0) return E_FAIL;
      ComPtr<IField> field;
      if (FAILED(hr = fields->get_Field(position, field.put()))) return hr;
      ComPtr<IFieldsEdit> own;
      ComPtr<IIndexEdit> definition;
      if (FAILED(hr = ZyqCreateInstance(CLSID_Fields, nullptr, CLSCTX_INPROC_SERVER,
                                        IidOf<IFieldsEdit>(), own.put_void())) ||
          FAILED(hr = own->AddField(field.get())) ||
          FAILED(hr = ZyqCreateInstance(CLSID_Index, nullptr, CLSCTX_INPROC_SERVER,
                                        IidOf<IIndexEdit>(), definition.put_void())) ||
          FAILED(hr = definition->putref_Fields(QueryAs<IFields>(own.get()).get())) ||
          FAILED(hr = definition->put_Name(BString((String(L"XML_") + fieldName).c_str()))))
        return hr;
      ComPtr<IIndex> plain = QueryAs<IIndex>(definition.get());
      auto proxy = std::make_unique<XMLIndexProxy>(workspace_, tableName_, oidFieldName_, position,
                                                   plain.get());
      info = proxy.get();
      String key(fieldName);
      key.MakeLower();
      searchOnly_.push_back(std::move(proxy));
      infoHash_->Insert(key, info);
    }
    HRESULT hr = info->Search(query, result);
    // An XML index that does not exist answers nothing: every row is tested against the query.
    if (hr == E_NOTIMPL) return S_FALSE;
    return hr;
  });
}

}  // namespace folderstore
