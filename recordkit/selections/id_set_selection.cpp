#include "selections/id_set_selection.h"

#include <interfaces/geodatabase/table_impl.h>
#include <platform/bstring.h>
#include <platform/connpt.h>
#include <platform/guarded.h>
#include <recordkitlib/cursor_util.h>
#include <recordkitlib/sql_in_list.h>
#include <zyqcore/create_instance.h>

#include <algorithm>
#include <new>
#include <set>

#include "selections/id_cursor_from_memory.h"
#include "selections/select_from_memory_cursor.h"
#include "selections/selection_support.h"

namespace recordkit {

IdSetSelection::IdSetSelection(IUnknown* outer) : framework::Unknown(outer) {}

IdSetSelection::IdSetSelection(ITable* table, IFIDSet* ids)
    : framework::Unknown(nullptr), table_(table), ids_(ids) {
  UpdateCount();
}

IdSetSelection::~IdSetSelection() { DisconnectEvents(); }

HRESULT IdSetSelection::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_ISelectionSet || riid == IID_ISelectionSet2)
    return AnswerInterface(static_cast<ISelectionSet2*>(this), object);
  if (riid == IID_ISelectionSetImpl || riid == IID_ISelectionSetImpl2) {
    return AnswerInterface(static_cast<ISelectionSetImpl2*>(this), object);
  }
  if (riid == IID_IObjectClassEvents)
    return AnswerInterface(static_cast<IObjectClassEvents*>(this), object);
  if (riid == IID_IWorkspaceEditEvents)
    return AnswerInterface(static_cast<IWorkspaceEditEvents*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

void IdSetSelection::TakeTable(ITable* table) {
  if (table_.get() != table) {
    DisconnectEvents();
    table_ = ComPtr<ITable>(table);
  }
  count_ = 0;
}

void IdSetSelection::ReleaseInMemorySelection() {
  std::vector<ComPtr<IRow>> rows = std::move(rows_);
  rows_.clear();
  count_ = 0;
}

HRESULT IdSetSelection::ConnectToEvents() {
  DisconnectEvents();
  undoRedoInfo_.reset();
  if (table_) table_->QueryInterface(IID_ILastUndoRedoInfo, undoRedoInfo_.put_void());
  ComPtr<IDataset> dataset;
  workspace_.reset();
  if (table_ && SUCCEEDED(table_->QueryInterface(IID_IDataset, dataset.put_void())) && dataset) {
    dataset->get_Workspace(workspace_.put());
  }
  ComPtr<IConnectionPointContainer> points;
  if (workspace_ &&
      SUCCEEDED(workspace_->QueryInterface(IID_IConnectionPointContainer, points.put_void())) &&
      points &&
      SUCCEEDED(ZyqCreateInstance(CLSID_WorkspaceEditEventsHelper, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IConnectionHelper, editEventsHelper_.put_void()))) {
    editEventsHelper_->Advise(static_cast<IWorkspaceEditEvents*>(this), &IID_IWorkspaceEditEvents,
                              workspace_.get());
  }
  points.reset();
  if (table_ &&
      SUCCEEDED(table_->QueryInterface(IID_IConnectionPointContainer, points.put_void())) &&
      points &&
      SUCCEEDED(ZyqCreateInstance(CLSID_ObjectClassEventsHelper, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IConnectionHelper, classEventsHelper_.put_void()))) {
    classEventsHelper_->Advise(static_cast<IObjectClassEvents*>(this), &IID_IObjectClassEvents,
                               table_.get());
  }
  return S_OK;
}

void IdSetSelection::DisconnectEvents() {
  if (editEventsHelper_ && workspace_) editEventsHelper_->Unadvise(workspace_.get());
  editEventsHelper_.reset();
  if (classEventsHelper_ && table_) classEventsHelper_->Unadvise(table_.get());
  classEventsHelper_.reset();
}

// ---- ISelectionSet

HRESULT IdSetSelection::get_FullName(IName** name) {
  if (!name) return E_POINTER;
  *name = nullptr;
  return E_NOTIMPL;
}

HRESULT IdSetSelection::get_Target(ITable** table) {
  if (!table) return E_POINTER;
  return table_.CopyTo(table);
}

HRESULT IdSetSelection::MakePermanent() { return E_NOTIMPL; }

HRESULT IdSetSelection::get_Count(LONG* count) {
  if (!count) return E_POINTER;
  *count = 0;
  HRESULT hr = RemoveDeletedOIDs();
  if (FAILED(hr)) return hr;
  *count = count_;
  return S_OK;
}

HRESULT IdSetSelection::IndexOfId(LONG oid, LONG* index) {
  *index = -1;
  for (size_t i = 0; i < rows_.size(); ++i) {
    LONG held = -1;
    HRESULT hr = rows_[i]->get_OID(&held);
    if (FAILED(hr)) return hr;
    if (held == oid) {
      *index = static_cast<LONG>(i);
      break;
    }
  }
  return S_OK;
}

HRESULT IdSetSelection::Add(LONG oid) {
  if (inMemory_) {
    LONG index = -1;
    HRESULT hr = IndexOfId(oid, &index);
    if (FAILED(hr)) return hr;
    if (index >= 0) return S_OK;
    ComPtr<IRow> row;
    if (!table_ || FAILED(table_->GetRow(oid, row.put())) || !row) return E_FAIL;
    return AddRow(row.get());
  }
  if (!ids_ && FAILED(CreateIdSet())) return E_OUTOFMEMORY;
  ids_->Add(oid);
  return UpdateCount();
}

HRESULT IdSetSelection::AddList(LONG count, LONG* oids) {
  if (count <= 0) return S_OK;
  if (!oids) return E_POINTER;
  return Guarded([&] {
    if (!inMemory_) {
      if (!ids_ && FAILED(CreateIdSet())) return E_OUTOFMEMORY;
      for (LONG i = 0; i < count; ++i) ids_->Add(oids[i]);
      return UpdateCount();
    }
    // Each ID not yet held is fetched once, also when the list names it more than once, so that
    // no row is held twice and the count stays the number of distinct rows.
    std::vector<LONG> wanted;
    std::set<LONG> asked;
    for (LONG i = 0; i < count; ++i) {
      LONG index = -1;
      HRESULT hr = IndexOfId(oids[i], &index);
      if (FAILED(hr)) return hr;
      if (index < 0 && asked.insert(oids[i]).second) wanted.push_back(oids[i]);
    }
    if (wanted.empty()) return S_OK;
    VARIANT list;
    HRESULT hr = selections::IdArrayVariant(wanted, &list);
    if (FAILED(hr)) return hr;
    ComPtr<ICursor> cursor;
    hr = table_ ? table_->GetRows(list, VARIANT_FALSE, cursor.put()) : E_FAIL;
    VariantClear(&list);
    if (FAILED(hr) || !cursor) return E_FAIL;
    ComPtr<IRow> row;
    while ((hr = cursor->NextRow(row.put())) == S_OK) {
      if (FAILED(hr = AddRow(row.get()))) return hr;
    }
    // A fetch that fails is reported, not taken for the end of the rows.
    return FAILED(hr) ? E_FAIL : S_OK;
  });
}

HRESULT IdSetSelection::RemoveList(LONG count, LONG* oids) {
  if (count <= 0) return S_OK;
  if (!oids) return E_POINTER;
  if (!inMemory_) {
    if (ids_) {
      for (LONG i = 0; i < count; ++i) ids_->Delete(oids[i]);
    }
    return FAILED(UpdateCount()) ? E_FAIL : S_OK;
  }
  return Guarded([&] {
    std::vector<LONG> gone(oids, oids + count);
    std::vector<ComPtr<IRow>> kept;
    for (auto& row : rows_) {
      LONG oid = -1;
      if (FAILED(row->get_OID(&oid)) || std::find(gone.begin(), gone.end(), oid) == gone.end())
        kept.push_back(row);
    }
    rows_.swap(kept);
    count_ = static_cast<LONG>(rows_.size());
    return S_OK;
  });
}

HRESULT IdSetSelection::RemoveDeletedOIDs() {
  if (pendingDeletions_.empty()) return S_OK;
  std::vector<LONG> pending = std::move(pendingDeletions_);
  pendingDeletions_.clear();
  return Guarded([&] {
    HRESULT hr = RemoveList(static_cast<LONG>(pending.size()), pending.data());
    if (FAILED(hr)) {
      // The deletions stay pending for the next count or refresh: dropping them would leave the
      // deleted rows selected and counted for good.
      pendingDeletions_.insert(pendingDeletions_.begin(), pending.begin(), pending.end());
    }
    return hr;
  });
}

HRESULT IdSetSelection::Combine(ISelectionSet* other, ovixSetOperation operation,
                                ISelectionSet** result) {
  if (!other || !result) return E_POINTER;
  *result = nullptr;
  bool otherInMemory = false;
  if (!IsPartner(other, &otherInMemory)) return E_NOINTERFACE;
  if (operation < ovixSetUnion || operation > ovixSetSymDifference) return E_FAIL;
  if (inMemory_ && otherInMemory) {
    ComPtr<ISelectionSetImpl> impl;
    LONG otherCount = 0;
    if (FAILED(other->QueryInterface(IID_ISelectionSetImpl, impl.put_void())) || !impl ||
        FAILED(impl->RowCount(&otherCount))) {
      return E_FAIL;
    }
    if (otherCount + count_ < selections::kMemoryLimit)
      return CombineInMemory(other, operation, result);
  }
  ComPtr<ISelectionSetImpl> theirs;
  if (FAILED(Flush()) || FAILED(other->QueryInterface(IID_ISelectionSetImpl, theirs.put_void())) ||
      !theirs || FAILED(theirs->Flush())) {
    return E_FAIL;
  }
  if (!ids_ && FAILED(CreateIdSet())) return E_OUTOFMEMORY;
  return CombineIdSets(other, operation, result);
}

HRESULT IdSetSelection::CombineInMemory(ISelectionSet* other, ovixSetOperation operation,
                                        ISelectionSet** result) {
  IdSetSelection* made = NewSelection();
  if (!made) return E_OUTOFMEMORY;
  ComPtr<ISelectionSet> keep = ComPtr<ISelectionSet>::Adopt(made->Self());
  HRESULT hr = made->InitNew(table_.get(), CallerWorkspace(), nullptr);
  ComPtr<ISelectionSetImpl> theirs;
  if (SUCCEEDED(hr) &&
      (FAILED(other->QueryInterface(IID_ISelectionSetImpl, theirs.put_void())) || !theirs))
    hr = E_FAIL;
  LONG otherCount = 0;
  if (SUCCEEDED(hr)) hr = theirs->RowCount(&otherCount);
  auto held = [](ISelectionSetImpl* set, IRow* row, bool* found) {
    VARIANT_BOOL answer = VARIANT_FALSE;
    HRESULT result = set->FindRow(row, &answer);
    *found = answer == VARIANT_TRUE;
    return result;
  };
  ISelectionSetImpl* mine = static_cast<ISelectionSetImpl2*>(this);
  bool keepMine = operation != ovixSetIntersection;
  bool addTheirs = operation != ovixSetDifference;
  // This set's rows: all for the union, those the other lacks for the differences.
  for (size_t i = 0; SUCCEEDED(hr) && keepMine && i < rows_.size(); ++i) {
    bool found = false;
    if (operation != ovixSetUnion && FAILED(hr = held(theirs.get(), rows_[i].get(), &found))) break;
    if (!found) hr = made->AddRow(rows_[i].get());
  }
  // The other's rows: those this set holds for the intersection, those it lacks otherwise.
  for (LONG i = 0; SUCCEEDED(hr) && addTheirs && i < otherCount; ++i) {
    ComPtr<IRow> row;
    if (FAILED(hr = theirs->get_Row(i, row.put()))) break;
    bool found = false;
    if (FAILED(hr = held(mine, row.get(), &found))) break;
    if (found == (operation == ovixSetIntersection)) hr = made->AddRow(row.get());
  }
  if (FAILED(hr)) return hr;
  *result = keep.detach();
  return S_OK;
}

HRESULT IdSetSelection::OpenCursor(IQueryFilter* filter, VARIANT_BOOL recycling, bool update,
                                   bool basic, ICursor** cursor) {
  if (!cursor) return E_POINTER;
  *cursor = nullptr;
  VARIANT_BOOL updateFlag = update ? VARIANT_TRUE : VARIANT_FALSE;
  VARIANT_BOOL basicFlag = basic ? VARIANT_TRUE : VARIANT_FALSE;
  if (inMemory_ && !Restricts(filter)) {
    auto* made = new (std::nothrow) SelectFromMemoryCursor();
    if (!made) return E_OUTOFMEMORY;
    return selections::HandOutInitialized(
        made,
        [&](SelectFromMemoryCursor* c) {
          return c->Initialize(Self(), filter, count_, recycling, updateFlag, basicFlag);
        },
        cursor);
  }
  if (inMemory_ && FAILED(Flush())) return E_FAIL;
  HRESULT hr = EnsureStore();
  if (FAILED(hr)) return hr;
  return SearchIdSet(filter, recycling, update, basic, cursor);
}

bool IdSetSelection::Restricts(IQueryFilter* filter) { return selections::IsRestriction(filter); }

HRESULT IdSetSelection::EnsureStore() {
  return ids_ || SUCCEEDED(CreateIdSet()) ? S_OK : E_OUTOFMEMORY;
}

HRESULT IdSetSelection::Search(IQueryFilter* filter, VARIANT_BOOL recycling, ICursor** cursor) {
  return OpenCursor(filter, recycling, false, false, cursor);
}

HRESULT IdSetSelection::Update(IQueryFilter* filter, VARIANT_BOOL recycling, ICursor** cursor) {
  return OpenCursor(filter, recycling, true, false, cursor);
}

HRESULT IdSetSelection::UpdateBasic(IQueryFilter* filter, VARIANT_BOOL recycling,
                                    ICursor** cursor) {
  return OpenCursor(filter, recycling, true, true, cursor);
}

HRESULT IdSetSelection::Select(IQueryFilter* filter, ovixSelectionType, ovixSelectionOption option,
                               IWorkspace* workspace, ISelectionSet** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  HRESULT hr = Flush();
  if (FAILED(hr)) return SubSelectionFailure(hr);
  ComPtr<ICursor> cursor;
  if (option != ovixSelectionOptionEmpty) {
    ComPtr<IQueryFilter> copy;
    BString oidField;
    if (FAILED(recordkitlib::CursorUtil::CloneFilter(filter, copy.put())) || !copy ||
        FAILED(selections::OidFieldName(table_.get(), &oidField)) ||
        FAILED(copy->put_SubFields(oidField.get()))) {
      return E_FAIL;
    }
    if (FAILED(hr = Search(copy.get(), VARIANT_TRUE, cursor.put()))) return hr;
  }
  IdSetSelection* made = NewSelection();
  if (!made) return E_OUTOFMEMORY;
  ComPtr<ISelectionSet> keep = ComPtr<ISelectionSet>::Adopt(made->Self());
  if (FAILED(hr = made->CreateFromCursor(table_.get(), cursor.get(), option, workspace)))
    return SubSelectionFailure(hr);
  *result = keep.detach();
  return S_OK;
}

HRESULT IdSetSelection::Refresh() {
  if (!inMemory_) return S_OK;
  HRESULT hr = RemoveDeletedOIDs();
  if (FAILED(hr)) return hr;
  if (count_ == 0) return S_OK;
  return Guarded([&] {
    ComPtr<ITable> table;
    BString oidField;
    if (FAILED(rows_.front()->get_Table(table.put())) || !table ||
        FAILED(selections::OidFieldName(table.get(), &oidField))) {
      return E_FAIL;
    }
    std::vector<LONG> ids;
    for (auto& row : rows_) {
      LONG oid = -1;
      if (FAILED(row->get_OID(&oid))) return E_FAIL;
      ids.push_back(oid);
    }
    // The rows are read again in queries of a bounded ID list; the held rows are given up only once
    // every query has succeeded, so a failed re-query leaves the selection as it was.
    std::vector<ComPtr<IRow>> fresh;
    // Each query's ID list stays within the longest where clause the table's workspace accepts.
    std::vector<std::wstring> clauses = recordkitlib::sql_in_list::IdClauses(
        oidField.get(), ids, selections::kIdsPerQuery,
        static_cast<size_t>(selections::WSWhereLength(table.get())));
    if (clauses.empty()) return E_FAIL;
    for (const std::wstring& clause : clauses) {
      ComPtr<IQueryFilter> filter;
      ComPtr<ICursor> cursor;
      if (FAILED(selections::NewWhereFilter(clause, filter.put())) ||
          FAILED(table->Search(filter.get(), VARIANT_FALSE, cursor.put())) || !cursor) {
        return E_FAIL;
      }
      ComPtr<IRow> row;
      while ((hr = cursor->NextRow(row.put())) == S_OK) fresh.push_back(row);
      if (FAILED(hr)) return E_FAIL;
    }
    rows_.swap(fresh);
    count_ = static_cast<LONG>(rows_.size());
    return S_OK;
  });
}

HRESULT IdSetSelection::get_IDs(IEnumIDs** ids) {
  if (!ids) return E_POINTER;
  *ids = nullptr;
  if (inMemory_) {
    auto* made = new (std::nothrow) IDCursorFromMemory();
    if (!made) return E_OUTOFMEMORY;
    return selections::HandOutInitialized(
        made, [&](IDCursorFromMemory* c) { return c->Initialize(Self(), count_); }, ids);
  }
  if (!ids_ && FAILED(CreateIdSet())) return E_OUTOFMEMORY;
  ComPtr<IFIDSet2> walkable;
  if (FAILED(ids_->QueryInterface(IID_IFIDSet2, walkable.put_void())) || !walkable) return E_FAIL;
  return walkable->get_IDs(ids);
}

// ---- ISelectionSetImpl

HRESULT IdSetSelection::InitNew(ITable* table, IWorkspace*, ITable*) {
  TakeTable(table);
  ReleaseInMemorySelection();
  ids_.reset();
  inMemory_ = true;
  return ConnectToEvents();
}

HRESULT IdSetSelection::CreateNew(ITable* table, IQueryFilter* filter, ovixSelectionType type,
                                  ovixSelectionOption option, IWorkspace*) {
  TakeTable(table);
  if (!table_) return E_POINTER;
  ComPtr<IQueryFilter> copy;
  if (FAILED(recordkitlib::CursorUtil::CloneFilter(filter, copy.put())) || !copy) return E_FAIL;
  HRESULT hr = S_OK;
  switch (type) {
    case ovixSelectionTypeSnapshot:
      hr = CreateInMemorySelection(copy.get(), option);
      // More rows match than memory takes: the selection keeps their IDs instead.
      if (hr == S_FALSE) hr = CreateIdSetSelection(copy.get(), option);
      break;
    case ovixSelectionTypeIDSet:
    case ovixSelectionTypeHybrid: hr = CreateIdSetSelection(copy.get(), option); break;
    default: return E_INVALIDARG;
  }
  if (FAILED(hr)) return hr;
  ConnectToEvents();
  return S_OK;
}

HRESULT IdSetSelection::CreateInMemorySelection(IQueryFilter* filter, ovixSelectionOption option) {
  ReleaseInMemorySelection();
  ids_.reset();
  inMemory_ = true;
  if (option == ovixSelectionOptionEmpty) return S_OK;
  HRESULT hr = filter->put_SubFields(BString(L"*"));
  ComPtr<ICursor> cursor;
  if (FAILED(hr) || FAILED(hr = table_->Search(filter, VARIANT_FALSE, cursor.put()))) return hr;
  try {
    ComPtr<IRow> row;
    while ((hr = cursor->NextRow(row.put())) == S_OK) {
      rows_.push_back(row);
      count_ = static_cast<LONG>(rows_.size());
      if (option == ovixSelectionOptionOnlyOne) return S_OK;
      if (count_ > selections::kMemoryLimit) {
        ReleaseInMemorySelection();
        return S_FALSE;
      }
    }
    // A search that fails part way gives no selection rather than the rows read before it.
    if (FAILED(hr)) {
      ReleaseInMemorySelection();
      return hr;
    }
  } catch (const std::bad_alloc&) {
    count_ = static_cast<LONG>(rows_.size());
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT IdSetSelection::CreateIdSetSelection(IQueryFilter* filter, ovixSelectionOption option) {
  ReleaseInMemorySelection();
  inMemory_ = false;
  HRESULT hr = CreateIdSet();
  if (FAILED(hr)) return hr;
  if (option == ovixSelectionOptionEmpty) return S_OK;
  return FillIdSet(filter, option);
}

HRESULT IdSetSelection::FillIdSet(IQueryFilter* filter, ovixSelectionOption option) {
  BString oidField;
  if (FAILED(selections::OidFieldName(table_.get(), &oidField)) ||
      FAILED(filter->put_SubFields(oidField.get())))
    return E_FAIL;
  ComPtr<ICursor> cursor;
  HRESULT hr = table_->Search(filter, VARIANT_TRUE, cursor.put());
  if (FAILED(hr)) return hr;
  return InsertObjectIDs(option == ovixSelectionOptionOnlyOne, cursor.get());
}

HRESULT IdSetSelection::InsertObjectIDs(bool firstOnly, ICursor* cursor) {
  if (!cursor) return E_POINTER;
  ComPtr<IRow> row;
  HRESULT hr = S_OK;
  while ((hr = cursor->NextRow(row.put())) == S_OK) {
    LONG oid = -1;
    if (FAILED(hr = row->get_OID(&oid))) return hr;
    if (FAILED(hr = ids_->Add(oid))) return hr;
    if (firstOnly) break;
  }
  if (FAILED(hr)) return hr;
  return UpdateCount();
}

HRESULT IdSetSelection::CreateFromCursor(ITable* table, ICursor* cursor, ovixSelectionOption option,
                                         IWorkspace*) {
  TakeTable(table);
  ReleaseInMemorySelection();
  inMemory_ = false;
  HRESULT hr = CreateIdSet();
  if (FAILED(hr)) return hr;
  if (option == ovixSelectionOptionNormal || option == ovixSelectionOptionOnlyOne) {
    if (FAILED(hr = InsertObjectIDs(option == ovixSelectionOptionOnlyOne, cursor))) return hr;
  }
  ConnectToEvents();
  return S_OK;
}

HRESULT IdSetSelection::Flush() {
  if (!inMemory_) return S_OK;
  HRESULT hr = CreateIdSet();
  if (FAILED(hr)) return E_FAIL;
  for (auto& row : rows_) {
    LONG oid = -1;
    if (FAILED(row->get_OID(&oid)) || FAILED(ids_->Add(oid))) return E_FAIL;
  }
  ReleaseInMemorySelection();
  inMemory_ = false;
  return UpdateCount();
}

HRESULT IdSetSelection::UpdateCount() {
  if (inMemory_) {
    count_ = static_cast<LONG>(rows_.size());
    return S_OK;
  }
  count_ = 0;
  return ids_ ? ids_->Count(&count_) : S_OK;
}

HRESULT IdSetSelection::RowCount(LONG* count) {
  if (!count) return E_POINTER;
  *count = count_;
  return S_OK;
}

HRESULT IdSetSelection::get_Row(LONG index, IRow** row) {
  if (!row) return E_POINTER;
  *row = nullptr;
  if (!inMemory_ || index < 0 || index >= static_cast<LONG>(rows_.size())) return E_FAIL;
  return rows_[static_cast<size_t>(index)].CopyTo(row);
}

HRESULT IdSetSelection::AddRow(IRow* row) {
  if (!row) return E_POINTER;
  if (!inMemory_) return E_FAIL;
  return Guarded([&] {
    rows_.push_back(ComPtr<IRow>(row));
    count_ = static_cast<LONG>(rows_.size());
    return S_OK;
  });
}

HRESULT IdSetSelection::FindRow(IRow* row, VARIANT_BOOL* found) {
  if (!row || !found) return E_POINTER;
  *found = VARIANT_FALSE;
  if (!inMemory_) return E_FAIL;
  LONG oid = -1, index = -1;
  HRESULT hr = row->get_OID(&oid);
  if (FAILED(hr) || FAILED(hr = IndexOfId(oid, &index))) return hr;
  *found = index >= 0 ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT IdSetSelection::OpenExisting(IWorkspace*, LONG) { return E_NOTIMPL; }

HRESULT IdSetSelection::get_Workspace(IWorkspace** workspace) {
  if (!workspace) return E_POINTER;
  *workspace = nullptr;
  return S_OK;
}

HRESULT IdSetSelection::get_ID(LONG* id) {
  if (!id) return E_POINTER;
  *id = -1;
  return E_NOTIMPL;
}

HRESULT IdSetSelection::get_Table(ITable** table) {
  if (!table) return E_POINTER;
  *table = nullptr;
  return E_NOTIMPL;
}

HRESULT IdSetSelection::get_IsInMemory(VARIANT_BOOL* inMemory) {
  if (!inMemory) return E_POINTER;
  *inMemory = inMemory_ ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

// ---- events

HRESULT IdSetSelection::OnCreate(IObject*) { return S_OK; }
HRESULT IdSetSelection::OnChange(IObject*) { return S_OK; }

HRESULT IdSetSelection::OnDelete(IObject* object) {
  if (!object) return S_OK;
  LONG oid = -1;
  if (FAILED(object->get_OID(&oid))) return S_OK;
  return Guarded([&] {
    pendingDeletions_.push_back(oid);
    return S_OK;
  });
}

HRESULT IdSetSelection::OnStartEditing(VARIANT_BOOL) { return inMemory_ ? Refresh() : S_OK; }
HRESULT IdSetSelection::OnStopEditing(VARIANT_BOOL) { return inMemory_ ? Refresh() : S_OK; }
HRESULT IdSetSelection::OnStartEditOperation() { return S_OK; }
HRESULT IdSetSelection::OnAbortEditOperation() { return S_OK; }
HRESULT IdSetSelection::OnStopEditOperation() { return S_OK; }
HRESULT IdSetSelection::OnUndoEditOperation() {
  if (inMemory_) return Refresh();
  // Rows that the undone operation had made are gone again: their IDs leave the stored form.
  // Rows that it brings back are not added.
  VARIANT_BOOL active = VARIANT_FALSE;
  LONG count = 0;
  if (!undoRedoInfo_ || FAILED(undoRedoInfo_->GetUndoRedoInfoActive(&active)) ||
      active != VARIANT_TRUE || FAILED(undoRedoInfo_->GetDeleteCount(&count)) || count <= 0) {
    return S_OK;
  }
  return Guarded([&] {
    std::vector<LONG> deleted(static_cast<size_t>(count));
    if (FAILED(undoRedoInfo_->GetDeleteOIDS(count, deleted.data()))) return S_OK;
    return RemoveList(count, deleted.data());
  });
}
HRESULT IdSetSelection::OnRedoEditOperation() { return S_OK; }

}  // namespace recordkit
