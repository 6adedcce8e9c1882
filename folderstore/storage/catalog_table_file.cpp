// The plain row operations of the catalog's table files.
#include "storage/catalog_table_file.h"

#include <pagestore/vfile_ng.h>

#include <cstring>
#include <memory>
#include <vector>

#include "storage/io_buffer.h"
#include "storage/scan_context.h"

namespace folderstore {

HRESULT CatalogTableFile::ExecuteScan(ScanContext& context, LONG* fieldMap) {
  if (context.statement) return E_NOTIMPL;
  return InitializeScanContext(context, fieldMap);
}

HRESULT CatalogTableFile::InitializeScanContext(ScanContext& context, LONG*) {
  if (!IsOpen()) return E_UNEXPECTED;
  if (dynamic_cast<StandardContext*>(context.formatPart)) return S_OK;
  auto part = std::make_unique<StandardContext>(workspace_, this, GetTableName());
  const int32_t files = GetRecordFileCount();
  part->fileCount = files;
  part->oldRecords = new IOBuffer*[files];
  part->ownBuffers = new uint8_t[files];
  part->needed = new uint8_t[files];
  for (int32_t i = 0; i < files; ++i) {
    part->oldRecords[i] = new IOBuffer;
    part->ownBuffers[i] = 1;
    part->needed[i] = 1;
  }
  if (context.formatPart) context.formatPart->Release();
  context.formatPart = part.release();
  return S_OK;
}

HRESULT CatalogTableFile::LoadRow(ScanContext& context, LONG objectId) {
  auto* part = dynamic_cast<StandardContext*>(context.formatPart);
  if (!part) return E_UNEXPECTED;
  if (objectId <= 0 || GetRecordFileCount() <= 0 || !GetRecordFile(0)->RecordExists(objectId))
    return S_FALSE;
  for (int32_t i = 0; i < part->fileCount; ++i) {
    IOBuffer& buffer = *part->oldRecords[i];
    buffer.used = 0;
    pagestore::VFileNG* file = GetRecordFile(i);
    if (!file->RecordExists(objectId)) continue;
    const long length = file->GetRecordLength(objectId);
    if (length <= 0 || length > INT32_MAX) return E_UNEXPECTED;
    if (buffer.capacity < length && !buffer.Allocate(static_cast<int32_t>(length), AllocateFresh))
      return E_OUTOFMEMORY;
    int size = 0;
    if (!file->ReadRecord(objectId, buffer.data, buffer.capacity, &size) || size < 0 ||
        size > buffer.capacity) {
      return E_UNEXPECTED;
    }
    buffer.used = size;
  }
  context.currentObjectId = objectId;
  const HRESULT hr = SetFieldLocatorsForRead(context);
  return FAILED(hr) ? hr : S_OK;
}

HRESULT CatalogTableFile::ReadRow(ScanContext& context, tagFieldValue* values, LONG* fieldMap) {
  if (context.currentObjectId > GetMaxRowID()) return FGDB_S_END_OF_FILE;
  HRESULT hr = InitializeScanContext(context, fieldMap);
  if (SUCCEEDED(hr)) hr = LoadRow(context, context.currentObjectId);
  if (hr != S_OK) return FAILED(hr) ? hr : FGDB_S_RECORD_IS_DELETED;
  LONG fields = 0;
  if (fields_) fields_->get_FieldCount(&fields);
  for (LONG f = 0; f < fields; ++f) {
    const LONG slot = fieldMap ? fieldMap[f] : f;
    if (slot < 0) continue;
    hr = GetValue(context, f, values[slot].value);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT CatalogTableFile::ReadNextRow(ScanContext& context, tagFieldValue* values, LONG* fieldMap) {
  const LONG last = GetMaxRowID();
  while (context.currentObjectId >= 0 && context.currentObjectId < last) {
    ++context.currentObjectId;
    const HRESULT hr = ReadRow(context, values, fieldMap);
    if (hr == FGDB_S_RECORD_IS_DELETED) continue;
    return hr;
  }
  context.currentObjectId = -1;
  return FGDB_S_END_OF_FILE;
}

HRESULT CatalogTableFile::StoreRow(tagFieldValue* values, LONG objectId, bool replace) {
  int32_t size = 0;
  HRESULT hr = SetFieldLocatorsForInsert(values, &size);
  if (SUCCEEDED(hr)) hr = SetupOutputBuffers(size);
  if (FAILED(hr)) return hr;
  const int32_t bitmap = GetFieldLocators().NullMap().Size();
  if (bitmap > outputBuffers_[0].capacity) return E_UNEXPECTED;
  std::memset(outputBuffers_[0].data, 0xFF, static_cast<size_t>(bitmap));
  outputBuffers_[0].used = bitmap;
  int32_t end = bitmap;
  for (LONG f = 0; f < GetFieldLocators().Count(); ++f) {
    if (f == oidFieldIndex_) continue;
    hr = PutValue(f, values[f].value, end);
    if (FAILED(hr)) return hr;
  }
  for (int32_t i = 0; i < GetRecordFileCount() && i < outputBuffers_.Count(); ++i) {
    IOBuffer& buffer = outputBuffers_[i];
    pagestore::VFileNG* file = GetRecordFile(i);
    const bool exists = replace && file->RecordExists(objectId);
    bool stored = true;
    if (i > 0 && buffer.used == 0) {
      if (exists) stored = file->DeleteRecord(objectId);
    } else if (exists) {
      stored = file->UpdateRecord(objectId, buffer.data, buffer.used);
    } else {
      stored = file->InsertRecordWithId(objectId, buffer.data, buffer.used);
    }
    if (!stored) return E_FAIL;
  }
  return S_OK;
}

HRESULT CatalogTableFile::InsertRow(tagFieldValue* values, LONG& objectId, bool assignObjectId,
                                    bool) {
  if (!values) return E_POINTER;
  if (!IsOpen() || GetAccessMode() != ReadWrite || GetRecordFileCount() <= 0) return E_UNEXPECTED;
  const LONG id = assignObjectId ? GetRecordFile(0)->GetNextRecordNumber() : objectId;
  if (id <= 0) return E_INVALIDARG;
  if (GetRecordFile(0)->RecordExists(id)) return E_FAIL;
  const HRESULT hr = StoreRow(values, id, false);
  if (FAILED(hr)) return hr;
  objectId = id;
  return S_OK;
}

HRESULT CatalogTableFile::UpdateRow(ScanContext& context, tagFieldValue* values, LONG* fieldMap) {
  if (!values) return E_POINTER;
  if (!IsOpen() || GetAccessMode() != ReadWrite) return E_UNEXPECTED;
  LONG count = 0;
  if (fields_) fields_->get_FieldCount(&count);
  // The row's current values, with the ones marked set put over them.
  std::vector<tagFieldValue> row(static_cast<size_t>(count));
  for (tagFieldValue& slot : row) {
    VariantInit(&slot.value);
    slot.length = 0;
    slot.status = ovixFieldValueStatusNotSet;
  }
  auto clear = [&row]() {
    for (tagFieldValue& slot : row) VariantClear(&slot.value);
  };
  const LONG objectId = context.currentObjectId;
  HRESULT hr = InitializeScanContext(context, nullptr);
  if (SUCCEEDED(hr)) hr = LoadRow(context, objectId);
  if (hr == S_FALSE) hr = FGDB_S_RECORD_IS_DELETED;
  for (LONG f = 0; hr == S_OK && f < count; ++f) {
    const LONG slot = fieldMap ? fieldMap[f] : f;
    if (slot >= 0 && values[slot].status == ovixFieldValueStatusSet) {
      hr = VariantCopy(&row[f].value, &values[slot].value);
    } else {
      hr = GetValue(context, f, row[f].value);
    }
  }
  if (hr == S_OK) hr = StoreRow(row.data(), objectId, true);
  clear();
  return hr;
}

HRESULT CatalogTableFile::DeleteRow(ScanContext& context) {
  if (!IsOpen() || GetAccessMode() != ReadWrite || GetRecordFileCount() <= 0) return E_UNEXPECTED;
  const LONG objectId = context.currentObjectId;
  if (!GetRecordFile(0)->RecordExists(objectId)) return FGDB_S_RECORD_IS_DELETED;
  for (int32_t i = 0; i < GetRecordFileCount(); ++i) {
    pagestore::VFileNG* file = GetRecordFile(i);
    if (file->RecordExists(objectId) && !file->DeleteRecord(objectId)) return E_FAIL;
  }
  return S_OK;
}

}  // namespace folderstore
