// Storing and deleting: the row fires its hooks on its controlling unknown, sits in its table's
// change set while the table sends its notifications, then hands itself to the table to be written
// or removed, and drops its change records once written.
#include <interfaces/geodatabase/result_codes.h>
#include <interfaces/geodatabase/table_impl.h>
#include <interfaces/geodatabase/workspaces.h>
#include <platform/guarded.h>
#include <recordkitlib/recordkit_util.h>
#include <zyqcore/create_instance.h>

#include "rows/feature.h"
#include "rows/optional_query.h"

namespace recordkit {

namespace {

ComPtr<ISet> NewSet() {
  ComPtr<ISet> set;
  ZyqCreateInstance(CLSID_Set, nullptr, CLSCTX_ALL, IID_ISet, set.put_void());
  return set;
}

}  // namespace

ComPtr<IRow> Feature::OuterRow() {
  ComPtr<IRow> row;
  ControllingUnknown()->QueryInterface(IID_IRow, row.put_void());
  return row;
}

HRESULT Feature::OuterEvents(ComPtr<IRowEvents>* events) {
  ComPtr<IUnknown> outer;
  ControllingUnknown()->QueryInterface(IID_IUnknown, outer.put_void());
  if (outer) outer->QueryInterface(IID_IRowEvents, events->put_void());
  if (!*events) return recordkitlib::RecordkitUtil::ChainError(GDB_E_NO_ROW_EVENTS, IID_IRowEvents);
  return S_OK;
}

HRESULT Feature::Store() { return isNew_ ? WriteNewRow() : WriteChangedRow(); }

HRESULT Feature::Delete() { return RemoveDeletedRow(); }

HRESULT Feature::WriteNewRow() {
  ComPtr<IRowEvents> events;
  HRESULT hr = OuterEvents(&events);
  if (FAILED(hr)) return hr;
  // Cleared before any hook runs, so that a hook storing the row again takes the changed-row path.
  isNew_ = false;
  return WriteThroughChangeSet([&](ITableRowNotifImpl* notif, IRow* row) {
    HRESULT result = events->OnNew();
    if (SUCCEEDED(result) && notif) result = notif->SendCreateNotifications(row);
    return result;
  });
}

HRESULT Feature::WriteChangedRow() { return WriteChangedRowEx(VARIANT_FALSE); }

HRESULT Feature::WriteChangedRowEx(VARIANT_BOOL skipEventsFlag) {
  ComPtr<IRowEvents> events;
  HRESULT hr = OuterEvents(&events);
  if (FAILED(hr)) return hr;
  if (isRecycling_) {
    ComPtr<IDatasetEdit> edit = TableAs<IDatasetEdit>();
    VARIANT_BOOL edited = VARIANT_FALSE;
    if (edit && SUCCEEDED(edit->IsBeingEdited(&edited)) && edited) {
      return recordkitlib::RecordkitUtil::ChainError(GDB_E_RECYCLED_ROW_IN_EDIT, IID_IRowEvents);
    }
  }
  bool skipEvents = skipEventsFlag != VARIANT_FALSE;
  return WriteThroughChangeSet([&](ITableRowNotifImpl* notif, IRow* row) {
    if (!skipEvents) {
      HRESULT result = events->OnChanged();
      if (FAILED(result)) return result;
    }
    if (!skipEvents && TopologyIsValidatingQuietly()) skipEvents = true;
    if (!skipEvents && notif) return notif->SendChangeNotifications(row);
    return S_OK;
  });
}

HRESULT Feature::WriteMovedRow(ILine* moveVector) {
  return WriteTransformedRow([&](ITableNotifImpl* notif, IObject* object) {
    return notif->SendMoveNotifications(object, moveVector);
  });
}

HRESULT Feature::WriteRotatedRow(IPoint* origin, double angle) {
  return WriteTransformedRow([&](ITableNotifImpl* notif, IObject* object) {
    return notif->SendRotateNotifications(object, origin, angle);
  });
}

HRESULT Feature::WriteTransformedRow(
    const std::function<HRESULT(ITableNotifImpl*, IObject*)>& notify) {
  ComPtr<IRowEvents> events;
  HRESULT hr = OuterEvents(&events);
  if (FAILED(hr)) return hr;
  return WriteThroughChangeSet([&](ITableRowNotifImpl*, IRow*) {
    HRESULT result = events->OnChanged();
    if (FAILED(result)) return result;
    ComPtr<ITableNotifImpl> tableNotif = TableAs<ITableNotifImpl>();
    if (!tableNotif) return S_OK;
    ComPtr<IObject> object;
    ControllingUnknown()->QueryInterface(IID_IObject, object.put_void());
    return notify(tableNotif.get(), object.get());
  });
}

bool Feature::TopologyIsValidatingQuietly() {
  ComPtr<ITopologyClass> topologyClass = TableAs<ITopologyClass>();
  VARIANT_BOOL inTopology = VARIANT_FALSE;
  VARIANT_BOOL notifyOnValidate = VARIANT_TRUE;
  if (!topologyClass || FAILED(topologyClass->get_IsInTopology(&inTopology)) || !inTopology ||
      FAILED(topologyClass->get_EventNotificationOnValidate(&notifyOnValidate)) ||
      notifyOnValidate) {
    return false;
  }
  ComPtr<ITopology> topology;
  ComPtr<ITopologyImpl> topologyImpl;
  VARIANT_BOOL validating = VARIANT_FALSE;
  return SUCCEEDED(topologyClass->get_Topology(topology.put())) && topology &&
         (topologyImpl = QueryOptional<ITopologyImpl>(topology)) &&
         SUCCEEDED(topologyImpl->get_IsValidating(&validating)) && validating;
}

HRESULT Feature::WriteThroughChangeSet(
    const std::function<HRESULT(ITableRowNotifImpl*, IRow*)>& steps) {
  ComPtr<ITableRowNotifImpl> notif = TableAs<ITableRowNotifImpl>();
  ComPtr<IRow> row = OuterRow();
  bool added = false;
  HRESULT hr = S_OK;
  if (notif) {
    hr = notif->AddToChangeSet(row.get());
    if (FAILED(hr)) return hr;
    // S_FALSE: the row was in the change set before this store and stays there.
    added = hr == S_OK;
  }
  hr = steps(notif.get(), row.get());
  if (added) notif->RemoveFromChangeSet(row.get());
  if (FAILED(hr)) return hr;
  hr = Write();
  if (SUCCEEDED(hr)) hr = MarkAsWritten();
  return hr;
}

HRESULT Feature::Write() {
  ComPtr<ITableWriteImpl> write = TableAs<ITableWriteImpl>();
  if (!write) return E_FAIL;
  return write->WriteRowEx(OuterRow().get());
}

HRESULT Feature::MarkAsWritten() {
  isNew_ = false;
  ReleaseOriginalValues();
  if (ComPtr<IGeometry> shape = CurrentShape()) {
    CaptureOriginalEnvelope(shape.get());
    ComPtr<IGeometry4> marker;
    marker = QueryOptional<IGeometry4>(shape);
    if (marker) marker->put_GeometryChanged(VARIANT_FALSE);
  }
  return S_OK;
}

HRESULT Feature::RemoveDeletedRow() {
  if (!table_ || isDeleted_) return E_FAIL;
  ComPtr<ISet> set = NewSet();
  if (!set) return E_FAIL;
  ComPtr<IRow> row = OuterRow();
  HRESULT hr = set->Add(row.get());
  if (FAILED(hr)) return hr;
  ComPtr<ITableWrite> write = TableAs<ITableWrite>();
  if (!write) return E_FAIL;
  if (FAILED(hr = write->RemoveDeletedRows(set.get()))) return hr;
  isDeleted_ = true;
  return S_OK;
}

HRESULT Feature::Remove() {
  if (!table_ || isDeleted_) return E_FAIL;
  if (ComPtr<ITableWriteImpl> write = TableAs<ITableWriteImpl>()) {
    if (FAILED(write->RemoveRowEx(OuterRow().get()))) return E_FAIL;
  }
  isDeleted_ = true;
  return S_OK;
}

HRESULT Feature::MarkAsDeleted() {
  isDeleted_ = true;
  return S_OK;
}

HRESULT Feature::DeleteSet(ISet* rows) {
  if (!rows) return E_POINTER;
  if (!table_) return E_FAIL;
  ComPtr<ISet> ours;
  if (FAILED(ExtractRowsForThisClass(rows, ours.put(), true))) return E_FAIL;
  ComPtr<ITableWrite> write = TableAs<ITableWrite>();
  if (!write) return E_FAIL;
  HRESULT hr = write->RemoveDeletedRows(ours.get());
  return FAILED(hr) ? hr : S_OK;
}

HRESULT Feature::ExtractRowsForThisClass(ISet* rows, ISet** result, bool takeOut) {
  if (!table_ || !rows || !result) return E_FAIL;
  *result = nullptr;
  if (FAILED(rows->Reset())) return E_FAIL;
  return Guarded([&] {
    ComPtr<ISet> found = NewSet();
    if (!found) return E_FAIL;
    ComPtr<IUnknown> tableIdentity;
    table_->QueryInterface(IID_IUnknown, tableIdentity.put_void());

    // Members are collected first and taken out afterwards, so that removing from the set does not
    // disturb the walk over it.
    std::vector<ComPtr<IUnknown>> takenOut;
    for (;;) {
      ComPtr<IUnknown> member;
      HRESULT hr = rows->Next(member.put());
      if (FAILED(hr)) return E_FAIL;
      if (hr != S_OK || !member) break;
      ComPtr<IUnknown> memberTable;
      ComPtr<ITopologyFeatureImpl> topologyFeature;
      topologyFeature = QueryOptional<ITopologyFeatureImpl>(member);
      if (topologyFeature) {
        if (FAILED(topologyFeature->get_Table(memberTable.put()))) return E_FAIL;
      } else {
        ComPtr<IRow> memberRow;
        ComPtr<ITable> table;
        if (FAILED(member->QueryInterface(IID_IRow, memberRow.put_void())) || !memberRow ||
            FAILED(memberRow->get_Table(table.put())) || !table) {
          return E_FAIL;
        }
        table->QueryInterface(IID_IUnknown, memberTable.put_void());
      }
      if (!memberTable) return E_FAIL;
      ComPtr<IUnknown> memberIdentity;
      memberTable->QueryInterface(IID_IUnknown, memberIdentity.put_void());
      if (memberIdentity.get() != tableIdentity.get()) continue;

      ComPtr<IRowSetup> setup;
      VARIANT_BOOL deleted = VARIANT_TRUE;
      if (SUCCEEDED(member->QueryInterface(IID_IRowSetup, setup.put_void())) && setup &&
          SUCCEEDED(setup->get_IsDeleted(&deleted)) && !deleted) {
        if (FAILED(found->Add(member.get()))) return E_FAIL;
      }
      if (takeOut) takenOut.push_back(member);
    }
    for (const ComPtr<IUnknown>& member : takenOut) {
      if (FAILED(rows->Remove(member.get()))) return E_FAIL;
    }
    if (FAILED(rows->Reset()) || FAILED(found->Reset())) return E_FAIL;
    *result = found.detach();
    return S_OK;
  });
}

HRESULT Feature::WorkspaceNotification(ComPtr<IWorkspaceNotification>* notification) {
  ComPtr<IDataset> dataset = TableAs<IDataset>();
  if (!dataset) return E_FAIL;
  ComPtr<IWorkspace> workspace;
  if (FAILED(dataset->get_Workspace(workspace.put())) || !workspace) return E_FAIL;
  workspace->QueryInterface(IID_IWorkspaceNotification, notification->put_void());
  return *notification ? S_OK : S_FALSE;
}

HRESULT Feature::CreateNotificationContext(ISet* objects, VARIANT_BOOL* created) {
  if (!created) return E_POINTER;
  *created = VARIANT_FALSE;
  ComPtr<IWorkspaceNotification> notification;
  HRESULT hr = WorkspaceNotification(&notification);
  if (hr != S_OK) return FAILED(hr) ? hr : S_OK;
  return notification->CreateNotificationContext(objects, created);
}

HRESULT Feature::ClearNotificationContext() {
  ComPtr<IWorkspaceNotification> notification;
  HRESULT hr = WorkspaceNotification(&notification);
  if (hr != S_OK) return FAILED(hr) ? hr : S_OK;
  return notification->ClearNotificationContext();
}

}  // namespace recordkit
