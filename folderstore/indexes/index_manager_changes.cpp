// IndexManager: adding and deleting an index, dropping the indexes of a deleted field, rebuilding
// every index from the table's rows (with the upgrade of older kinds) and load-only mode.
#include <algorithm>
#include <cstdio>
#include <cwchar>

#include <ids/geodatabase/fields.h>
#include <platform/bstring.h>
#include <platform/guarded.h>
#include <zyqcore/create_instance.h>

#include "indexes/index_manager.h"
#include "storage/standard_datafile.h"

namespace folderstore {

namespace {

// A name ending in "_" and a positive number gets that number plus one; any other name gets "_1".
String IncrementSuffixedCounter(const String& name) {
  int underscore = name.ReverseFind(L'_');
  if (underscore >= 0 && underscore + 1 < name.GetLength()) {
    String digits = name.Mid(underscore + 1);
    bool numeric = true;
    for (int i = 0; i < digits.GetLength() && numeric; ++i)
      numeric = digits.GetAt(i) >= L'0' && digits.GetAt(i) <= L'9';
    long long value =
        numeric && digits.GetLength() <= 9 ? std::wcstoll(digits.c_str(), nullptr, 10) : 0;
    if (value > 0) {
      String next;
      next.Format(L"%s%lld", name.Left(underscore + 1).c_str(), value + 1);
      return next;
    }
  }
  return name + L"_1";
}

String FieldName(IField* field) {
  BString name;
  if (!field || FAILED(field->get_Name(&name)) || !name.get()) return String(L"");
  return String(name.get());
}

}  // namespace

LONG IndexManager::FindDefinition(IIndex* index) const {
  if (!indexes_ || !index) return -1;
  LONG count = 0;
  indexes_->get_IndexCount(&count);
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IIndex> other;
    if (SUCCEEDED(indexes_->get_Index(i, other.put())) && other.get() == index) return i;
  }
  BString name;
  LONG position = -1;
  if (SUCCEEDED(index->get_Name(&name)) && name.get()) indexes_->FindIndex(name, &position);
  return position;
}

HRESULT IndexManager::AddIndex(IIndex* index) {
  if (!index) return E_POINTER;
  if (!indexes_) return E_UNEXPECTED;
  return Guarded([&]() -> HRESULT {
    ComPtr<IFields> fields;
    LONG count = 0;
    HRESULT hr = FieldsOf(index, fields, count);
    if (FAILED(hr)) return hr;
    ComPtr<IFields> tableFields = TableFields();
    if (!tableFields) return E_FAIL;
    if (count == 1) {
      // A second one-field index on the object-ID, shape or global ID field adds nothing.
      ComPtr<IField> only;
      LONG position = -1;
      if (SUCCEEDED(fields->get_Field(0, only.put())) && only &&
          SUCCEEDED(tableFields->FindField(BString(FieldName(only.get()).c_str()), &position)) &&
          UseCount(position) > 0) {
        ComPtr<IField> tableField;
        ovixFieldType type = ovixFieldTypeString;
        if (SUCCEEDED(tableFields->get_Field(position, tableField.put())) && tableField &&
            SUCCEEDED(tableField->get_Type(&type)) &&
            (type == ovixFieldTypeOID || type == ovixFieldTypeGeometry ||
             type == ovixFieldTypeGlobalID))
          return S_OK;
      }
    }
    ComPtr<IIndexEdit> editable = QueryAs<IIndexEdit>(index);
    BString name;
    index->get_Name(&name);
    String unique(name.get() ? name.get() : L"");
    String original = unique;
    for (LONG found = 0;;) {
      found = -1;
      indexes_->FindIndex(BString(unique.c_str()), &found);
      if (found == -1) break;
      unique = IncrementSuffixedCounter(unique);
    }
    if (!(unique == original) && editable) editable->put_Name(BString(unique.c_str()));
    if (!IsSpatialIndex(index) && editable) {
      ComPtr<IFieldsEdit> resolved;
      if (FAILED(hr = ZyqCreateInstance(CLSID_Fields, nullptr, CLSCTX_INPROC_SERVER,
                                        IidOf<IFieldsEdit>(), resolved.put_void())))
        return hr;
      for (LONG i = 0; i < count; ++i) {
        ComPtr<IField> own, tableField;
        LONG position = -1;
        if (FAILED(fields->get_Field(i, own.put()))) return E_FAIL;
        if (own &&
            SUCCEEDED(tableFields->FindField(BString(FieldName(own.get()).c_str()), &position)) &&
            position >= 0 && SUCCEEDED(tableFields->get_Field(position, tableField.put())))
          own = tableField;
        if (FAILED(hr = resolved->AddField(own.get()))) return hr;
      }
      editable->putref_Fields(QueryAs<IFields>(resolved.get()).get());
    }
    LONG kind = GetIndexType(workspace_, index);
    hr = SetupIndex(kind, index);
    if (SUCCEEDED(hr)) hr = BuildIndex(index);
    if (SUCCEEDED(hr)) hr = indexes_->AddIndex(index);
    if (SUCCEEDED(hr)) {
      WriteIndexes(false);
      return S_OK;
    }
    DeleteIndex(index);
    return hr;
  });
}

