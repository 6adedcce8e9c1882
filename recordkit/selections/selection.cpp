#include "selections/selection.h"

#include <interfaces/geodatabase/table_impl.h>
#include <platform/bstring.h>
#include <platform/guarded.h>
#include <recordkitlib/cursor_util.h>
#include <zyqcore/create_instance.h>

#include <algorithm>
#include <new>
#include <set>

#include "selections/id_cursor_from_table.h"
#include "selections/select_across_cursor.h"
#include "selections/select_within_cursor.h"
#include "selections/selection_statements.h"
#include "selections/selection_support.h"
#include "selections/selection_tables.h"
#include "selections/statement_runner.h"

namespace recordkit {

Selection::~Selection() {
  DisconnectEvents();
  // A temporary stored selection takes its rows with it; a permanent one leaves them to be
  // reopened.
  if (!inMemory_ && temporary_) DropStoredForm();
}

void Selection::DropStoredForm() {
  if (SUCCEEDED(selection_tables::DeleteSelection(tablesWorkspace_.get(), idListTable_.get(),
                                                  selectionId_)))
    count_ = 0;
}

HRESULT Selection::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_Selection;
  return S_OK;
}

// ---- ISelectionSet

HRESULT Selection::get_FullName(IName** name) {
  if (!name) return E_POINTER;
  *name = nullptr;
  return temporary_ ? E_FAIL : E_NOTIMPL;
}

HRESULT Selection::MakePermanent() {
  if (FAILED(Flush())) return E_FAIL;
  temporary_ = false;
  return S_OK;
}

HRESULT Selection::NotYetStored(LONG count, const LONG* oids, std::vector<LONG>* fresh) {
  fresh->clear();
  return Guarded([&] {
    if (count == 1) {
      LONG found = 0;
      if (FAILED(selection_tables::CountRows(
              idListTable_.get(), selection_statements::MemberWhereClause(selectionId_, oids[0]),
              &found))) {
        return E_FAIL;
      }
      if (found == 0) fresh->push_back(oids[0]);
      return S_OK;
    }
    // A longer list is checked against the stored IDs read once.
    std::set<LONG> stored;
    ComPtr<IEnumIDs> ids;
    HRESULT hr = get_IDs(ids.put());
    if (FAILED(hr)) return hr;
    LONG id = -1;
    while ((hr = ids->Next(&id)) == S_OK) stored.insert(id);
    if (FAILED(hr)) return hr;
    for (LONG i = 0; i < count; ++i) {
      if (stored.insert(oids[i]).second) fresh->push_back(oids[i]);
    }
    return S_OK;
  });
}

HRESULT Selection::Add(LONG oid) {
  if (inMemory_) return IdSetSelection::Add(oid);
  return AddList(1, &oid);
}

// In the table form an ID already stored for this selection is not written again, so that the
// stored rows stay a set and the count stays true.
HRESULT Selection::AddList(LONG count, LONG* oids) {
  if (inMemory_) return IdSetSelection::AddList(count, oids);
  if (count <= 0) return S_OK;
  if (!oids) return E_POINTER;
  if (!idListTable_) return E_FAIL;
  std::vector<LONG> fresh;
  HRESULT hr = NotYetStored(count, oids, &fresh);
  if (FAILED(hr)) return hr;
  LONG inserted = 0;
  hr = selection_tables::InsertObjectIDs(false, idListTable_.get(), selectionId_, fresh.data(),
                                         static_cast<LONG>(fresh.size()), &inserted);
  count_ += inserted;
  return FAILED(hr) ? E_FAIL : S_OK;
}

HRESULT Selection::RunStored(const std::function<std::vector<std::wstring>()>& statements) {
  return Guarded(
      [&] { return selection_statements::RunStatements(tablesWorkspace_.get(), statements()); });
}

HRESULT Selection::RemoveList(LONG count, LONG* oids) {
  if (inMemory_) return IdSetSelection::RemoveList(count, oids);
  if (count <= 0) return S_OK;
  if (!oids) return E_POINTER;
  if (!tablesWorkspace_) return E_FAIL;
  if (FAILED(RunStored([&] {
        return selection_statements::Remove(selectionId_, oids, static_cast<size_t>(count));
      }))) {
    return E_FAIL;
  }
  return FAILED(UpdateCount()) ? E_FAIL : S_OK;
}

