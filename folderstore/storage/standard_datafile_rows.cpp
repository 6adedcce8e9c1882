// The row operations of a table file: loading a row's records into a scan context (SeekToRow),
// reading, inserting, updating and deleting one row, and the small queries around rows. A write
// goes to the record files first and to the indexes second; when a later step fails, the record
// writes of the earlier steps are undone so that records and indexes stay consistent.
#include <cstring>

#include <ids/geodatabase/cursors.h>
#include <interfaces/geodatabase/cursors.h>
#include <interfaces/geodatabase/result_codes.h>
#include <platform/guarded.h>
#include <platform/guid.h>
#include <recordkitlib/recordkit_util.h>

#include "storage/index_manager_seam.h"
#include "storage/row_values.h"
#include "storage/scan_context.h"
#include "storage/standard_datafile.h"

namespace folderstore {

namespace {

// The record file's reason for refusing a record: it found no valid place for it (the width of
// its file pointers is exhausted, or the number is not a valid record number).
constexpr int32_t kNoValidPlace = 5;

// Stores a new random GUID's braced text in the value.
HRESULT PutNewGuid(VARIANT& value) {
  GUID guid;
  HRESULT hr = CoCreateGuid(&guid);
  return FAILED(hr) ? hr : PutGuidText(guid, value);
}

}  // namespace

HRESULT StandardDatafile::SeekToRow(ScanContext& context) {
  const LONG objectId = context.currentObjectId;
  if (objectId > GetMaxRowID()) return FGDB_S_END_OF_FILE;
  if (objectId < 1) return FGDB_S_RECORD_IS_DELETED;
  StandardContext* part = StandardPart(context);
  if (!part || !part->oldRecords || part->fileCount < recordFiles_.Count()) return E_FAIL;
  if (objectId != part->loadedObjectId) {
    // IDs drawn from an index search or a sort are rows already; a context that wants only IDs
    // reads nothing of them.
    if (context.objectIdsOnly && (context.candidates || context.recordSorter)) {
      part->loadedObjectId = objectId;
      return S_OK;
    }
    part->loadedObjectId = 0;
    pagestore::VFileNG* main = recordFiles_[0];
    if (context.objectIdsOnly) {
      if (!main->RecordExists(objectId)) return FGDB_S_RECORD_IS_DELETED;
      part->loadedObjectId = objectId;
      return S_OK;
    }
    for (int32_t i = 0; i < recordFiles_.Count(); ++i) {
      IOBuffer* buffer = part->oldRecords[i];
      if (!buffer) return E_FAIL;
      buffer->used = 0;
      pagestore::VFileNG* file = recordFiles_[i];
      if (!file->RecordExists(objectId)) {
        if (i == 0) return FGDB_S_RECORD_IS_DELETED;
        continue;  // the row has no value in this out-of-line file
      }
      if (part->needed && !part->needed[i]) continue;
      int size = 0;
      if (!file->ReadRecord(objectId, buffer->data, buffer->capacity, &size)) {
        if (size < 0) return FGDB_S_RECORD_IS_DELETED;
        // A record larger than the buffer: the buffer grows once to the record's size (in steps
        // of 1,024 bytes) and the read is repeated. An empty record needs a buffer all the same.
        if (size <= buffer->capacity && buffer->data) return E_FAIL;
        if (!buffer->Allocate(size > 0 ? size : 1, AllocateFresh)) return E_OUTOFMEMORY;
        if (!file->ReadRecord(objectId, buffer->data, buffer->capacity, &size) || size < 0)
          return E_FAIL;
      }
      buffer->used = size;
    }
    part->loadedObjectId = objectId;
    part->fromDeltaTable = isDeltaTable_;
  }
  return SetFieldLocatorsForRead(context);
}

HRESULT StandardDatafile::ReadRow(ScanContext& context, tagFieldValue* values, LONG* fieldMap) {
  return Guarded([&]() -> HRESULT {
    HRESULT hr = SeekToRow(context);
    if (hr == FGDB_S_RECORD_IS_DELETED || hr == FGDB_S_END_OF_FILE) return S_FALSE;
    if (FAILED(hr)) return hr;
    for (LONG f = 0; f < fieldLocators_.Count(); ++f) {
      const LONG slot = fieldMap ? fieldMap[f] : f;
      if (slot == -1) continue;
      if (!values) return E_POINTER;
      if (FAILED(hr = GetValue(context, f, values[slot].value))) return hr;
    }
    return S_OK;
  });
}

HRESULT StandardDatafile::InsertRow(tagFieldValue* values, LONG& objectId, bool assignObjectId,
                                    bool makeGlobalId) {
  if (!values) return E_POINTER;
  return Guarded([&]() -> HRESULT {
    if (recordFiles_.Count() == 0) return E_FAIL;
    // The new global ID goes into the value before the row is laid out, so that the layout
    // reserves its 16 bytes even when the value given was null.
    HRESULT hr = S_OK;
    if (makeGlobalId && globalIdFieldIndex_ >= 0 && globalIdFieldIndex_ < fieldLocators_.Count()) {
      if (FAILED(hr = PutNewGuid(values[globalIdFieldIndex_].value))) return hr;
    }
    int32_t rowSize = 0;
    if (FAILED(hr = SetFieldLocatorsForInsert(values, &rowSize))) return hr;
    if (FAILED(hr = SetupOutputBuffers(rowSize))) return hr;
    SetupIndexes();
    IndexManagerSeam* indexes = indexManager_.get();
    if (assignObjectId) objectId = recordFiles_[0]->GetNextRecordNumber();
    if (rasterType_ == RasterManaged && rasterFieldIndex_ >= 0 &&
        rasterFieldIndex_ < fieldLocators_.Count())
      fieldLocators_[rasterFieldIndex_].rasterId = objectId;

    IOBuffer& main = outputBuffers_[0];
    const int32_t bitmap = fieldLocators_.NullMap().Size();
    if (bitmap > main.capacity) return E_UNEXPECTED;
    if (bitmap > 0) std::memset(main.data, 0xFF, static_cast<size_t>(bitmap));
    main.used = bitmap;
    int32_t end = bitmap;
    for (LONG f = 0; f < fieldLocators_.Count(); ++f) {
      if (f == oidFieldIndex_) continue;  // the object ID is the record number, not stored
      if (FAILED(hr = PutValue(f, values[f].value, end))) return hr;
      if (indexes) indexes->SetOutputValue(f, values[f].value);
    }

    const int32_t files = std::min(recordFiles_.Count(), outputBuffers_.Count());
    int32_t written = 0;
    for (; written < files; ++written) {
      IOBuffer& buffer = outputBuffers_[written];
      if (written > 0 && buffer.used == 0) continue;
      pagestore::VFileNG* file = recordFiles_[written];
      if (file->InsertRecordWithId(objectId, buffer.data, buffer.used)) continue;
      if (file->lastError == kNoValidPlace)
        hr = recordkitlib::RecordkitUtil::ChainError(GDB_E_NO_PLACE_FOR_RECORD, IID_ICursor);
      else if (file->RecordExists(objectId))
        hr = recordkitlib::RecordkitUtil::ChainError(GDB_E_OBJECT_ID_TAKEN, IID_ICursor);
      else
        hr = E_FAIL;
      break;
    }
    if (FAILED(hr)) {
      for (int32_t i = written - 1; i >= 0; --i) {
        if (i == 0 || outputBuffers_[i].used > 0) recordFiles_[i]->DeleteRecord(objectId);
      }
      if (indexes) indexes->ReleaseValues();
      return hr;
    }

    if (indexes && indexes->HasIndexes()) {
      hr = indexes->Insert(objectId);
      if (FAILED(hr)) {
        indexes->ReleaseValues();
        for (int32_t i = files - 1; i >= 0; --i) {
          if (i == 0 || outputBuffers_[i].used > 0) recordFiles_[i]->DeleteRecord(objectId);
        }
        return hr;
      }
    }
    if (indexes) indexes->ReleaseValues();
    return S_OK;
  });
}

bool StandardDatafile::RowExists(LONG objectId) {
  if (recordFiles_.Count() == 0) return false;
  pagestore::VFileNG* main = recordFiles_[0];
  return !main->IsRecordDeleted(objectId) && !main->IsReservedRecordNumber(objectId);
}

LONG StandardDatafile::GetNextRecordNumber() {
  return recordFiles_.Count() > 0 ? recordFiles_[0]->GetNextRecordNumber() : 0;
}

}  // namespace folderstore
