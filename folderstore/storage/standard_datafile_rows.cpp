// The row operations of a table file: loading a row's records into a scan context (SeekToRow),
// reading, inserting, updating and deleting one row, and the small queries around rows. A write
// goes to the record files first and to the indexes second; when a later step fails, the record
// writes of the earlier steps are undone so that records and indexes stay consistent.
#include <algorithm>
#include <cstring>
#include <vector>

#include <ids/geometry/geometry.h>

#include <ids/geodatabase/cursors.h>
#include <interfaces/geodatabase/cursors.h>
#include <interfaces/geodatabase/result_codes.h>
#include <platform/com.h>
#include <platform/com_ptr.h>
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

HRESULT StandardDatafile::UpdateRow(ScanContext& context, tagFieldValue* values, LONG* fieldMap) {
  if (!values || !fieldMap) return E_POINTER;
  return Guarded([&]() -> HRESULT {
    HRESULT hr = SeekToRow(context);
    if (hr == FGDB_S_RECORD_IS_DELETED || hr == FGDB_S_END_OF_FILE) return GDB_E_NO_ROW_WITH_OID;
    if (FAILED(hr)) return hr;
    StandardContext* part = StandardPart(context);
    if (!part) return E_FAIL;
    const LONG objectId = context.currentObjectId;
    int32_t rowSize = 0;
    if (FAILED(hr = PopulateBufferForUpdate(context, values, fieldMap, rowSize, false))) return hr;
    outputBuffers_[0].used = rowSize;

    // What this call did to each record file, so that a later refusal can put the row back.
    const int32_t files = std::min(recordFiles_.Count(), outputBuffers_.Count());
    std::vector<int32_t> done(static_cast<size_t>(files), 0);
    auto restore = [&]() {
      for (int32_t i = 0; i < files; ++i) {
        pagestore::VFileNG* file = recordFiles_[i];
        IOBuffer& old = *part->oldRecords[i];
        switch (done[static_cast<size_t>(i)]) {
          case 1: file->DeleteRecord(objectId); break;
          case 2: file->UpdateRecord(objectId, old.data, old.used); break;
          case 3: file->InsertRecordWithId(objectId, old.data, old.used); break;
          default: break;
        }
      }
    };
    for (int32_t i = 0; i < files; ++i) {
      if (part->needed && !part->needed[i]) continue;
      pagestore::VFileNG* file = recordFiles_[i];
      part->oldRecords[i]->used = file->RecordExists(objectId) ? part->oldRecords[i]->used : 0;
      const int32_t type = TypeOfUpdate(i, *part);
      IOBuffer& out = outputBuffers_[i];
      bool stored = true;
      switch (type) {
        case 1: stored = file->InsertRecordWithId(objectId, out.data, out.used); break;
        case 2: stored = file->UpdateRecord(objectId, out.data, out.used); break;
        case 3: stored = file->DeleteRecord(objectId); break;
        default: break;
      }
      if (!stored) {
        restore();
        if (indexManager_) indexManager_->ReleaseValues();
        return E_FAIL;
      }
      done[static_cast<size_t>(i)] = type;
    }
    if (indexManager_ && indexManager_->HasIndexes()) {
      hr = indexManager_->Update(objectId);
      if (FAILED(hr)) {
        restore();
        indexManager_->ReleaseValues();
        part->loadedObjectId = 0;
        return hr;
      }
    }
    if (indexManager_) indexManager_->ReleaseValues();
    part->loadedObjectId = 0;
    return S_OK;
  });
}

int32_t StandardDatafile::TypeOfUpdate(int32_t file, StandardContext& part) {
  if (file < 0 || file >= part.fileCount || (part.needed && !part.needed[file])) return 0;
  if (file == 0) {
    for (int32_t f = 0; f < fieldLocators_.Count(); ++f) {
      const FieldLocator& locator = fieldLocators_[f];
      if (locator.storage != FieldOutOfLine && locator.updateState == FieldNewValue) return 2;
    }
    return 0;
  }
  for (int32_t f = 0; f < fieldLocators_.Count(); ++f) {
    const FieldLocator& locator = fieldLocators_[f];
    if (locator.storage != FieldOutOfLine || locator.outOfLineIndex != file) continue;
    if (locator.updateState != FieldNewValue) return 0;
    const bool hadRecord =
        part.oldRecords && part.oldRecords[file] && part.oldRecords[file]->used > 0;
    const bool hasRecord = file < outputBuffers_.Count() && outputBuffers_[file].used > 0;
    if (!hadRecord) return hasRecord ? 1 : 0;
    return hasRecord ? 2 : 3;
  }
  return 0;
}

