#include <test_support/sqlite_workspace.h>

#include "bstr_text.h"

#include <interfaces/geodatabase/fields.h>
#include <interfaces/geodatabase/workspace_factory.h>
#include <interfaces/objects/uid.h>
#include <platform/bstring.h>
#include <platform/com.h>
#include <recordkitlib/sql_in_list.h>
#include <test_support/fixed_workspace_property.h>
#include <test_support/out_value.h>
#include <test_support/sqlite_table.h>

#include <algorithm>

namespace test_support {

ComPtr<SqliteWorkspace> SqliteWorkspace::Create() {
  return ComPtr<SqliteWorkspace>::Adopt(new SqliteWorkspace());
}

ComPtr<SqliteTable> SqliteWorkspace::CreateTable(const std::wstring& name,
                                                 const std::wstring& oidColumn,
                                                 std::vector<ColumnDef> columns) {
  rows_[name] = std::make_unique<RowTable>(db_, name, oidColumn, std::move(columns));
  auto table = ComPtr<SqliteTable>::Adopt(new SqliteTable(this, rows_[name].get()));
  open_[name] = table.get();
  return table;
}

namespace {

bool ColumnTypeOf(ovixFieldType type, ColumnType* column) {
  switch (type) {
    case ovixFieldTypeSmallInteger:
    case ovixFieldTypeInteger: *column = ColumnType::Integer; return true;
    case ovixFieldTypeSingle:
    case ovixFieldTypeDouble:
    case ovixFieldTypeDate: *column = ColumnType::Real; return true;
    case ovixFieldTypeString:
    case ovixFieldTypeGUID:
    case ovixFieldTypeGlobalID:
    case ovixFieldTypeXML: *column = ColumnType::Text; return true;
    case ovixFieldTypeGeometry:
    case ovixFieldTypeBlob:
    case ovixFieldTypeRaster: *column = ColumnType::Blob; return true;
    default: return false;
  }
}

}  // namespace

HRESULT SqliteWorkspace::CreateTable(BSTR name, IFields* fields, IUID*, IUID*, BSTR,
                                     ITable** table) {
  if (!table) return E_POINTER;
  *table = nullptr;
  if (!name || !fields) return E_POINTER;
  std::wstring tableName(name, SysStringLen(name));
  if (!recordkitlib::sql_in_list::IsPlainName(tableName)) return E_INVALIDARG;
  if (rows_.count(tableName) || db_.HasTable(tableName)) return E_FAIL;
  LONG count = 0;
  HRESULT hr = fields->get_FieldCount(&count);
  if (FAILED(hr)) return hr;
  std::wstring oidColumn;
  LONG oidIndex = -1;
  std::vector<ColumnDef> columns;
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IField> field;
    hr = fields->get_Field(i, field.put());
    if (FAILED(hr)) return hr;
    if (!field) return E_FAIL;
    BString fieldName;
    ovixFieldType type = ovixFieldTypeInteger;
    if (FAILED(hr = field->get_Name(&fieldName)) || FAILED(hr = field->get_Type(&type))) return hr;
    std::wstring text = TextOf(fieldName.get());
    if (!recordkitlib::sql_in_list::IsPlainName(text)) return E_INVALIDARG;
    if (type == ovixFieldTypeOID) {
      if (oidIndex >= 0) return E_INVALIDARG;
      oidIndex = i;
      oidColumn = text;
      continue;
    }
    ColumnDef column{text, ColumnType::Integer};
    if (!ColumnTypeOf(type, &column.type)) return E_INVALIDARG;
    columns.push_back(std::move(column));
  }
  // Rows of a table without an object ID field are told apart by a key no field shows.
  if (oidIndex < 0) oidColumn = L"_row_key";
  std::unique_ptr<RowTable> rows;
  try {
    rows = std::make_unique<RowTable>(db_, tableName, oidColumn, std::move(columns));
  } catch (const std::exception&) {
    return E_FAIL;
  }
  RowTable* made = rows.get();
  rows_[tableName] = std::move(rows);
  schemas_[tableName] = MadeSchema{ComPtr<IFields>(fields), oidIndex};
  auto* opened = new SqliteTable(this, made);
  opened->oidIndex = oidIndex;
  opened->fields = ComPtr<IFields>(fields);
  open_[tableName] = opened;
  *table = opened;
  return S_OK;
}