HRESULT Selection::Combine(ISelectionSet* other, ovixSetOperation operation,
                           ISelectionSet** result) {
  if (!other || !result) return E_POINTER;
  *result = nullptr;
  ComPtr<ISelectionSetImpl> theirs;
  if (FAILED(other->QueryInterface(IID_ISelectionSetImpl, theirs.put_void())) || !theirs)
    return E_FAIL;
  if (operation < ovixSetUnion || operation > ovixSetSymDifference) return E_FAIL;
  ComPtr<ITable> theirTable;
  theirs->get_Table(theirTable.put());
  if (inMemory_ && !theirTable) {
    LONG otherCount = 0;
    if (FAILED(theirs->RowCount(&otherCount))) return E_FAIL;
    if (otherCount + count_ < selections::kMemoryLimit) {
      return FAILED(CombineInMemory(other, operation, result)) ? E_FAIL : S_OK;
    }
  }
  return CombineIdSets(other, operation, result);
}

HRESULT Selection::get_IDs(IEnumIDs** ids) {
  if (inMemory_) return IdSetSelection::get_IDs(ids);
  if (!ids) return E_POINTER;
  *ids = nullptr;
  auto* made = new (std::nothrow) IDCursorFromTable();
  if (!made) return E_OUTOFMEMORY;
  return selections::HandOutInitialized(
      made, [&](IDCursorFromTable* c) { return c->Initialize(Self()); }, ids);
}

// ---- ISelectionSetImpl

HRESULT Selection::InitNew(ITable* table, IWorkspace* workspace, ITable* idListTable) {
  callerWorkspace_ = ComPtr<IWorkspace>(workspace);
  ReleaseInMemorySelection();
  if (idListTable) {
    tablesWorkspace_ = ComPtr<IWorkspace>(workspace);
    inMemory_ = false;
  } else {
    tablesWorkspace_.reset();
    inMemory_ = true;
  }
  TakeTable(table);
  idListTable_ = ComPtr<ITable>(idListTable);
  bool readOnly = false;
  HRESULT hr = selection_tables::TargetIsReadOnly(table_.get(), &readOnly);
  if (FAILED(hr)) return hr;
  if (readOnly) return E_FAIL;
  if (!inMemory_) {
    ComPtr<IFeatureWorkspace> tables;
    ComPtr<ITable> selections;
    if (!workspace) return E_FAIL;
    if (FAILED(hr = workspace->QueryInterface(IID_IFeatureWorkspace, tables.put_void())) ||
        FAILED(hr = selection_tables::OpenSelectionsTable(tables.get(), selections.put())) ||
        FAILED(hr = selection_tables::AddSelectionRecord(table_.get(), selections.get(),
                                                         &selectionId_))) {
      return hr;
    }
  }
  return ConnectToEvents();
}

HRESULT Selection::CreateNew(ITable* table, IQueryFilter* filter, ovixSelectionType type,
                             ovixSelectionOption option, IWorkspace* workspace) {
  callerWorkspace_ = ComPtr<IWorkspace>(workspace);
  TakeTable(table);
  if (!table_) return E_POINTER;
  bool readOnly = false;
  HRESULT hr = selection_tables::TargetIsReadOnly(table_.get(), &readOnly);
  if (FAILED(hr)) return hr;
  if (readOnly) return E_FAIL;
  ComPtr<IQueryFilter> copy;
  if (FAILED(recordkitlib::CursorUtil::CloneFilter(filter, copy.put())) || !copy) return E_FAIL;
  switch (type) {
    case ovixSelectionTypeIDSet: hr = CreateTabularSelection(copy.get(), option); break;
    case ovixSelectionTypeSnapshot:
    case ovixSelectionTypeHybrid:
      hr = CreateInMemorySelection(copy.get(), option);
      // More rows match than memory takes: they are stored instead, never dropped.
      if (hr == S_FALSE) hr = CreateTabularSelection(copy.get(), option);
      break;
    default: return E_INVALIDARG;
  }
  if (FAILED(hr)) return E_FAIL;
  ConnectToEvents();
  return S_OK;
}