HRESULT IndexManager::DeleteIndex(IIndex* index) {
  if (!index) return E_POINTER;
  if (!indexes_) return E_UNEXPECTED;
  return Guarded([&]() -> HRESULT {
    // The collection's own definition object, which the index objects were made for; a
    // definition that never reached the collection (an add being undone) stands for itself.
    ComPtr<IIndex> definition(index);
    LONG at = FindDefinition(index);
    if (at >= 0) indexes_->get_Index(at, definition.put());
    std::vector<IndexInfo*> own = InfosOf(definition.get());
    if (own.empty() && definition.get() != index) own = InfosOf(index);
    // The definition's own objects delete their files first: a failure leaves everything as it
    // was. An object that shares a key with another index's leaves the lookup only when it is the
    // one registered there.
    for (IndexInfo* info : own) {
      HRESULT hr = info->DeleteIndex();
      if (FAILED(hr)) return hr;
    }
    // The use counts went up only for a definition that was set up.
    ComPtr<IFields> fields;
    LONG count = 0;
    if (!own.empty() && SUCCEEDED(definition->get_Fields(fields.put())) && fields)
      fields->get_FieldCount(&count);
    for (LONG i = 0; i < count; ++i) {
      ComPtr<IField> field;
      if (FAILED(fields->get_Field(i, field.put())) || !field) continue;
      String function, plain;
      ParseFunctionalIndex(FieldName(field.get()), function, plain);
      plain.MakeLower();
      LONG position = -1;
      if (fieldHash_->Lookup(plain, &position) && fieldIndexCounts_[position] > 0)
        --fieldIndexCounts_[position];
    }
    for (IndexInfo* info : own) RemoveInfo(info);
    indexes_->DeleteIndex(definition.get());
    WriteIndexes(false);
    return S_OK;
  });
}

HRESULT IndexManager::FieldDeleted(const wchar_t* fieldName) {
  Guarded([&]() -> HRESULT {
    if (indexes_) {
      ComPtr<IEnumIndex> covering;
      std::vector<ComPtr<IIndex>> doomed;
      if (SUCCEEDED(indexes_->FindIndexesByFieldName(BString(fieldName), covering.put())) &&
          covering) {
        for (;;) {
          ComPtr<IIndex> index;
          if (covering->Next(index.put()) != S_OK || !index) break;
          doomed.push_back(index);
        }
      }
      for (const ComPtr<IIndex>& index : doomed) DeleteIndex(index.get());
    }
    return S_OK;
  });
  // The field maps and the definitions anew, as after an added field.
  return FieldAdded(nullptr);
}

