// IndexManager: row maintenance (every index object told of one row's insert, update or delete,
// with the undo of the earlier objects when one fails), building an index from the table's rows
// and the rebuild of an index whose file is missing.
#include <ids/geodatabase/fields.h>
#include <ids/geodatabase/indexes.h>
#include <ids/geometry/geometry.h>
#include <interfaces/geodatabase/geometry_def.h>
#include <platform/bstring.h>
#include <platform/guarded.h>
#include <zyqcore/create_instance.h>

#include "indexes/index_manager.h"
#include "storage/scan_context.h"
#include "storage/standard_datafile.h"

namespace folderstore {

namespace {

// A copy of a value array, put back by Restore (the slots' current values cleared first).
class SavedValues {
 public:
  explicit SavedValues(const std::vector<tagFieldValue>& values) : copy_(values.size()) {
    for (size_t i = 0; i < values.size(); ++i) VariantCopy(&copy_[i].value, &values[i].value);
  }
  ~SavedValues() {
    for (tagFieldValue& slot : copy_) VariantClear(&slot.value);
  }
  SavedValues(const SavedValues&) = delete;
  SavedValues& operator=(const SavedValues&) = delete;
  void Restore(std::vector<tagFieldValue>& values) {
    for (size_t i = 0; i < values.size() && i < copy_.size(); ++i) {
      VariantClear(&values[i].value);
      values[i].value = copy_[i].value;
      copy_[i].value.vt = VT_EMPTY;
    }
  }