HRESULT Selection::CreateTabularSelection(IQueryFilter* filter, ovixSelectionOption option) {
  ReleaseInMemorySelection();
  inMemory_ = false;
  if (FAILED(SetupSelectionTables())) return E_FAIL;
  if (option == ovixSelectionOptionEmpty) return S_OK;
  BString oidField;
  HRESULT hr = selections::OidFieldName(table_.get(), &oidField);
  if (FAILED(hr) || FAILED(hr = filter->put_SubFields(oidField.get()))) return hr;
  ComPtr<IFIDSet> keep;
  ComPtr<IQueryFilterFIDSet> withIds;
  if (SUCCEEDED(filter->QueryInterface(IID_IQueryFilterFIDSet, withIds.put_void())) && withIds &&
      SUCCEEDED(withIds->get_FIDSet(keep.put())) && keep &&
      FAILED(hr = withIds->putref_FIDSet(nullptr))) {
    return hr;
  }
  ComPtr<ICursor> cursor;
  if (FAILED(hr = table_->Search(filter, VARIANT_TRUE, cursor.put()))) return hr;
  LONG inserted = 0;
  hr = selection_tables::InsertObjectIDs(option == ovixSelectionOptionOnlyOne, idListTable_.get(),
                                         selectionId_, cursor.get(), keep.get(), &inserted);
  count_ = inserted;
  return hr;
}

HRESULT Selection::CreateFromCursor(ITable* table, ICursor* cursor, ovixSelectionOption option,
                                    IWorkspace* workspace) {
  callerWorkspace_ = ComPtr<IWorkspace>(workspace);
  TakeTable(table);
  ReleaseInMemorySelection();
  inMemory_ = false;
  if (FAILED(SetupSelectionTables())) return E_FAIL;
  if (option == ovixSelectionOptionNormal || option == ovixSelectionOptionOnlyOne) {
    LONG inserted = 0;
    HRESULT hr =
        selection_tables::InsertObjectIDs(option == ovixSelectionOptionOnlyOne, idListTable_.get(),
                                          selectionId_, cursor, nullptr, &inserted);
    count_ = inserted;
    if (FAILED(hr)) return hr;
  }
  return ConnectToEvents();
}

HRESULT Selection::SetupSelectionTables() {
  ComPtr<IFeatureWorkspace> tables;
  ComPtr<ITable> selections, idList;
  return Guarded([&] {
    if (FAILED(selection_tables::CreateTables(table_.get(), callerWorkspace_.get(), tables.put(),
                                              selections.put(), idList.put()))) {
      return E_FAIL;
    }
    tablesWorkspace_.reset();
    if (FAILED(tables->QueryInterface(IID_IWorkspace, tablesWorkspace_.put_void())) ||
        !tablesWorkspace_)
      return E_FAIL;
    idListTable_ = idList;
    return FAILED(
               selection_tables::AddSelectionRecord(table_.get(), selections.get(), &selectionId_))
               ? E_FAIL
               : S_OK;
  });
}

HRESULT Selection::Flush() {
  if (!inMemory_) return S_OK;
  if (FAILED(StoreHeldRows())) {
    // The stored form drawn for this attempt is given up again, its record and any rows written
    // included: the set stays in memory, and a later attempt draws afresh.
    AbandonStoredForm();
    return E_FAIL;
  }
  return S_OK;
}

HRESULT Selection::StoreHeldRows() {
  if (FAILED(SetupSelectionTables())) return E_FAIL;
  std::vector<LONG> ids;
  return Guarded([&] {
    for (auto& row : rows_) {
      LONG oid = -1;
      if (FAILED(row->get_OID(&oid))) return E_FAIL;
      ids.push_back(oid);
    }
    LONG inserted = 0;
    if (FAILED(selection_tables::InsertObjectIDs(false, idListTable_.get(), selectionId_,
                                                 ids.data(), static_cast<LONG>(ids.size()),
                                                 &inserted))) {
      return E_FAIL;
    }
    ReleaseInMemorySelection();
    count_ = inserted;
    inMemory_ = false;
    return S_OK;
  });
}

