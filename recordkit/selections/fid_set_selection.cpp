#include "selections/fid_set_selection.h"

#include <interfaces/geodatabase/table_impl.h>
#include <platform/bstring.h>
#include <platform/connpt.h>
#include <recordkitlib/cursor_util.h>
#include <recordkitlib/recordkit_util.h>
#include <recordkitlib/sql_in_list.h>
#include <zyqcore/create_instance.h>

#include <algorithm>
#include <new>

#include "idsets/fid_set.h"
#include "selections/fid_set_select_cursor.h"
#include "selections/id_cursor_from_memory.h"
#include "selections/select_from_memory_cursor.h"
#include "selections/selection_support.h"

namespace {

// Initialises a cursor or enumerator made with new and hands it out through I; on failure it is
// destroyed and the failure answered.
template <class I, class T, class Init>
HRESULT HandOutInitialized(T* made, Init init, I** out) {
  HRESULT hr = init(made);
  if (FAILED(hr)) {
    made->InternalRelease();
    return hr;
  }
  return HandOutNew(made, out);
}

HRESULT OidFieldName(ITable* table, BSTR* name) {
  ComPtr<IClass> schema;
  if (!table || FAILED(table->QueryInterface(IID_IClass, schema.put_void())) || !schema) return E_FAIL;
  return FAILED(schema->get_OIDFieldName(name)) || !*name ? E_FAIL : S_OK;
}

}  // namespace

FIDSetSelection::FIDSetSelection(IUnknown* outer) : Unknown(outer) {}

FIDSetSelection::FIDSetSelection(ITable* table, IFIDSet* ids) : Unknown(nullptr), table_(table) {
  if (ids) ids->QueryInterface(IID_IFIDSet2, ids_.put_void());
  UpdateCount();
}

FIDSetSelection::~FIDSetSelection() { DisconnectEvents(); }

HRESULT FIDSetSelection::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_ISelectionSet || riid == IID_ISelectionSet2) return AnswerInterface(static_cast<ISelectionSet2*>(this), object);
  if (riid == IID_ISelectionSetImpl || riid == IID_ISelectionSetImpl2) {
    return AnswerInterface(static_cast<ISelectionSetImpl2*>(this), object);
  }
  if (riid == IID_IFIDSetSelectionImpl) return AnswerInterface(static_cast<IFIDSetSelectionImpl*>(this), object);
  if (riid == IID_IObjectClassEvents) return AnswerInterface(static_cast<IObjectClassEvents*>(this), object);
  if (riid == IID_IWorkspaceEditEvents) return AnswerInterface(static_cast<IWorkspaceEditEvents*>(this), object);
  return Unknown::InternalQueryInterface(riid, object);
}

HRESULT FIDSetSelection::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_FIDSetSelection;
  return S_OK;
}

void FIDSetSelection::TakeTable(ITable* table) {
  if (table_.get() != table) {
    DisconnectEvents();
    table_ = ComPtr<ITable>(table);
  }
  count_ = 0;
}

HRESULT FIDSetSelection::CreateFIDSet() {
  FIDSet* set = new (std::nothrow) FIDSet(nullptr);
  if (!set) return E_OUTOFMEMORY;
  return HandOutNew(set, ids_.put());
}

void FIDSetSelection::ReleaseInMemorySelection() {
  std::vector<ComPtr<IRow>> rows = std::move(rows_);
  rows_.clear();
  count_ = 0;
}

HRESULT FIDSetSelection::ConnectToEvents() {
  DisconnectEvents();
  ComPtr<IDataset> dataset;
  workspace_.reset();
  if (table_ && SUCCEEDED(table_->QueryInterface(IID_IDataset, dataset.put_void())) && dataset) {
    dataset->get_Workspace(workspace_.put());
  }
  ComPtr<IConnectionPointContainer> points;
  if (workspace_ && SUCCEEDED(workspace_->QueryInterface(IID_IConnectionPointContainer, points.put_void())) && points &&
      SUCCEEDED(ZyqCreateInstance(CLSID_WorkspaceEditEventsHelper, nullptr, CLSCTX_INPROC_SERVER, IID_IConnectionHelper,
                                  editEventsHelper_.put_void()))) {
    editEventsHelper_->Advise(static_cast<IWorkspaceEditEvents*>(this), &IID_IWorkspaceEditEvents, workspace_.get());
  }
  points.reset();
  if (table_ && SUCCEEDED(table_->QueryInterface(IID_IConnectionPointContainer, points.put_void())) && points &&
      SUCCEEDED(ZyqCreateInstance(CLSID_ObjectClassEventsHelper, nullptr, CLSCTX_INPROC_SERVER, IID_IConnectionHelper,
                                  classEventsHelper_.put_void()))) {
    classEventsHelper_->Advise(static_cast<IObjectClassEvents*>(this), &IID_IObjectClassEvents, table_.get());
  }
  return S_OK;
}