 private:
  std::vector<tagFieldValue> copy_;
};

}  // namespace

HRESULT IndexManager::Insert(LONG objectId) {
  for (size_t i = 0; i < infos_.size(); ++i) {
    IndexInfo* info = infos_[i].info.get();
    HRESULT hr = info->Insert(objectId, newValues_.data());
    if (hr == kIndexNeedsRebuild) {
      // The rebuild reads the row just written, so the rebuilt index holds it already.
      if (FAILED(hr = RebuildMissingIndex(info))) return hr;
      continue;
    }
    if (FAILED(hr)) {
      for (size_t j = i; j-- > 0;) infos_[j].info->Delete(objectId, newValues_.data());
      return hr;
    }
  }
  return S_OK;
}

HRESULT IndexManager::Update(LONG objectId) {
  if (loadOnlyMode_) {
    // Only a row that had no indexed values may change while loading: it is then an insert.
    for (LONG i = 0; i < fieldCount_; ++i) {
      if (i == oidFieldIndex_) continue;
      const VARIANT& old = oldValues_[i].value;
      if (old.vt == VT_EMPTY || old.vt == VT_NULL) continue;
      if (i != shapeFieldIndex_) return E_UNEXPECTED;
      ComPtr<IGeometry> geometry =
          old.vt == VT_UNKNOWN && old.punkVal ? QueryAs<IGeometry>(old.punkVal) : nullptr;
      VARIANT_BOOL empty = VARIANT_TRUE;
      if (geometry && SUCCEEDED(geometry->get_IsEmpty(&empty)) && empty == VARIANT_FALSE)
        return E_UNEXPECTED;
    }
    return Insert(objectId);
  }
  for (size_t i = 0; i < infos_.size(); ++i) {
    HRESULT hr = infos_[i].info->Update(objectId, oldValues_.data(), newValues_.data());
    if (hr == kIndexNeedsRebuild || SUCCEEDED(hr)) continue;
    for (size_t j = i; j-- > 0;)
      infos_[j].info->Update(objectId, newValues_.data(), oldValues_.data());
    return hr;
  }
  return S_OK;
}

HRESULT IndexManager::Delete(LONG objectId) {
  if (loadOnlyMode_) return E_UNEXPECTED;
  bool failed = false;
  for (size_t i = 0; i < infos_.size(); ++i) {
    IndexInfo* info = infos_[i].info.get();
    HRESULT hr = info->Delete(objectId, oldValues_.data());
    if (hr == kIndexNeedsRebuild) {
      if (FAILED(hr = RebuildMissingIndex(info))) return hr;
    } else if (FAILED(hr)) {
      failed = true;
    }
  }
  return failed ? E_FAIL : S_OK;
}

HRESULT IndexManager::RebuildMissingIndex(IndexInfo* info) {
  if (!info) return E_POINTER;
  return Guarded([&]() -> HRESULT {
    ComPtr<IFields> fields = TableFields();
    if (!fields) return E_FAIL;
    ComPtr<IFieldsEdit> own;
    HRESULT hr = ZyqCreateInstance(CLSID_Fields, nullptr, CLSCTX_INPROC_SERVER,
                                   IidOf<IFieldsEdit>(), own.put_void());
    if (FAILED(hr)) return hr;
    for (LONG position : info->GetFieldIndexes()) {
      ComPtr<IField> field;
      if (FAILED(hr = fields->get_Field(position, field.put()))) return hr;
      if (FAILED(hr = own->AddField(field.get()))) return hr;
    }
    ComPtr<IIndexEdit> index;
    hr = ZyqCreateInstance(CLSID_Index, nullptr, CLSCTX_INPROC_SERVER, IidOf<IIndexEdit>(),
                           index.put_void());
    if (FAILED(hr)) return hr;
    if (FAILED(hr = index->putref_Fields(QueryAs<IFields>(own.get()).get()))) return hr;
    return BuildIndex(index.get());
  });
}

HRESULT IndexManager::CreateIndexQueryFilter(IIndex* index, std::vector<LONG>& fieldMap) {
  return Guarded([&]() -> HRESULT {
    fieldMap.assign(static_cast<size_t>(fieldCount_), -1);
    auto take = [&](const String& stored) {
      String function, field;
      ParseFunctionalIndex(stored, function, field);
      field.MakeLower();
      LONG position = -1;
      // A field the table does not have is left out of the map.
      if (fieldHash_->Lookup(field, &position) && position != shapeFieldIndex_)
        fieldMap[position] = position;
    };
    if (index) {
      ComPtr<IFields> fields;
      LONG count = 0;
      HRESULT hr = index->get_Fields(fields.put());
      if (FAILED(hr) || !fields) return FAILED(hr) ? hr : E_FAIL;
      fields->get_FieldCount(&count);
      for (LONG i = 0; i < count; ++i) {
        ComPtr<IField> field;
        BString name;
        if (SUCCEEDED(fields->get_Field(i, field.put())) && field &&
            SUCCEEDED(field->get_Name(&name)))
          take(String(name.get()));
      }
    } else {
      for (const auto* entry = fieldHash_->First(); entry; entry = fieldHash_->Next(entry)) {
        if (fieldIndexCounts_[entry->value] > 0) take(entry->key);
      }
    }
    return S_OK;
  });
}

HRESULT IndexManager::ForEachTableRow(const std::vector<LONG>& fieldMap, IEnvelope* envelope,
                                      const std::function<HRESULT(LONG objectId)>& visit) {
  if (!table_) return E_UNEXPECTED;
  // A table without rows has nothing to read: no scan is set up.
  if (table_->GetRowCount() == 0) return S_OK;
  std::vector<LONG> map(fieldMap);
  ScanContext context(0);
  HRESULT hr = table_->ExecuteScan(context, map.data());
  if (FAILED(hr)) return hr;
  while (table_->ReadNextRow(context, newValues_.data(), map.data()) == S_OK) {
    if (envelope) {
      envelope->SetEmpty();
      table_->GetFeatureExtent(context, envelope);
    }
    if (FAILED(hr = visit(context.currentObjectId))) return hr;
  }
  return S_OK;
}

HRESULT IndexManager::BuildIndex(IIndex* index) {
  if (!index) return E_POINTER;
  return Guarded([&]() -> HRESULT {
    ComPtr<IFields> fields;
    LONG count = 0;
    HRESULT hr = FieldsOf(index, fields, count);
    if (FAILED(hr)) return hr;
    std::vector<IndexInfo*> collected;
    bool spatial = false;
    for (LONG i = 0; i < count; ++i) {
      ComPtr<IField> field;
      BString name;
      if (FAILED(fields->get_Field(i, field.put())) || !field || FAILED(field->get_Name(&name)))
        continue;
      IndexInfo* info = FindInfo(name.get());
      if (!info) continue;
      collected.push_back(info);
      if (info->IsSpatial()) spatial = true;
      if (FAILED(hr = info->StartLoadOnlyMode(IndexInfo::StartEmpty))) return hr;
    }
    std::vector<LONG> fieldMap;
    if (FAILED(hr = CreateIndexQueryFilter(index, fieldMap))) return hr;
    // The rows are read into the new values; a build in the middle of a row change (the rebuild
    // of a missing index) gives the change its own values back afterwards, so that the objects
    // after the rebuilt one index the changed row and not the last row read.
    SavedValues saved(newValues_);
    ComPtr<IEnvelope> envelope;
    bool shapeSlot = spatial && shapeFieldIndex_ >= 0 && shapeFieldIndex_ < fieldCount_;
    if (shapeSlot) {
      VariantClear(&newValues_[shapeFieldIndex_].value);
      hr = ZyqCreateInstance(CLSID_Envelope, nullptr, CLSCTX_INPROC_SERVER, IidOf<IEnvelope>(),
                             envelope.put_void());
      if (FAILED(hr)) return hr;
      SetVariantUnknown(newValues_[shapeFieldIndex_].value, envelope.get());
    }
    HRESULT result = ForEachTableRow(fieldMap, envelope.get(), [&](LONG objectId) -> HRESULT {
      for (IndexInfo* info : collected) {
        HRESULT inserted = info->Insert(objectId, newValues_.data());
        if (FAILED(inserted)) return inserted;
      }
      return S_OK;
    });
    saved.Restore(newValues_);
    if (!loadOnlyMode_) {
      for (IndexInfo* info : collected) {
        HRESULT ended = info->EndLoadOnlyMode();
        if (FAILED(ended) && SUCCEEDED(result)) result = ended;
      }
    }
    return FAILED(result) ? result : S_OK;
  });
}

HRESULT IndexManager::BuildSpatialIndexIfNeeded() {
  if (!table_ || shapeFieldIndex_ < 0 || table_->GetRowCount() == 0) return S_OK;
  return Guarded([&]() -> HRESULT {
    ComPtr<IFields> fields = TableFields();
    ComPtr<IField> shape;
    ComPtr<IGeometryDef> definition;
    if (!fields || FAILED(fields->get_Field(shapeFieldIndex_, shape.put())) || !shape ||
        FAILED(shape->get_GeometryDef(definition.put())) || !definition || !indexes_)
      return S_OK;
    ComPtr<IEnumIndex> covering;
    ComPtr<IIndex> first;
    if (FAILED(
            indexes_->FindIndexesByFieldName(BString(shapeFieldName_.c_str()), covering.put())) ||
        !covering || covering->Next(first.put()) != S_OK || !first)
      return S_OK;
    double size = -1;
    if (SUCCEEDED(definition->get_GridSize(0, &size)) && size == 0) return BuildIndex(first.get());
    return S_OK;
  });
}

}  // namespace folderstore