HRESULT SqliteWorkspace::DropTable(const std::wstring& name) {
  auto found = rows_.find(name);
  if (found == rows_.end()) return E_FAIL;
  if (!db_.Execute(L"DROP TABLE \"" + name + L"\"")) return E_FAIL;
  dropped_.push_back(std::move(found->second));
  rows_.erase(found);
  open_.erase(name);
  schemas_.erase(name);
  return S_OK;
}

RowTable* SqliteWorkspace::Rows(const std::wstring& name) {
  auto it = rows_.find(name);
  return it == rows_.end() ? nullptr : it->second.get();
}

// ISQLSyntax and IWorkspaceEdit only while the workspace is set to answer them.
void* SqliteWorkspace::Offered(REFIID riid) {
  if ((riid == IID_ISQLSyntax || riid == IID_IWorkspaceEdit) && !answersSyntaxAndEditState)
    return nullptr;
  return InterfaceOf<IWorkspace, IFeatureWorkspace, ITransactions, IDataset,
                     IConnectionPointContainer, IWorkspaceProperties, ISQLSyntax, IWorkspaceEdit>(
      this, riid);
}

HRESULT SqliteWorkspace::get_ConnectionProperties(IPropertySet** properties) {
  if (properties) *properties = nullptr;
  return E_NOTIMPL;
}

namespace {

// A factory that tells only its class identifier.
class IdentifiedFactory final : public DoubleUnknown<IWorkspaceFactory> {
 public:
  explicit IdentifiedFactory(const GUID& clsid) : clsid_(clsid) {}
  HRESULT Open(IPropertySet*, HANDLE, IWorkspace**) override { return E_NOTIMPL; }
  HRESULT OpenFromFile(BSTR, HANDLE, IWorkspace**) override { return E_NOTIMPL; }
  HRESULT ReadConnectionPropertiesFromFile(BSTR, IPropertySet**) override { return E_NOTIMPL; }
  HRESULT GetClassID(IUID** clsid) override {
    if (!clsid) return E_POINTER;
    *clsid = nullptr;
    ComPtr<IUID> uid;
    HRESULT hr =
        CoCreateInstance(CLSID_UID, nullptr, CLSCTX_INPROC_SERVER, IID_IUID, uid.put_void());
    if (FAILED(hr)) return hr;
    wchar_t text[40] = {};
    StringFromGUID2(clsid_, text, 40);
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    value.bstrVal = SysAllocString(text);
    hr = uid->put_Value(value);
    VariantClear(&value);
    if (FAILED(hr)) return hr;
    *clsid = uid.get();
    (*clsid)->AddRef();
    return S_OK;
  }
  HRESULT get_WorkspaceType(ovixWorkspaceType*) override { return E_NOTIMPL; }
  HRESULT get_WorkspaceDescription(VARIANT_BOOL, BSTR*) override { return E_NOTIMPL; }

 private:
  void* Offered(REFIID riid) override { return InterfaceOf<IWorkspaceFactory>(this, riid); }
  GUID clsid_;
};

}  // namespace

HRESULT SqliteWorkspace::get_WorkspaceFactory(IWorkspaceFactory** factory) {
  if (!factory) return E_POINTER;
  *factory = nullptr;
  if (factoryClass == GUID_NULL) return E_NOTIMPL;
  *factory = new IdentifiedFactory(factoryClass);
  return S_OK;
}

// A qualified column name reads, from the right, column, table, owner and database, separated by
// dots; parts the name lacks come back null.
HRESULT SqliteWorkspace::ParseColumnName(BSTR fullName, BSTR* database, BSTR* owner, BSTR* table,
                                         BSTR* column) {
  BSTR* parts[] = {column, table, owner, database};
  for (BSTR* part : parts) {
    if (part) *part = nullptr;
  }
  if (!fullName) return E_POINTER;
  std::wstring text(fullName, SysStringLen(fullName));
  size_t end = text.size();
  for (BSTR* part : parts) {
    if (end == std::wstring::npos) break;
    size_t dot = end == 0 ? std::wstring::npos : text.rfind(L'.', end - 1);
    size_t begin = dot == std::wstring::npos ? 0 : dot + 1;
    if (part) {
      HRESULT hr = OutText(part, text.substr(begin, end - begin));
      if (FAILED(hr)) return hr;
    }
    end = dot;
  }
  return S_OK;
}
HRESULT SqliteWorkspace::GetKeywords(IEnumBSTR**) { return E_NOTIMPL; }
HRESULT SqliteWorkspace::GetInvalidCharacters(BSTR*) { return E_NOTIMPL; }
HRESULT SqliteWorkspace::GetInvalidStartingCharacters(BSTR*) { return E_NOTIMPL; }