HRESULT IndexManager::RebuildIndexes() {
  if (loadOnlyMode_) return S_OK;
  if (!indexes_) return E_UNEXPECTED;
  return Guarded([&]() -> HRESULT {
    if (IndexesNeedUpgrade()) {
      for (InfoSlot& slot : infos_) slot.info->DeleteIndex();
      FreeIndexInfo();
      std::fill(fieldIndexCounts_.begin(), fieldIndexCounts_.end(), 0);
      bool haveOid = false, haveSpatial = false, failed = false;
      LONG count = 0;
      indexes_->get_IndexCount(&count);
      for (LONG i = 0; i < count;) {
        ComPtr<IIndex> index;
        if (FAILED(indexes_->get_Index(i, index.put())) || !index) break;
        LONG kind = GetIndexType(workspace_, index.get());
        bool spatial = kind == GridIndexVersion1 || kind == GridIndexVersion2;
        if ((kind == ObjectIdIndex && haveOid) || (spatial && haveSpatial)) {
          indexes_->DeleteIndex(index.get());
          --count;
          continue;
        }
        haveOid = haveOid || kind == ObjectIdIndex;
        haveSpatial = haveSpatial || spatial;
        if (FAILED(SetupIndex(kind, index.get()))) {
          failed = true;
          break;
        }
        ++i;
      }
      if (failed) {
        std::fill(fieldIndexCounts_.begin(), fieldIndexCounts_.end(), 0);
        ReadIndexes();
      }
    }
    bool spatial = false;
    for (InfoSlot& slot : infos_) {
      HRESULT hr = slot.info->StartLoadOnlyMode(IndexInfo::StartEmpty);
      if (FAILED(hr)) return hr;
      spatial = spatial || slot.info->IsSpatial();
    }
    WriteIndexes(false);
    std::vector<LONG> fieldMap;
    HRESULT hr = CreateIndexQueryFilter(nullptr, fieldMap);
    if (FAILED(hr)) return hr;
    ComPtr<IEnvelope> envelope;
    const bool shapeSlot = spatial && shapeFieldIndex_ >= 0 && shapeFieldIndex_ < fieldCount_;
    if (shapeSlot) {
      VariantClear(&newValues_[shapeFieldIndex_].value);
      if (FAILED(hr = ZyqCreateInstance(CLSID_Envelope, nullptr, CLSCTX_INPROC_SERVER,
                                        IidOf<IEnvelope>(), envelope.put_void())))
        return hr;
      SetVariantUnknown(newValues_[shapeFieldIndex_].value, envelope.get());
    }
    HRESULT result = ForEachTableRow(fieldMap, envelope.get(), [&](LONG objectId) -> HRESULT {
      for (InfoSlot& slot : infos_) {
        HRESULT inserted = slot.info->Insert(objectId, newValues_.data());
        if (FAILED(inserted)) return inserted;
      }
      return S_OK;
    });
    if (FAILED(result)) return result;  // the objects stay in their rebuild state
    if (shapeSlot) VariantClear(&newValues_[shapeFieldIndex_].value);
    ClearIndexedValues();
    for (InfoSlot& slot : infos_) {
      HRESULT ended = slot.info->EndLoadOnlyMode();
      if (FAILED(ended) && SUCCEEDED(result)) result = ended;
    }
    return result;
  });
}

HRESULT IndexManager::SetLoadOnlyMode(bool mode) {
  loadOnlyMode_ = mode;
  return Guarded([&]() -> HRESULT {
    if (mode) {
      for (InfoSlot& slot : infos_) {
        HRESULT hr = slot.info->StartLoadOnlyMode(IndexInfo::KeepEntries);
        if (FAILED(hr)) return hr;
      }
      return S_OK;
    }
    bool rebuildSpatial = false;
    for (InfoSlot& slot : infos_) {
      if (slot.info->EndLoadOnlyMode() == kGridTooManyCells) {
        slot.info->SetEmbryonic();
        rebuildSpatial = true;
      }
    }
    if (rebuildSpatial && indexes_) {
      ComPtr<IEnumIndex> covering;
      ComPtr<IIndex> first;
      if (SUCCEEDED(
              indexes_->FindIndexesByFieldName(BString(shapeFieldName_.c_str()), covering.put())) &&
          covering && covering->Next(first.put()) == S_OK && first)
        BuildIndex(first.get());
    }
    WriteIndexes(false);
    return S_OK;
  });
}

}  // namespace folderstore