void Selection::AbandonStoredForm() {
  if (selectionId_ >= 0)
    selection_tables::DeleteSelection(tablesWorkspace_.get(), idListTable_.get(), selectionId_);
  tablesWorkspace_.reset();
  idListTable_.reset();
  selectionId_ = -1;
}

HRESULT Selection::UpdateCount() {
  if (inMemory_) {
    count_ = static_cast<LONG>(rows_.size());
    return S_OK;
  }
  if (!idListTable_) {
    count_ = 0;
    return S_OK;
  }
  LONG counted = 0;
  return Guarded([&] {
    if (FAILED(selection_tables::CountRows(
            idListTable_.get(), selection_statements::CountWhereClause(selectionId_), &counted))) {
      return E_FAIL;
    }
    count_ = counted;
    return S_OK;
  });
}

HRESULT Selection::OpenExisting(IWorkspace* workspace, LONG id) {
  ComPtr<IFeatureWorkspace> tables;
  if (!workspace || FAILED(workspace->QueryInterface(IID_IFeatureWorkspace, tables.put_void())) ||
      !tables) {
    return E_FAIL;
  }
  using namespace selection_statements;
  ComPtr<ITable> selections, target, idList;
  ComPtr<IRow> record;
  ComPtr<IFields> fields;
  LONG field = -1;
  VARIANT name;
  VariantInit(&name);
  if (FAILED(tables->OpenTable(BString(kSelectionsTable), selections.put())) || !selections ||
      FAILED(selections->GetRow(id, record.put())) || !record ||
      FAILED(record->get_Fields(fields.put())) || !fields ||
      FAILED(fields->FindField(BString(kTargetNameColumn), &field)) || field < 0 ||
      FAILED(record->get_Value(field, &name))) {
    return E_FAIL;
  }
  HRESULT hr = name.vt == VT_BSTR ? tables->OpenTable(name.bstrVal, target.put()) : E_FAIL;
  VariantClear(&name);
  if (FAILED(hr) || !target ||
      FAILED(tables->OpenTable(BString(kSelectedObjectsTable), idList.put())) || !idList) {
    return E_FAIL;
  }
  ReleaseInMemorySelection();
  TakeTable(target.get());
  tablesWorkspace_ = ComPtr<IWorkspace>(workspace);
  selectionId_ = id;
  idListTable_ = idList;
  inMemory_ = false;
  // The reopened rows were kept on purpose: releasing this object must not delete them.
  temporary_ = false;
  if (FAILED(UpdateCount())) return E_FAIL;
  ConnectToEvents();
  return S_OK;
}

HRESULT Selection::get_Workspace(IWorkspace** workspace) {
  if (!workspace) return E_POINTER;
  return tablesWorkspace_.CopyTo(workspace);
}

HRESULT Selection::get_ID(LONG* id) {
  if (!id) return E_POINTER;
  *id = -1;
  if (inMemory_) return E_FAIL;
  *id = selectionId_;
  return S_OK;
}

HRESULT Selection::get_Table(ITable** table) {
  if (!table) return E_POINTER;
  return idListTable_.CopyTo(table);
}

// ---- the stored form

HRESULT Selection::CreateIdSet() { return SetupSelectionTables(); }

IdSetSelection* Selection::NewSelection() { return new (std::nothrow) Selection(nullptr); }

bool Selection::IsPartner(ISelectionSet* other, bool* inMemory) {
  ComPtr<ISelectionSetImpl2> partner;
  if (FAILED(other->QueryInterface(IID_ISelectionSetImpl2, partner.put_void())) || !partner)
    return false;
  VARIANT_BOOL memory = VARIANT_FALSE;
  partner->get_IsInMemory(&memory);
  *inMemory = memory == VARIANT_TRUE;
  return true;
}