void FIDSetSelection::DisconnectEvents() {
  if (editEventsHelper_ && workspace_) editEventsHelper_->Unadvise(workspace_.get());
  editEventsHelper_.reset();
  if (classEventsHelper_ && table_) classEventsHelper_->Unadvise(table_.get());
  classEventsHelper_.reset();
}

// ---- ISelectionSet

HRESULT FIDSetSelection::get_FullName(IName** name) {
  if (!name) return E_POINTER;
  *name = nullptr;
  return E_NOTIMPL;
}

HRESULT FIDSetSelection::get_Target(ITable** table) {
  if (!table) return E_POINTER;
  return table_.CopyTo(table);
}

HRESULT FIDSetSelection::MakePermanent() { return E_NOTIMPL; }

HRESULT FIDSetSelection::get_Count(LONG* count) {
  if (!count) return E_POINTER;
  *count = 0;
  HRESULT hr = RemoveDeletedOIDs();
  if (FAILED(hr)) return hr;
  *count = count_;
  return S_OK;
}

HRESULT FIDSetSelection::IndexOfId(LONG oid, LONG* index) {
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

HRESULT FIDSetSelection::Add(LONG oid) {
  if (inMemory_) {
    LONG index = -1;
    HRESULT hr = IndexOfId(oid, &index);
    if (FAILED(hr)) return hr;
    if (index >= 0) return S_OK;
    ComPtr<IRow> row;
    if (!table_ || FAILED(table_->GetRow(oid, row.put())) || !row) return E_FAIL;
    return AddRow(row.get());
  }
  if (!ids_ && FAILED(CreateFIDSet())) return E_OUTOFMEMORY;
  ids_->Add(oid);
  return UpdateCount();
}

HRESULT FIDSetSelection::AddList(LONG count, LONG* oids) {
  if (count <= 0) return S_OK;
  if (!oids) return E_POINTER;
  try {
    if (!inMemory_) {
      if (!ids_ && FAILED(CreateFIDSet())) return E_OUTOFMEMORY;
      for (LONG i = 0; i < count; ++i) ids_->Add(oids[i]);
      return UpdateCount();
    }
    std::vector<LONG> wanted;
    for (LONG i = 0; i < count; ++i) {
      LONG index = -1;
      HRESULT hr = IndexOfId(oids[i], &index);
      if (FAILED(hr)) return hr;
      if (index < 0) wanted.push_back(oids[i]);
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
    while (cursor->NextRow(row.put()) == S_OK) {
      if (FAILED(hr = AddRow(row.get()))) return hr;
    }
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT FIDSetSelection::RemoveList(LONG count, LONG* oids) {
  if (count <= 0) return S_OK;
  if (!oids) return E_POINTER;
  if (!inMemory_) {
    if (ids_) {
      for (LONG i = 0; i < count; ++i) ids_->Delete(oids[i]);
    }
    return FAILED(UpdateCount()) ? E_FAIL : S_OK;
  }
  try {
    std::vector<LONG> gone(oids, oids + count);
    std::vector<ComPtr<IRow>> kept;
    for (auto& row : rows_) {
      LONG oid = -1;
      if (FAILED(row->get_OID(&oid)) || std::find(gone.begin(), gone.end(), oid) == gone.end()) kept.push_back(row);
    }
    rows_.swap(kept);
    count_ = static_cast<LONG>(rows_.size());
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT FIDSetSelection::RemoveDeletedOIDs() {
  if (pendingDeletions_.empty()) return S_OK;
  std::vector<LONG> pending = std::move(pendingDeletions_);
  pendingDeletions_.clear();
  return RemoveList(static_cast<LONG>(pending.size()), pending.data());
}

HRESULT FIDSetSelection::Combine(ISelectionSet* other, ovixSetOperation operation, ISelectionSet** result) {
  if (!other || !result) return E_POINTER;
  *result = nullptr;
  ComPtr<IFIDSetSelectionImpl> partner;
  if (FAILED(other->QueryInterface(IID_IFIDSetSelectionImpl, partner.put_void())) || !partner) return E_NOINTERFACE;
  if (operation < ovixSetUnion || operation > ovixSetSymDifference) return E_FAIL;
  VARIANT_BOOL otherInMemory = VARIANT_FALSE;
  partner->get_InMemory(&otherInMemory);
  if (inMemory_ && otherInMemory == VARIANT_TRUE) {
    ComPtr<ISelectionSetImpl> impl;
    LONG otherCount = 0;
    if (FAILED(other->QueryInterface(IID_ISelectionSetImpl, impl.put_void())) || !impl ||
        FAILED(impl->RowCount(&otherCount))) {
      return E_FAIL;
    }
    if (otherCount + count_ < selections::kMemoryLimit) return CombineInMemory(other, operation, result);
  }
  return CombineInFIDSet(other, operation, result);
}

HRESULT FIDSetSelection::CombineInMemory(ISelectionSet* other, ovixSetOperation operation, ISelectionSet** result) {
  FIDSetSelection* made = new (std::nothrow) FIDSetSelection(nullptr);
  if (!made) return E_OUTOFMEMORY;
  ComPtr<ISelectionSet> keep = ComPtr<ISelectionSet>::Adopt(made->Self());
  HRESULT hr = made->InitNew(table_.get(), nullptr, nullptr);
  ComPtr<ISelectionSetImpl> theirs;
  if (SUCCEEDED(hr) && (FAILED(other->QueryInterface(IID_ISelectionSetImpl, theirs.put_void())) || !theirs)) hr = E_FAIL;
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

HRESULT FIDSetSelection::CombineInFIDSet(ISelectionSet* other, ovixSetOperation operation, ISelectionSet** result) {
  ComPtr<ISelectionSetImpl> theirs;
  if (FAILED(Flush()) || FAILED(other->QueryInterface(IID_ISelectionSetImpl, theirs.put_void())) || !theirs ||
      FAILED(theirs->Flush())) {
    return E_FAIL;
  }
  if (!ids_ && FAILED(CreateFIDSet())) return E_OUTOFMEMORY;
  ComPtr<IFIDSetSelectionImpl> partner;
  ComPtr<IFIDSet> otherIds;
  ComPtr<IFIDSetOperator> op;
  HRESULT hr = other->QueryInterface(IID_IFIDSetSelectionImpl, partner.put_void());
  if (FAILED(hr) || FAILED(hr = partner->get_FIDSet(otherIds.put()))) return hr;
  if (!otherIds) {
    FIDSet* empty = new (std::nothrow) FIDSet(nullptr);
    if (!empty || FAILED(hr = HandOutNew(empty, otherIds.put()))) return E_OUTOFMEMORY;
  }
  if (FAILED(hr = ids_->QueryInterface(IID_IFIDSetOperator, op.put_void())) || !op) return E_FAIL;
  ComPtr<IFIDSet> combined;
  switch (operation) {
    case ovixSetUnion: hr = op->Union(otherIds.get(), combined.put()); break;
    case ovixSetIntersection: hr = op->Intersect(otherIds.get(), combined.put()); break;
    case ovixSetDifference: hr = op->Difference(otherIds.get(), combined.put()); break;
    default: hr = op->SymmetricDifference(otherIds.get(), combined.put()); break;
  }
  if (FAILED(hr)) return hr;
  FIDSetSelection* made = new (std::nothrow) FIDSetSelection(table_.get(), combined.get());
  if (!made) return E_OUTOFMEMORY;
  *result = made->Self();
  return S_OK;
}

HRESULT FIDSetSelection::OpenCursor(IQueryFilter* filter, VARIANT_BOOL recycling, bool update, bool basic,
                                    ICursor** cursor) {
  if (!cursor) return E_POINTER;
  *cursor = nullptr;
  VARIANT_BOOL updateFlag = update ? VARIANT_TRUE : VARIANT_FALSE;
  VARIANT_BOOL basicFlag = basic ? VARIANT_TRUE : VARIANT_FALSE;
  if (inMemory_ && !selections::IsRestriction(filter)) {
    auto* made = new (std::nothrow) SelectFromMemoryCursor();
    if (!made) return E_OUTOFMEMORY;
    return HandOutInitialized(made, [&](SelectFromMemoryCursor* c) {
      return c->Initialize(Self(), filter, count_, recycling, updateFlag, basicFlag);
    }, cursor);
  }
  if (inMemory_ && FAILED(Flush())) return E_FAIL;
  if (!ids_ && FAILED(CreateFIDSet())) return E_OUTOFMEMORY;
  auto* made = new (std::nothrow) FIDSetSelectCursor();
  if (!made) return E_OUTOFMEMORY;
  return HandOutInitialized(made, [&](FIDSetSelectCursor* c) {
    return c->Initialize(Self(), filter, recycling, updateFlag, basicFlag);
  }, cursor);
}

HRESULT FIDSetSelection::Search(IQueryFilter* filter, VARIANT_BOOL recycling, ICursor** cursor) {
  return OpenCursor(filter, recycling, false, false, cursor);
}

HRESULT FIDSetSelection::Update(IQueryFilter* filter, VARIANT_BOOL recycling, ICursor** cursor) {
  return OpenCursor(filter, recycling, true, false, cursor);
}

HRESULT FIDSetSelection::UpdateBasic(IQueryFilter* filter, VARIANT_BOOL recycling, ICursor** cursor) {
  return OpenCursor(filter, recycling, true, true, cursor);
}

HRESULT FIDSetSelection::Select(IQueryFilter* filter, ovixSelectionType, ovixSelectionOption option, IWorkspace*,
                                ISelectionSet** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  HRESULT hr = Flush();
  if (FAILED(hr)) return hr;
  ComPtr<ICursor> cursor;
  if (option != ovixSelectionOptionEmpty) {
    ComPtr<IQueryFilter> copy;
    BString oidField;
    if (FAILED(CursorUtil::CloneFilter(filter, copy.put())) || !copy || FAILED(OidFieldName(table_.get(), &oidField)) ||
        FAILED(copy->put_SubFields(oidField.get()))) {
      return E_FAIL;
    }
    if (FAILED(hr = Search(copy.get(), VARIANT_TRUE, cursor.put()))) return hr;
  }
  FIDSetSelection* made = new (std::nothrow) FIDSetSelection(nullptr);
  if (!made) return E_OUTOFMEMORY;
  ComPtr<ISelectionSet> keep = ComPtr<ISelectionSet>::Adopt(made->Self());
  if (FAILED(hr = made->CreateFromCursor(table_.get(), cursor.get(), option, nullptr))) return hr;
  *result = keep.detach();
  return S_OK;
}

HRESULT FIDSetSelection::Refresh() {
  if (!inMemory_) return S_OK;
  HRESULT hr = RemoveDeletedOIDs();
  if (FAILED(hr)) return hr;
  if (count_ == 0) return S_OK;
  try {
    ComPtr<ITable> table;
    BString oidField;
    if (FAILED(rows_.front()->get_Table(table.put())) || !table || FAILED(OidFieldName(table.get(), &oidField))) {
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
    for (const std::wstring& clause : sql_in_list::IdClauses(oidField.get(), ids, selections::kIdsPerQuery)) {
      ComPtr<IQueryFilter> filter;
      ComPtr<ICursor> cursor;
      if (FAILED(ZyqCreateInstance(CLSID_QueryFilter, nullptr, CLSCTX_INPROC_SERVER, IID_IQueryFilter, filter.put_void())) ||
          !filter || FAILED(filter->put_WhereClause(BString(clause.c_str()))) ||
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
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT FIDSetSelection::get_IDs(IEnumIDs** ids) {
  if (!ids) return E_POINTER;
  *ids = nullptr;
  if (inMemory_) {
    auto* made = new (std::nothrow) IDCursorFromMemory();
    if (!made) return E_OUTOFMEMORY;
    return HandOutInitialized(made, [&](IDCursorFromMemory* c) { return c->Initialize(Self(), count_); }, ids);
  }
  if (!ids_ && FAILED(CreateFIDSet())) return E_OUTOFMEMORY;
  ids_->get_IDs(ids);
  return S_OK;
}

// ---- ISelectionSetImpl

HRESULT FIDSetSelection::InitNew(ITable* table, IWorkspace*, ITable*) {
  TakeTable(table);
  ReleaseInMemorySelection();
  ids_.reset();
  inMemory_ = true;
  return ConnectToEvents();
}

HRESULT FIDSetSelection::CreateNew(ITable* table, IQueryFilter* filter, ovixSelectionType type, ovixSelectionOption option,
                                   IWorkspace*) {
  TakeTable(table);
  if (!table_) return E_POINTER;
  ComPtr<IQueryFilter> copy;
  if (FAILED(CursorUtil::CloneFilter(filter, copy.put())) || !copy) return E_FAIL;
  HRESULT hr = S_OK;
  switch (type) {
    case ovixSelectionTypeSnapshot:
      hr = CreateInMemorySelection(copy.get(), option);
      // More rows match than memory takes: the selection keeps their IDs instead.
      if (hr == S_FALSE) hr = CreateFIDSetSelection(copy.get(), option);
      break;
    case ovixSelectionTypeIDSet:
    case ovixSelectionTypeHybrid:
      hr = CreateFIDSetSelection(copy.get(), option);
      break;
    default:
      return E_INVALIDARG;
  }
  if (FAILED(hr)) return hr;
  ConnectToEvents();
  return S_OK;
}

HRESULT FIDSetSelection::CreateInMemorySelection(IQueryFilter* filter, ovixSelectionOption option) {
  ReleaseInMemorySelection();
  ids_.reset();
  inMemory_ = true;
  if (option == ovixSelectionOptionEmpty) return S_OK;
  HRESULT hr = filter->put_SubFields(BString(L"*"));
  ComPtr<ICursor> cursor;
  if (FAILED(hr) || FAILED(hr = table_->Search(filter, VARIANT_FALSE, cursor.put()))) return hr;
  try {
    ComPtr<IRow> row;
    while (cursor->NextRow(row.put()) == S_OK) {
      rows_.push_back(row);
      count_ = static_cast<LONG>(rows_.size());
      if (option == ovixSelectionOptionOnlyOne) return S_OK;
      if (count_ > selections::kMemoryLimit) {
        ReleaseInMemorySelection();
        return S_FALSE;
      }
    }
  } catch (const std::bad_alloc&) {
    count_ = static_cast<LONG>(rows_.size());
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT FIDSetSelection::CreateFIDSetSelection(IQueryFilter* filter, ovixSelectionOption option) {
  ReleaseInMemorySelection();
  inMemory_ = false;
  HRESULT hr = CreateFIDSet();
  if (FAILED(hr)) return hr;
  if (option == ovixSelectionOptionEmpty) return S_OK;
  BString oidField;
  if (FAILED(OidFieldName(table_.get(), &oidField)) || FAILED(filter->put_SubFields(oidField.get()))) return E_FAIL;
  ComPtr<IFIDSet> filterIds;
  ComPtr<IQueryFilterFIDSet> withIds;
  if (SUCCEEDED(filter->QueryInterface(IID_IQueryFilterFIDSet, withIds.put_void())) && withIds) {
    withIds->get_FIDSet(filterIds.put());
  }
  if (!filterIds) {
    ComPtr<ICursor> cursor;
    if (FAILED(hr = table_->Search(filter, VARIANT_TRUE, cursor.put()))) return hr;
    return InsertObjectIDs(option == ovixSelectionOptionOnlyOne, cursor.get());
  }
  ComPtr<IClass> schema;
  VARIANT_BOOL hasOID = VARIANT_FALSE;
  if (FAILED(table_->QueryInterface(IID_IClass, schema.put_void())) || !schema || FAILED(schema->get_HasOID(&hasOID)) ||
      hasOID != VARIANT_TRUE) {
    return RecordkitUtil::ChainError(selections::kNoObjectIdField, IID_IObjectClass);
  }
  auto* made = new (std::nothrow) FIDSetSelectCursor();
  if (!made) return E_OUTOFMEMORY;
  ComPtr<ICursor> cursor;
  if (FAILED(hr = HandOutInitialized(made, [&](FIDSetSelectCursor* c) { return c->Initialize(Self(), filter); },
                                     cursor.put()))) {
    return hr;
  }
  return InsertObjectIDs(option == ovixSelectionOptionOnlyOne, cursor.get());
}

HRESULT FIDSetSelection::InsertObjectIDs(bool firstOnly, ICursor* cursor) {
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

HRESULT FIDSetSelection::CreateFromCursor(ITable* table, ICursor* cursor, ovixSelectionOption option, IWorkspace*) {
  TakeTable(table);
  ReleaseInMemorySelection();
  inMemory_ = false;
  HRESULT hr = CreateFIDSet();
  if (FAILED(hr)) return hr;
  if (option == ovixSelectionOptionNormal || option == ovixSelectionOptionOnlyOne) {
    if (FAILED(hr = InsertObjectIDs(option == ovixSelectionOptionOnlyOne, cursor))) return hr;
  }
  ConnectToEvents();
  return S_OK;
}

HRESULT FIDSetSelection::Flush() {
  if (!inMemory_) return S_OK;
  HRESULT hr = CreateFIDSet();
  if (FAILED(hr)) return E_FAIL;
  for (auto& row : rows_) {
    LONG oid = -1;
    if (FAILED(row->get_OID(&oid)) || FAILED(ids_->Add(oid))) return E_FAIL;
  }
  ReleaseInMemorySelection();
  inMemory_ = false;
  return UpdateCount();
}

HRESULT FIDSetSelection::UpdateCount() {
  if (inMemory_) {
    count_ = static_cast<LONG>(rows_.size());
    return S_OK;
  }
  count_ = 0;
  return ids_ ? ids_->Count(&count_) : S_OK;
}

HRESULT FIDSetSelection::RowCount(LONG* count) {
  if (!count) return E_POINTER;
  *count = count_;
  return S_OK;
}

HRESULT FIDSetSelection::get_Row(LONG index, IRow** row) {
  if (!row) return E_POINTER;
  *row = nullptr;
  if (!inMemory_ || index < 0 || index >= static_cast<LONG>(rows_.size())) return E_FAIL;
  return rows_[static_cast<size_t>(index)].CopyTo(row);
}

HRESULT FIDSetSelection::AddRow(IRow* row) {
  if (!row) return E_POINTER;
  if (!inMemory_) return E_FAIL;
  try {
    rows_.push_back(ComPtr<IRow>(row));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  count_ = static_cast<LONG>(rows_.size());
  return S_OK;
}

HRESULT FIDSetSelection::FindRow(IRow* row, VARIANT_BOOL* found) {
  if (!row || !found) return E_POINTER;
  *found = VARIANT_FALSE;
  if (!inMemory_) return E_FAIL;
  LONG oid = -1, index = -1;
  HRESULT hr = row->get_OID(&oid);
  if (FAILED(hr) || FAILED(hr = IndexOfId(oid, &index))) return hr;
  *found = index >= 0 ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT FIDSetSelection::OpenExisting(IWorkspace*, LONG) { return E_NOTIMPL; }

HRESULT FIDSetSelection::get_Workspace(IWorkspace** workspace) {
  if (!workspace) return E_POINTER;
  *workspace = nullptr;
  return S_OK;
}

HRESULT FIDSetSelection::get_ID(LONG* id) {
  if (!id) return E_POINTER;
  *id = -1;
  return E_NOTIMPL;
}

HRESULT FIDSetSelection::get_Table(ITable** table) {
  if (!table) return E_POINTER;
  *table = nullptr;
  return E_NOTIMPL;
}

HRESULT FIDSetSelection::get_IsInMemory(VARIANT_BOOL* inMemory) { return get_InMemory(inMemory); }

HRESULT FIDSetSelection::get_InMemory(VARIANT_BOOL* inMemory) {
  if (!inMemory) return E_POINTER;
  *inMemory = inMemory_ ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT FIDSetSelection::get_FIDSet(IFIDSet** set) {
  if (!set) return E_POINTER;
  *set = nullptr;
  if (ids_) ids_->QueryInterface(IID_IFIDSet, reinterpret_cast<void**>(set));
  return S_OK;
}

// ---- events

HRESULT FIDSetSelection::OnCreate(IObject*) { return S_OK; }
HRESULT FIDSetSelection::OnChange(IObject*) { return S_OK; }

HRESULT FIDSetSelection::OnDelete(IObject* object) {
  if (!object) return S_OK;
  LONG oid = -1;
  if (FAILED(object->get_OID(&oid))) return S_OK;
  try {
    pendingDeletions_.push_back(oid);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT FIDSetSelection::OnStartEditing(VARIANT_BOOL) { return inMemory_ ? Refresh() : S_OK; }
HRESULT FIDSetSelection::OnStopEditing(VARIANT_BOOL) { return inMemory_ ? Refresh() : S_OK; }
HRESULT FIDSetSelection::OnStartEditOperation() { return S_OK; }
HRESULT FIDSetSelection::OnAbortEditOperation() { return S_OK; }
HRESULT FIDSetSelection::OnStopEditOperation() { return S_OK; }
HRESULT FIDSetSelection::OnUndoEditOperation() { return inMemory_ ? Refresh() : S_OK; }
HRESULT FIDSetSelection::OnRedoEditOperation() { return S_OK; }