HRESULT SqliteWorkspace::GetFunctionName(LONG function, BSTR* name) {
  if (!name) return E_POINTER;
  *name = nullptr;
  auto found = functionNames.find(function);
  if (found == functionNames.end()) return S_FALSE;
  return OutText(name, found->second);
}

HRESULT SqliteWorkspace::GetSpecialCharacter(LONG character, BSTR* text) {
  if (!text) return E_POINTER;
  *text = nullptr;
  if (character == 3) return OutText(text, delimiterPrefix);
  if (character == 4) return OutText(text, delimiterSuffix);
  return E_INVALIDARG;
}

HRESULT SqliteWorkspace::GetStringComparisonCase(VARIANT_BOOL* caseSensitive) {
  return OutFlag(caseSensitive, comparesWithCase);
}

HRESULT SqliteWorkspace::IsBeingEdited(VARIANT_BOOL* editing) {
  return OutFlag(editing, beingEdited);
}

HRESULT SqliteWorkspace::get_Property(ovixWorkspacePropertyGroupType group, LONG property,
                                      IWorkspaceProperty** value) {
  if (!value) return E_POINTER;
  *value = nullptr;
  if (group == ovixWorkspacePropertyGroup && property == 8 && maxWhereClauseLength > 0) {
    *value = FixedWorkspaceProperty::Integer(maxWhereClauseLength);
  } else if (group == ovixWorkspacePropertyGroup && property == 2) {
    *value = FixedWorkspaceProperty::Integer(readOnly ? 1 : 0);
  }
  return S_OK;
}

HRESULT SqliteWorkspace::get_PathName(BSTR* path) { return OutText(path, L":memory:"); }

HRESULT SqliteWorkspace::get_Type(ovixWorkspaceType* type) {
  return OutValue(type, ovixLocalDatabaseWorkspace);
}

HRESULT SqliteWorkspace::IsDirectory(VARIANT_BOOL* directory) { return OutFlag(directory, false); }

bool SqliteWorkspace::Refuses(const std::wstring& statement) const {
  for (const std::wstring& refused : refusedStatements) {
    if (statement.find(refused) != std::wstring::npos) return true;
  }
  return false;
}

HRESULT SqliteWorkspace::ExecuteSQL(BSTR statement) {
  if (!statement) return E_POINTER;
  std::wstring text(statement, SysStringLen(statement));
  if (Refuses(text)) return E_FAIL;
  return db_.Execute(text) ? S_OK : E_FAIL;
}

HRESULT SqliteWorkspace::OpenTable(BSTR name, ITable** table) {
  if (!name || !table) return E_POINTER;
  *table = nullptr;
  std::wstring key(name, SysStringLen(name));
  auto open = open_.find(key);
  if (open != open_.end())
    return open->second->QueryInterface(IID_ITable, reinterpret_cast<void**>(table));
  RowTable* rows = Rows(key);
  if (!rows) return E_FAIL;
  auto* made = new SqliteTable(this, rows);
  auto schema = schemas_.find(key);
  if (schema != schemas_.end()) {
    made->oidIndex = schema->second.oidIndex;
    made->fields = schema->second.fields;
  }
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

// A refused commit leaves the transaction open, as a store does when it cannot commit.
HRESULT SqliteWorkspace::CommitTransaction() {
  return !Refuses(L"COMMIT") && db_.Commit() ? S_OK : E_FAIL;
}

HRESULT SqliteWorkspace::AbortTransaction() { return db_.Rollback() ? S_OK : E_FAIL; }

HRESULT SqliteWorkspace::InTransaction(VARIANT_BOOL* inTransaction) {
  return OutFlag(inTransaction, db_.InTransaction());
}

HRESULT SqliteWorkspace::get_Name(BSTR* name) { return OutText(name, L"sqlite"); }

HRESULT SqliteWorkspace::get_FullName(IName** name) {
  if (name) *name = nullptr;
  return E_NOTIMPL;
}

HRESULT SqliteWorkspace::get_Type(ovixDatasetType* type) {
  return OutValue(type, ovixDatasetTypeContainer);
}

HRESULT SqliteWorkspace::get_Category(BSTR* text) { return OutText(text, category); }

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
  return editEvents_.FindFor(riid, point);
}

}  // namespace test_support