HRESULT StandardDatafile::DeleteRow(ScanContext& context) {
  if (!IsOpen() || accessMode_ != ReadWrite) return E_FAIL;
  return Guarded([&]() -> HRESULT {
    SetupIndexes();
    const LONG objectId = context.currentObjectId;
    IndexManagerSeam* indexes =
        indexManager_ && indexManager_->HasIndexes() ? indexManager_.get() : nullptr;
    if (indexes) {
      HRESULT hr = SeekToRow(context);
      if (hr == FGDB_S_RECORD_IS_DELETED || hr == FGDB_S_END_OF_FILE) return GDB_E_NO_ROW_WITH_OID;
      if (FAILED(hr)) return hr;
      if (FAILED(hr = SetOldIndexValues(context))) {
        indexes->ReleaseValues();
        return hr;
      }
    }
    // The row's records go: a record still there after a refused delete is a failure.
    if (StandardContext* part = StandardPart(context)) part->loadedObjectId = 0;
    for (int32_t i = 0; i < recordFiles_.Count(); ++i) {
      pagestore::VFileNG* file = recordFiles_[i];
      if (!file->RecordExists(objectId)) continue;
      if (!file->DeleteRecord(objectId) && file->RecordExists(objectId)) {
        if (indexes) indexes->ReleaseValues();
        return E_FAIL;
      }
    }
    // Managed rasters keep their rows in side tables of the raster column, which come with the
    // raster library; until then a table has none to delete.
    if (indexes) {
      indexes->Delete(objectId);  // the records are gone: the row is deleted whatever it answers
      indexes->ReleaseValues();
    }
    return S_OK;
  });
}

HRESULT StandardDatafile::HandOverStoredValue(ScanContext& context, LONG field, bool asNewValue) {
  VARIANT holder;
  VariantInit(&holder);
  HRESULT hr = indexManager_->SetupInputValue(field, holder);
  if (SUCCEEDED(hr)) {
    if (field == shapeFieldIndex_) {
      ComPtr<IEnvelope> envelope = ValueObject<IEnvelope>(holder);
      if (!envelope) {
        hr = CoCreateInstance(CLSID_Envelope, nullptr, CLSCTX_INPROC_SERVER, IID_IEnvelope,
                              envelope.put_void());
        if (SUCCEEDED(hr)) SetObjectValue(holder, envelope.get());
      }
      if (SUCCEEDED(hr)) hr = GetFeatureExtent(context, envelope.get());
    } else {
      hr = GetValue(context, field, holder);
    }
  }
  if (SUCCEEDED(hr)) {
    hr = asNewValue ? indexManager_->SetOutputValue(field, holder)
                    : indexManager_->SetInputValue(field, holder);
  }
  VariantClear(&holder);
  return FAILED(hr) ? hr : S_OK;
}

HRESULT StandardDatafile::SetOldIndexValues(ScanContext& context) {
  if (!indexManager_) return S_OK;
  return Guarded([&]() -> HRESULT {
    for (LONG f = 0; f < fieldLocators_.Count(); ++f) {
      if (!indexManager_->HasIndex(f)) continue;
      HRESULT hr = HandOverStoredValue(context, f, false);
      if (FAILED(hr)) return hr;
    }
    return S_OK;
  });
}

HRESULT StandardDatafile::SetNewIndexValues(ScanContext& context, IEnvelope* extent) {
  if (!indexManager_) return S_OK;
  return Guarded([&]() -> HRESULT {
    for (LONG f = 0; f < fieldLocators_.Count(); ++f) {
      if (!indexManager_->HasIndex(f)) continue;
      HRESULT hr = S_OK;
      if (f == shapeFieldIndex_) {
        // The given extent, or the table's own envelope holding the row's stored extent.
        IEnvelope* envelope = extent;
        if (!envelope) {
          MakeEnvelope();
          if (!envelope_) return E_OUTOFMEMORY;
          ComPtr<IEnvelope> own = QueryAs<IEnvelope>(envelope_);
          if (!own) return E_NOINTERFACE;
          if (FAILED(hr = GetFeatureExtent(context, own.get()))) return hr;
          envelope = own.get();
        }
        VARIANT value;
        VariantInit(&value);
        SetObjectValue(value, envelope);
        hr = indexManager_->SetOutputValue(f, value);
        VariantClear(&value);
      } else {
        hr = HandOverStoredValue(context, f, true);
      }
      if (FAILED(hr)) return hr;
    }
    return S_OK;
  });
}

HRESULT StandardDatafile::UpdateRows(ScanContext& context, tagFieldValue* values, LONG* fieldMap) {
  return Guarded([&]() -> HRESULT {
    for (;;) {
      HRESULT hr = FindMatchingRow(context);
      if (hr == FGDB_S_END_OF_FILE) return S_OK;
      if (FAILED(hr)) return hr;
      UpdateRow(context, values, fieldMap);  // one row's refusal does not stop the others
    }
  });
}

HRESULT StandardDatafile::DeleteRows(ScanContext& context) {
  return Guarded([&]() -> HRESULT {
    if (FAILED(Open(ReadWrite))) return E_FAIL;
    for (;;) {
      HRESULT hr = FindMatchingRow(context);
      if (hr == FGDB_S_END_OF_FILE) return S_OK;
      if (FAILED(hr)) return hr;
      DeleteRow(context);  // one row's refusal does not stop the others
    }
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