HRESULT Selection::CombineIdSets(ISelectionSet* other, ovixSetOperation operation,
                                 ISelectionSet** result) {
  if (!other || !result) return E_POINTER;
  *result = nullptr;
  ComPtr<ISelectionSetImpl> theirs;
  if (FAILED(Flush()) || FAILED(other->QueryInterface(IID_ISelectionSetImpl, theirs.put_void())) ||
      !theirs || FAILED(theirs->Flush())) {
    return E_FAIL;
  }
  // Both selections must lie in the same tables.
  ComPtr<IWorkspace> theirWorkspace;
  if (FAILED(theirs->get_Workspace(theirWorkspace.put())) ||
      !selection_tables::SameWorkspace(theirWorkspace.get(), tablesWorkspace_.get())) {
    return E_FAIL;
  }
  Selection* made = new (std::nothrow) Selection(nullptr);
  if (!made) return E_OUTOFMEMORY;
  ComPtr<ISelectionSet> keep = ComPtr<ISelectionSet>::Adopt(made->Self());
  LONG b = -1, c = -1;
  if (FAILED(made->InitNew(table_.get(), tablesWorkspace_.get(), idListTable_.get())) ||
      FAILED(made->get_ID(&c)) || FAILED(theirs->get_ID(&b))) {
    return E_FAIL;
  }
  using namespace selection_statements;
  LONG a = selectionId_;
  auto statements = [&] {
    return operation == ovixSetUnion          ? Union(a, b, c)
           : operation == ovixSetIntersection ? Intersect(a, b, c)
           : operation == ovixSetDifference   ? Difference(a, b, c)
                                              : SymmetricDifference(a, b, c);
  };
  if (FAILED(made->RunStored(statements)) || FAILED(made->UpdateCount())) return E_FAIL;
  *result = keep.detach();
  return S_OK;
}

HRESULT Selection::SearchIdSet(IQueryFilter* filter, VARIANT_BOOL recycling, bool update,
                               bool basic, ICursor** cursor) {
  if (!cursor) return E_POINTER;
  *cursor = nullptr;
  if (!idListTable_) return E_FAIL;
  ComPtr<IDataset> dataset;
  ComPtr<IWorkspace> targetWorkspace;
  if (FAILED(table_->QueryInterface(IID_IDataset, dataset.put_void())) || !dataset ||
      FAILED(dataset->get_Workspace(targetWorkspace.put()))) {
    return E_FAIL;
  }
  ComPtr<IVirtualTable> isVirtual;
  bool within =
      !(SUCCEEDED(table_->QueryInterface(IID_IVirtualTable, isVirtual.put_void())) && isVirtual) &&
      selection_tables::SameWorkspace(targetWorkspace.get(), tablesWorkspace_.get());
  VARIANT_BOOL updateFlag = update ? VARIANT_TRUE : VARIANT_FALSE;
  VARIANT_BOOL basicFlag = basic ? VARIANT_TRUE : VARIANT_FALSE;
  HRESULT hr;
  if (within) {
    auto* made = new (std::nothrow) SelectWithinCursor();
    if (!made) return E_OUTOFMEMORY;
    hr = selections::HandOutInitialized(
        made,
        [&](SelectWithinCursor* c) {
          return c->Initialize(Self(), filter, recycling, updateFlag, basicFlag);
        },
        cursor);
  } else {
    auto* made = new (std::nothrow) SelectAcrossCursor();
    if (!made) return E_OUTOFMEMORY;
    hr = selections::HandOutInitialized(
        made,
        [&](SelectAcrossCursor* c) {
          return c->Initialize(Self(), filter, recycling, updateFlag, basicFlag);
        },
        cursor);
  }
  // Update's cursor fires the class events of the rows it writes, where the cursor offers that.
  if (SUCCEEDED(hr) && update && !basic) selections::EnableCursorEvents(*cursor);
  return hr;
}

bool Selection::Restricts(IQueryFilter* filter) {
  if (!filter) return false;
  BString where;
  if (FAILED(filter->get_WhereClause(&where))) return true;
  return SysStringLen(where.get()) > 0;
}

}  // namespace recordkit
