// IndexManager: reading and writing the index definitions file (ReadIndexes, WriteIndexes,
// UpgradeIndexesFile) in its current and its older layout.
#include <algorithm>

#include <ids/geodatabase/fields.h>
#include <ids/geodatabase/indexes.h>
#include <interfaces/system/clone.h>
#include <platform/bstring.h>
#include <platform/guarded.h>
#include <zyqcore/create_instance.h>
#include <zyqcore/memory_stream.h>
#include <zyqcore/stream_io.h>

#include "indexes/index_definitions_file.h"
#include "indexes/index_manager.h"
#include "storage/standard_datafile.h"
#include "storage/workspace_seam.h"

namespace folderstore {

namespace {

// Catalog formats above this one store the current layout.
constexpr int32_t kOlderLayoutFormat = 2;

}  // namespace

HRESULT IndexManager::ReadIndexes() {
  // Every index object goes, so no field is covered any more.
  FreeIndexInfo();
  std::fill(fieldIndexCounts_.begin(), fieldIndexCounts_.end(), 0);
  return Guarded([&]() -> HRESULT {
    ComPtr<IStream> stream;
    if (!indexesPath_.Exists()) {
      MakeEmptyIndexes();
      return E_FAIL;
    }
    HRESULT hr = LoadDefinitionsFile(indexesPath_, stream.put());
    if (FAILED(hr)) {
      MakeEmptyIndexes();
      return hr;
    }
    int32_t format = 0;
    if (!workspace_ || FAILED(hr = workspace_->DatabaseVersion(&format))) {
      MakeEmptyIndexes();
      return workspace_ ? hr : E_UNEXPECTED;
    }
    return format > kOlderLayoutFormat ? ReadCurrentLayout(stream.get())
                                       : ReadOlderLayout(stream.get());
  });
}

HRESULT IndexManager::ReadCurrentLayout(IStream* stream) {
  HRESULT hr = MakeEmptyIndexes();
  if (FAILED(hr)) return hr;
  LONG count = 0;
  if (FAILED(ReadDefinitionCount(stream, count))) return E_FAIL;
  ComPtr<IFields> tableFields = TableFields();
  if (!tableFields) return E_FAIL;
  HRESULT result = S_OK;
  for (LONG i = 0; i < count; ++i) {
    IndexDefinitionRecord record;
    if (FAILED(hr = ReadDefinitionRecord(stream, record))) return hr;
    ComPtr<IFieldsEdit> fields;
    if (FAILED(hr = ZyqCreateInstance(CLSID_Fields, nullptr, CLSCTX_INPROC_SERVER,
                                      IidOf<IFieldsEdit>(), fields.put_void())))
      return hr;
    if (FAILED(hr = fields->put_FieldCount(static_cast<LONG>(record.fields.size())))) return hr;
    for (size_t f = 0; f < record.fields.size(); ++f) {
      String function, plain;
      ParseFunctionalIndex(record.fields[f], function, plain);
      LONG position = -1;
      ComPtr<IField> field;
      if (FAILED(tableFields->FindField(BString(plain.c_str()), &position)) || position < 0 ||
          FAILED(tableFields->get_Field(position, field.put())) || !field)
        continue;  // the slot stays empty and the set-up refuses the definition
      if (!function.IsEmpty()) {
        ComPtr<IClone> source = QueryAs<IClone>(field.get());
        ComPtr<IClone> copy;
        ComPtr<IFieldEdit> named;
        if (!source || FAILED(source->Clone(copy.put())) || !copy ||
            !(named = QueryAs<IFieldEdit>(copy.get())) ||
            FAILED(named->put_Name(BString(record.fields[f].c_str()))))
          continue;
        field = QueryAs<IField>(named.get());
      }
      fields->putref_Field(static_cast<LONG>(f), field.get());
    }
    ComPtr<IIndexEdit> index;
    if (FAILED(hr = ZyqCreateInstance(CLSID_Index, nullptr, CLSCTX_INPROC_SERVER,
                                      IidOf<IIndexEdit>(), index.put_void())))
      return hr;
    index->put_Name(BString(record.name.c_str()));
    index->put_IsUnique(record.unique ? VARIANT_TRUE : VARIANT_FALSE);
    index->putref_Fields(QueryAs<IFields>(fields.get()).get());
    ComPtr<IIndex> definition = QueryAs<IIndex>(index.get());
    if (FAILED(hr = indexes_->AddIndex(definition.get()))) return hr;
    result = SetupIndex(record.kind, definition.get());
    if (FAILED(result)) indexes_->DeleteIndex(definition.get());
  }
  return result;
}

HRESULT IndexManager::ReadOlderLayout(IStream* stream) {
  ComPtr<IIndexes> loaded;
  HRESULT hr = LoadObject(loaded.put(), IidOf<IIndexes>(), stream);
  ComPtr<IIndexesEdit> editable = loaded ? QueryAs<IIndexesEdit>(loaded.get()) : nullptr;
  if (FAILED(hr) || !editable) {
    MakeEmptyIndexes();
    return FAILED(hr) ? hr : E_FAIL;
  }
  indexes_ = editable;
  LONG count = 0;
  indexes_->get_IndexCount(&count);
  HRESULT result = S_OK;
  for (LONG i = 0; i < count;) {
    LONG kind = 0;
    if (FAILED(ReadDefinitionCount(stream, kind))) return E_FAIL;
    ComPtr<IIndex> definition;
    if (FAILED(hr = indexes_->get_Index(i, definition.put())) || !definition) return E_FAIL;
    result = SetupIndex(kind, definition.get());
    if (FAILED(result)) {
      // The definition after it moves into its place; the kinds in the file keep their order.
      indexes_->DeleteIndex(definition.get());
      --count;
      continue;
    }
    ++i;
  }
  return result;
}

LONG IndexManager::KindAt(size_t position) const {
  return position < infos_.size() ? infos_[position].info->GetType() : -1;
}

HRESULT IndexManager::WriteIndexes(bool current) {
  if (!indexes_) return E_UNEXPECTED;
  return Guarded([&]() -> HRESULT {
    LONG count = 0;
    HRESULT hr = indexes_->get_IndexCount(&count);
    if (FAILED(hr)) return hr;
    if (count == 0) {
      // The file's absence is the empty state.
      std::remove(indexesPath_.GetPathName().ToMultiByte().c_str());
      return S_OK;
    }
    int32_t format = 0;
    if (!workspace_) return E_UNEXPECTED;
    if (FAILED(hr = workspace_->DatabaseVersion(&format))) return hr;
    ComPtr<IStream> stream;
    if (FAILED(hr = CreateMemoryStream(stream.put()))) return hr;
    // The walk over the index objects: one per field, but one for a two-field index.
    size_t position = 0;
    std::vector<IndexDefinitionRecord> records;
    for (LONG i = 0; i < count; ++i) {
      ComPtr<IIndex> index;
      if (FAILED(hr = indexes_->get_Index(i, index.put())) || !index)
        return FAILED(hr) ? hr : E_FAIL;
      IndexDefinitionRecord record;
      BString name;
      VARIANT_BOOL unique = VARIANT_FALSE;
      index->get_Name(&name);
      index->get_IsUnique(&unique);
      record.name = String(name.get());
      record.unique = unique;
      record.kind = KindAt(position);
      ComPtr<IFields> fields;
      LONG fieldCount = 0;
      if (SUCCEEDED(index->get_Fields(fields.put())) && fields) fields->get_FieldCount(&fieldCount);
      for (LONG f = 0; f < fieldCount; ++f) {
        ComPtr<IField> field;
        BString text;
        if (SUCCEEDED(fields->get_Field(f, field.put())) && field) field->get_Name(&text);
        record.fields.push_back(String(text.get() ? text.get() : L""));
        if (!(record.kind == TwoLongIndexKind && f > 0)) ++position;
      }
      records.push_back(std::move(record));
    }
    if (format <= kOlderLayoutFormat && !current) {
      if (FAILED(hr = SaveObject(indexes_.get(), stream.get(), FALSE))) return hr;
      for (const IndexDefinitionRecord& record : records) {
        if (FAILED(WriteDefinitionCount(stream.get(), record.kind))) return E_FAIL;
      }
    } else {
      if (FAILED(hr = WriteDefinitionCount(stream.get(), count))) return hr;
      for (const IndexDefinitionRecord& record : records) {
        if (FAILED(hr = WriteDefinitionRecord(stream.get(), record))) return hr;
      }
    }
    return SaveDefinitionsFile(indexesPath_, stream.get());
  });
}

HRESULT IndexManager::UpgradeIndexesFile() {
  std::remove(indexesPath_.GetPathName().ToMultiByte().c_str());
  return WriteIndexes(true);
}

}  // namespace folderstore
