#include <test_support/sqlite_workspace.h>

#include <platform/bstring.h>
#include <test_support/sqlite_table.h>

namespace test_support {

ComPtr<SqliteWorkspace> SqliteWorkspace::Create() { return ComPtr<SqliteWorkspace>::Adopt(new SqliteWorkspace()); }

ComPtr<SqliteTable> SqliteWorkspace::CreateTable(const std::wstring& name, const std::wstring& oidColumn,
                                                 std::vector<ColumnSpec> columns) {
  rows_[name] = std::make_unique<RowTable>(db_, name, oidColumn, std::move(columns));
  auto table = ComPtr<SqliteTable>::Adopt(new SqliteTable(this, rows_[name].get()));
  open_[name] = table.get();
  return table;
}

RowTable* SqliteWorkspace::Rows(const std::wstring& name) {
  auto it = rows_.find(name);
  return it == rows_.end() ? nullptr : it->second.get();
}

HRESULT SqliteWorkspace::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (riid == IID_IUnknown || riid == IID_IWorkspace) {
    *object = static_cast<IWorkspace*>(this);
  } else if (riid == IID_IFeatureWorkspace) {
    *object = static_cast<IFeatureWorkspace*>(this);
  } else if (riid == IID_ITransactions) {
    *object = static_cast<ITransactions*>(this);
  } else if (riid == IID_IDataset) {
    *object = static_cast<IDataset*>(this);
  } else if (riid == IID_IConnectionPointContainer) {
    *object = static_cast<IConnectionPointContainer*>(this);
  } else {
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

ULONG SqliteWorkspace::Release() {
  ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT SqliteWorkspace::get_ConnectionProperties(IPropertySet** properties) {
  if (properties) *properties = nullptr;
  return E_NOTIMPL;
}

HRESULT SqliteWorkspace::get_WorkspaceFactory(IWorkspaceFactory** factory) {
  if (factory) *factory = nullptr;
  return E_NOTIMPL;
}

HRESULT SqliteWorkspace::get_PathName(BSTR* path) {
  if (!path) return E_POINTER;
  *path = SysAllocString(L":memory:");
  return S_OK;
}

HRESULT SqliteWorkspace::get_Type(ovixWorkspaceType* type) {
  if (!type) return E_POINTER;
  *type = ovixLocalDatabaseWorkspace;
  return S_OK;
}

HRESULT SqliteWorkspace::IsDirectory(VARIANT_BOOL* directory) {
  if (!directory) return E_POINTER;
  *directory = VARIANT_FALSE;
  return S_OK;
}

HRESULT SqliteWorkspace::ExecuteSQL(BSTR statement) {
  if (!statement) return E_POINTER;
  std::wstring text(statement, SysStringLen(statement));
  for (const std::wstring& refused : refusedStatements) {
    if (text.find(refused) != std::wstring::npos) return E_FAIL;
  }
  return db_.Execute(text) ? S_OK : E_FAIL;
}

HRESULT SqliteWorkspace::OpenTable(BSTR name, ITable** table) {
  if (!name || !table) return E_POINTER;
  *table = nullptr;
  std::wstring key(name, SysStringLen(name));
  auto open = open_.find(key);
  if (open != open_.end()) return open->second->QueryInterface(IID_ITable, reinterpret_cast<void**>(table));
  RowTable* rows = Rows(key);
  if (!rows) return E_FAIL;
  auto* made = new SqliteTable(this, rows);
  open_[key] = made;
  *table = made;
  return S_OK;
}

HRESULT SqliteWorkspace::OpenFeatureClass(BSTR, IFeatureClass** featureClass) {
  if (featureClass) *featureClass = nullptr;
  return E_NOTIMPL;
}

HRESULT SqliteWorkspace::OpenFeatureDataset(BSTR, IFeatureDataset** dataset) {
  if (dataset) *dataset = nullptr;
  return E_NOTIMPL;
}

HRESULT SqliteWorkspace::StartTransaction() {
  if (db_.InTransaction()) return S_FALSE;
  return db_.Begin() ? S_OK : E_FAIL;
}

HRESULT SqliteWorkspace::CommitTransaction() { return db_.Commit() ? S_OK : E_FAIL; }

HRESULT SqliteWorkspace::AbortTransaction() { return db_.Rollback() ? S_OK : E_FAIL; }

HRESULT SqliteWorkspace::InTransaction(VARIANT_BOOL* inTransaction) {
  if (!inTransaction) return E_POINTER;
  *inTransaction = db_.InTransaction() ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT SqliteWorkspace::get_Name(BSTR* name) {
  if (!name) return E_POINTER;
  *name = SysAllocString(L"sqlite");
  return S_OK;
}

HRESULT SqliteWorkspace::get_FullName(IName** name) {
  if (name) *name = nullptr;
  return E_NOTIMPL;
}

HRESULT SqliteWorkspace::get_Type(ovixDatasetType* type) {
  if (!type) return E_POINTER;
  *type = ovixDatasetTypeContainer;
  return S_OK;
}

HRESULT SqliteWorkspace::get_Workspace(IWorkspace** workspace) {
  if (!workspace) return E_POINTER;
  *workspace = static_cast<IWorkspace*>(this);
  AddRef();
  return S_OK;
}

HRESULT SqliteWorkspace::EnumConnectionPoints(IEnumConnectionPoints** points) {
  if (points) *points = nullptr;
  return E_NOTIMPL;
}

HRESULT SqliteWorkspace::FindConnectionPoint(REFIID riid, IConnectionPoint** point) {
  if (!point) return E_POINTER;
  *point = nullptr;
  if (riid != IID_IWorkspaceEditEvents) return CONNECT_E_NOCONNECTION;
  *point = &editEvents_;
  AddRef();
  return S_OK;
}

}  // namespace test_support
