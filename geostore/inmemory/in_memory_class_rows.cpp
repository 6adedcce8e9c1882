// The in-memory class's rows: row objects handed out and taken back, deleting records, the set
// operations with their messages, and the bulk deletions.
#include <interfaces/geodatabase/result_codes.h>
#include <interfaces/geodatabase/workspaces.h>
#include <platform/guarded.h>
#include <recordkitlib/recordkit_util.h>

#include <vector>

#include "geostore/inmemory/in_memory_class_base.h"
#include "in_memory_support.h"

namespace geostore {

namespace {

enum MessageKind { kWriteMessages, kOnChangedMessages, kOnDeleteMessages };

}  // namespace

HRESULT InMemoryClassBase::ValuesOf(IUnknown* row, tagFieldValue** values) {
  *values = nullptr;
  ComPtr<IRowSetup> setup = QueryAs<IRowSetup>(row);
  if (!setup || !m_blobStream) return E_NOINTERFACE;
  HRESULT hr = setup->QueryValueBuffer(m_blobStream.get());
  if (FAILED(hr)) return hr;
  BYTE* memory = nullptr;
  ULONG size = 0;
  if (FAILED(hr = m_blobStream->get_Memory(&memory, &size))) return hr;
  LONG count = 0;
  if (m_fields) m_fields->get_FieldCount(&count);
  // The class reads and writes at most its own field count of slots.
  if (!memory && count > 0) return E_UNEXPECTED;
  *values = reinterpret_cast<tagFieldValue*>(memory);
  return S_OK;
}

HRESULT InMemoryClassBase::CreateRowBuffer(IRowBuffer** buffer) {
  if (!buffer) return E_POINTER;
  *buffer = nullptr;
  if (!m_fields) return E_UNEXPECTED;
  return recordkitlib::RecordkitUtil::CreateRowBuffer(
      static_cast<ITable*>(this), m_fields.get(), m_instanceCLSID,
      m_shapeFieldIndex != -1 ? VARIANT_TRUE : VARIANT_FALSE, m_oidFieldIndex, m_shapeFieldIndex,
      -1, -1, buffer);
}

HRESULT InMemoryClassBase::GetRow(LONG oid, IRow** row) { return GetRowBasic(oid, row); }

HRESULT InMemoryClassBase::GetRowBasic(LONG oid, IRow** row) {
  if (!row) return E_POINTER;
  *row = nullptr;
  ComPtr<IRowBuffer> buffer;
  HRESULT hr = CreateRowBuffer(buffer.put());
  if (FAILED(hr)) return hr;
  RowRecord_st* record = nullptr;
  if (FAILED(hr = GetRecordByOID(oid, &record))) return hr;
  tagFieldValue* values = nullptr;
  if (FAILED(hr = ValuesOf(buffer.get(), &values))) return hr;
  hr = ReadRecord(record, values, nullptr, nullptr, nullptr);
  if (m_useSwapFile) record->storage = nullptr;
  if (FAILED(hr)) return hr;
  return buffer->QueryInterface(IID_IRow, reinterpret_cast<void**>(row));
}

HRESULT InMemoryClassBase::CreateRowBasic(IRow** row) {
  if (!row) return E_POINTER;
  *row = nullptr;
  ComPtr<IRowBuffer> buffer;
  HRESULT hr = CreateRowBuffer(buffer.put());
  if (FAILED(hr)) return hr;
  tagFieldValue* values = nullptr;
  if (FAILED(hr = ValuesOf(buffer.get(), &values))) return hr;
  LONG oid = -1;
  if (FAILED(hr = InsertRecord(values, nullptr, &oid))) return hr;
  return GetRowBasic(oid, row);
}

HRESULT InMemoryClassBase::CreateRow(IRow** row) {
  HRESULT hr = CreateRowBasic(row);
  if (FAILED(hr)) return hr;
  ComPtr<IRowSetup> setup = QueryAs<IRowSetup>(*row);
  if (!setup) return E_NOINTERFACE;
  hr = setup->put_IsNew(VARIANT_TRUE);
  return FAILED(hr) ? hr : S_OK;
}

HRESULT InMemoryClassBase::CreateFeature(IFeature** feature) {
  return inmemory::HandOutAs<IFeature, IRow>(feature, [&](IRow** row) { return CreateRow(row); });
}

HRESULT InMemoryClassBase::GetFeature(LONG oid, IFeature** feature) {
  return inmemory::HandOutAs<IFeature, IRow>(feature, [&](IRow** row) { return GetRow(oid, row); });
}

HRESULT InMemoryClassBase::CreateFeatureBuffer(IFeatureBuffer** buffer) {
  return inmemory::HandOutAs<IFeatureBuffer, IRowBuffer>(
      buffer, [&](IRowBuffer** row) { return CreateRowBuffer(row); });
}

HRESULT InMemoryClassBase::WriteRowBasic(IRow* row) {
  if (!row) return E_POINTER;
  LONG oid = -1;
  HRESULT hr = row->get_OID(&oid);
  if (FAILED(hr)) return hr;
  RowRecord_st* record = nullptr;
  if (FAILED(hr = GetRecordByOID(oid, &record))) return hr;
  auto done = [&](HRESULT result) {
    if (m_useSwapFile) record->storage = nullptr;
    return result;
  };
  tagFieldValue* values = nullptr;
  if (FAILED(hr = ValuesOf(row, &values))) return done(hr);
  ComPtr<IRowSetup> setup = QueryAs<IRowSetup>(row);
  ComPtr<IFields> rowFields;
  if (FAILED(hr = setup->get_FieldSet(rowFields.put()))) return done(hr);
  ComPtr<IFieldsInfo> info = QueryAs<IFieldsInfo>(rowFields.get());
  if (!info) return done(E_NOINTERFACE);
  LONG* map = nullptr;
  if (FAILED(hr = info->get_FieldMap(&map))) return done(hr);
  if (FAILED(hr = WriteRecord(values, record, map))) return done(hr);
  GrowExtentFrom(record);
  if (m_useSwapFile && !m_swapFile->WriteRecord(record->swapRecord, m_recordScratchBuffer.data,
                                                m_recordScratchBuffer.length)) {
    return done(GDB_E_SWAP_FILE_FAILED);
  }
  return done(S_OK);
}

HRESULT InMemoryClassBase::TransfertRow(IRow* row) {
  if (!row) return E_POINTER;
  if (!m_oidIndex) return E_UNEXPECTED;
  tagFieldValue* values = nullptr;
  HRESULT hr = ValuesOf(row, &values);
  if (FAILED(hr)) return hr;
  if (!values || m_oidFieldIndex < 0) return E_UNEXPECTED;
  const LONG oid = values[m_oidFieldIndex].value.lVal;
  if (FAILED(hr = AddNewRecord(values, nullptr, oid))) return hr;
  if (oid >= m_oidCounter) m_oidCounter = oid == INT32_MAX ? oid : oid + 1;
  return S_OK;
}

HRESULT InMemoryClassBase::DeleteRecord(LONG oid) {
  RowRecord_st* record = nullptr;
  HRESULT hr = GetRecordByOID(oid, &record);
  if (FAILED(hr)) return hr;
  if (m_useSwapFile) {
    record->storage = nullptr;
    if (!m_swapFile->DeleteRecord(record->swapRecord)) return GDB_E_SWAP_FILE_FAILED;
  } else {
    FreeRecord(record);
  }
  m_oidIndex->Remove(oid);
  m_liveRecords.Remove(record);
  return S_OK;
}

HRESULT InMemoryClassBase::RemoveRowBasic(IRow* row) {
  if (!row) return E_POINTER;
  LONG oid = -1;
  HRESULT hr = row->get_OID(&oid);
  if (FAILED(hr)) return hr;
  return DeleteRecord(oid);
}

HRESULT InMemoryClassBase::WalkSet(ISet* rows, HRESULT (InMemoryClassBase::*step)(IRow*)) {
  return ForEachInSet(rows, [&](IUnknown* element) {
    ComPtr<IRow> row = QueryAs<IRow>(element);
    return row ? (this->*step)(row.get()) : S_OK;
  });
}

HRESULT InMemoryClassBase::WriteRow(IRow* row) { return WriteRowBasic(row); }
HRESULT InMemoryClassBase::WriteRows(ISet* rows) { return WriteRowsBasic(rows); }
HRESULT InMemoryClassBase::RemoveRow(IRow* row) { return row ? RemoveRowBasic(row) : E_POINTER; }
HRESULT InMemoryClassBase::RemoveRows(ISet* rows) {
  return rows ? RemoveRowsBasic(rows) : E_POINTER;
}
HRESULT InMemoryClassBase::WriteRowsBasic(ISet* rows) {
  return WalkSet(rows, &InMemoryClassBase::WriteRowBasic);
}
HRESULT InMemoryClassBase::RemoveRowsBasic(ISet* rows) {
  return WalkSet(rows, &InMemoryClassBase::RemoveRowBasic);
}
HRESULT InMemoryClassBase::WriteRowEx(IRow* row) { return WriteRow(row); }
HRESULT InMemoryClassBase::RemoveRowEx(IRow* row) { return RemoveRow(row); }

HRESULT InMemoryClassBase::StoreRows(ISet* rows) {
  return ForEachInSet(rows, [&](IUnknown* element) {
    ComPtr<IRow> row = QueryAs<IRow>(element);
    if (!row) return S_OK;
    HRESULT hr = row->Store();
    if (SUCCEEDED(hr)) rows->Remove(element);
    return hr;
  });
}

HRESULT InMemoryClassBase::DeleteRows(ISet* rows) {
  HRESULT hr = ForEachInSet(rows, [&](IUnknown* element) {
    if (ComPtr<IRowEdit> edit = QueryAs<IRowEdit>(element)) return edit->DeleteSet(rows);
    ComPtr<IRow> row = QueryAs<IRow>(element);
    if (!row) return S_OK;
    HRESULT deleted = row->Delete();
    if (SUCCEEDED(deleted)) rows->Remove(element);
    return deleted;
  });
  if (FAILED(hr)) return hr;
  m_invalidArea.reset();
  return S_OK;
}

HRESULT InMemoryClassBase::Truncate() {
  if (m_isBeingEdited) {
    return recordkitlib::RecordkitUtil::ChainError(GDB_E_TRUNCATE_IN_EDIT_SESSION, IID_IWorkspace);
  }
  return Guarded([&]() -> HRESULT {
    std::vector<LONG> ids;
    ids.reserve(static_cast<size_t>(m_liveRecords.Count()));
    if (m_oidIndex) m_oidIndex->ForEach([&](RowRecord_st* record) { ids.push_back(record->oid); });
    for (LONG id : ids) {
      HRESULT hr = DeleteRecord(id);
      if (FAILED(hr)) return hr;
    }
    return S_OK;
  });
}

HRESULT InMemoryClassBase::DeleteAllRows() {
  m_liveRecords.Reset();
  while (RowRecord_st* record = m_liveRecords.Next()) FreeRecord(record);
  m_liveRecords.Empty();
  if (m_oidIndex) m_oidIndex->Clear();
  if (m_swapFile) m_swapFile->PurgeFile();
  m_oidCounter = 0;
  EmptyExtent();
  return S_OK;
}

// Notifications and messages.

HRESULT InMemoryClassBase::AddToChangeSet(IRow*) { return S_OK; }
HRESULT InMemoryClassBase::RemoveFromChangeSet(IRow*) { return S_OK; }

HRESULT InMemoryClassBase::SendCreateNotifications(IRow* row) {
  ComPtr<IObject> object = QueryAs<IObject>(row);
  return object ? SendCreateNotifications(object.get()) : S_OK;
}

HRESULT InMemoryClassBase::SendChangeNotifications(IRow* row) {
  ComPtr<IObject> object = QueryAs<IObject>(row);
  return object ? SendChangeNotifications(object.get()) : S_OK;
}

HRESULT InMemoryClassBase::SendDeleteNotifications(IRow* row) {
  ComPtr<IObject> object = QueryAs<IObject>(row);
  return object ? SendDeleteNotifications(object.get()) : S_OK;
}

HRESULT InMemoryClassBase::MessageWalk(ISet* rows, int kind) {
  if (!rows) return E_POINTER;
  HRESULT hr = ForEachInSet(rows, [&](IUnknown* element) -> HRESULT {
    if (kind == kWriteMessages) {
      ComPtr<IRowImpl> impl = QueryAs<IRowImpl>(element);
      return impl ? impl->MarkAsWritten() : S_OK;
    }
    if (ComPtr<IRowEvents> events = QueryAs<IRowEvents>(element)) {
      HRESULT answered = kind == kOnChangedMessages ? events->OnChanged() : events->OnDelete();
      if (FAILED(answered)) return answered;
    }
    if (kind != kOnDeleteMessages) return S_OK;
    if (ComPtr<IObject> object = QueryAs<IObject>(element)) {
      HRESULT answered = SendDeleteNotifications(object.get());
      if (FAILED(answered)) return answered;
    }
    if (m_invalidArea) {
      if (ComPtr<IFeature> feature = QueryAs<IFeature>(element)) {
        ComPtr<IGeometry> shape;
        if (SUCCEEDED(feature->get_Shape(shape.put())) && shape) m_invalidArea->Add(shape.get());
      }
    }
    return S_OK;
  });
  return FAILED(hr) ? E_FAIL : S_OK;
}

HRESULT InMemoryClassBase::RemoveDeletedRows(ISet* rows) {
  if (!rows) return E_POINTER;
  if (FAILED(MessageWalk(rows, kOnDeleteMessages))) return GDB_E_DELETE_MESSAGES_FAILED;
  if (FAILED(RemoveRows(rows))) return E_FAIL;
  return S_OK;
}

HRESULT InMemoryClassBase::WriteChangedRows(ISet* rows) {
  if (!rows) return E_POINTER;
  if (FAILED(WriteRows(rows)) || FAILED(MessageWalk(rows, kOnChangedMessages)) ||
      FAILED(SendSetChangeNotifications(rows)) || FAILED(MessageWalk(rows, kWriteMessages))) {
    return E_FAIL;
  }
  return S_OK;
}

HRESULT InMemoryClassBase::WriteMovedRows(ISet* rows, ILine* moveVector) {
  if (!rows || !moveVector) return E_POINTER;
  if (FAILED(WriteRows(rows))) return E_FAIL;
  if (FAILED(MessageWalk(rows, kOnChangedMessages))) return GDB_E_CHANGE_MESSAGES_FAILED;
  if (FAILED(SendSetMoveNotifications(rows, moveVector))) return GDB_E_MOVE_NOTIFICATION_FAILED;
  if (FAILED(MessageWalk(rows, kWriteMessages))) return E_FAIL;
  m_invalidArea.reset();
  return S_OK;
}

HRESULT InMemoryClassBase::WriteRotatedRows(ISet* rows, IPoint* origin, double angle) {
  if (!rows || !origin) return E_POINTER;
  if (FAILED(WriteRows(rows))) return E_FAIL;
  if (FAILED(MessageWalk(rows, kOnChangedMessages))) return GDB_E_CHANGE_MESSAGES_FAILED;
  if (FAILED(SendSetRotateNotifications(rows, origin, angle))) {
    return GDB_E_ROTATE_NOTIFICATION_FAILED;
  }
  if (FAILED(MessageWalk(rows, kWriteMessages))) return E_FAIL;
  m_invalidArea.reset();
  return S_OK;
}

// The search, cursor and selection entry points belong to the class's cursors; without them the
// class answers only what it can count.

HRESULT InMemoryClassBase::RowCount(IQueryFilter* filter, LONG* count) {
  if (!count) return E_POINTER;
  *count = 0;
  if (filter) return E_NOTIMPL;
  *count = m_liveRecords.Count();
  return S_OK;
}

HRESULT InMemoryClassBase::GetRows(VARIANT, VARIANT_BOOL, ICursor** cursor) {
  if (cursor) *cursor = nullptr;
  return E_NOTIMPL;
}
HRESULT InMemoryClassBase::UpdateSearchedRows(IQueryFilter*, IRowBuffer*) { return E_NOTIMPL; }
HRESULT InMemoryClassBase::DeleteSearchedRows(IQueryFilter*) { return E_NOTIMPL; }
HRESULT InMemoryClassBase::Search(IQueryFilter*, VARIANT_BOOL, ICursor** cursor) {
  if (cursor) *cursor = nullptr;
  return E_NOTIMPL;
}
HRESULT InMemoryClassBase::Search(IQueryFilter*, VARIANT_BOOL, IFeatureCursor** cursor) {
  if (cursor) *cursor = nullptr;
  return E_NOTIMPL;
}
HRESULT InMemoryClassBase::Update(IQueryFilter*, VARIANT_BOOL, ICursor** cursor) {
  if (cursor) *cursor = nullptr;
  return E_NOTIMPL;
}
HRESULT InMemoryClassBase::UpdateBasic(IQueryFilter*, VARIANT_BOOL, ICursor** cursor) {
  if (cursor) *cursor = nullptr;
  return E_NOTIMPL;
}
HRESULT InMemoryClassBase::Insert(VARIANT_BOOL, ICursor** cursor) {
  if (cursor) *cursor = nullptr;
  return E_NOTIMPL;
}
HRESULT InMemoryClassBase::Select(IQueryFilter*, ovixSelectionType, ovixSelectionOption,
                                  IWorkspace*, ISelectionSet** selection) {
  if (selection) *selection = nullptr;
  return E_NOTIMPL;
}

}  // namespace geostore
