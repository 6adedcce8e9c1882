// A database workspace double whose tables keep their rows in one SQLite database: ExecuteSQL runs
// the statement in SQLite, ITransactions maps to SQLite's transactions, OpenTable opens the tables
// the test created, and the workspace fires its edit events through a real connection point.
#pragma once
#include <test_support/table_operations.h>
#include <interfaces/geodatabase/events.h>
#include <interfaces/geodatabase/order_by_sources.h>
#include <interfaces/geodatabase/sql_syntax.h>
#include <interfaces/geodatabase/transactions.h>
#include <interfaces/geodatabase/workspace_properties.h>
#include <interfaces/geodatabase/workspaces.h>
#include <platform/com_ptr.h>
#include <test_support/double_unknown.h>
#include <test_support/event_point.h>
#include <test_support/row_table.h>
#include <test_support/sqlite_database.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace test_support {

class SqliteTable;

class SqliteWorkspace final : public DoubleUnknown<IWorkspace, IFeatureWorkspace, ITransactions,
                                                   IDataset, IConnectionPointContainer, ISQLSyntax,
                                                   IWorkspaceEdit, IWorkspaceProperties> {
 public:
  static ComPtr<SqliteWorkspace> Create();

  // A new table of rows in the database, and the table object over it.
  ComPtr<SqliteTable> CreateTable(const std::wstring& name, const std::wstring& oidColumn,
                                  std::vector<ColumnDef> columns);
  SqliteDatabase& Database() { return db_; }
  RowTable* Rows(const std::wstring& name);
  // Fires an edit event at every advised sink; the sinks' first failure.
  template <class F>
  HRESULT FireEditEvent(F call) {
    return editEvents_.Fire<IWorkspaceEditEvents>(call);
  }
  // The longest where clause the workspace states (workspace property 8 of group 1); 0 states none.
  LONG maxWhereClauseLength = 0;
  // Whether the workspace states itself read-only (workspace property 2 of group 1).
  bool readOnly = false;
  // Statements ExecuteSQL refuses from now on, by a text they contain; "COMMIT" also makes
  // CommitTransaction fail with the transaction left open.
  std::vector<std::wstring> refusedStatements;
  // The class identifier of the factory that opened the workspace; GUID_NULL: no factory.
  GUID factoryClass = GUID_NULL;
  // Whether the workspace answers ISQLSyntax and IWorkspaceEdit at all, and what they tell:
  // function names by number, the delimited-identifier characters, whether texts compare with case,
  // and whether an edit session is open.
  bool answersSyntaxAndEditState = false;
  std::map<LONG, std::wstring> functionNames;
  std::wstring delimiterPrefix;
  std::wstring delimiterSuffix;
  bool comparesWithCase = false;
  bool beingEdited = false;
  // What IDataset::get_Category answers.
  std::wstring category = L"SQLite Database";

  HRESULT get_ConnectionProperties(IPropertySet** properties) override;
  HRESULT get_WorkspaceFactory(IWorkspaceFactory** factory) override;
  HRESULT get_PathName(BSTR* path) override;
  HRESULT get_Type(ovixWorkspaceType* type) override;
  HRESULT IsDirectory(VARIANT_BOOL* directory) override;
  HRESULT ExecuteSQL(BSTR statement) override;

  HRESULT OpenTable(BSTR name, ITable** table) override;
  HRESULT OpenFeatureClass(BSTR name, IFeatureClass** featureClass) override;
  HRESULT OpenFeatureDataset(BSTR name, IFeatureDataset** dataset) override;
  // A table with one SQLite column per field (integers, reals, texts, blobs by the field's type)
  // and the object ID field as the integer key (without one, the rows get a hidden key); the class
  // identifiers and keyword are not used. Two object ID fields, an unknown field type, a name
  // already taken, or a table or field name that is not a plain identifier are refused.
  HRESULT CreateTable(BSTR name, IFields* fields, IUID* instanceClass, IUID* extensionClass,
                      BSTR configKeyword, ITable** table) override;
  HRESULT CreateFeatureClass(BSTR, IFields*, IUID*, IUID*, ovixFeatureType, BSTR, BSTR,
                             IFeatureClass** featureClass) override {
    if (featureClass) *featureClass = nullptr;
    return E_NOTIMPL;
  }

  HRESULT StartTransaction() override;
  HRESULT CommitTransaction() override;
  HRESULT AbortTransaction() override;
  HRESULT InTransaction(VARIANT_BOOL* inTransaction) override;

  HRESULT get_Name(BSTR* name) override;
  HRESULT get_FullName(IName** name) override;
  HRESULT get_Type(ovixDatasetType* type) override;
  HRESULT get_Workspace(IWorkspace** workspace) override;
  // The workspace's category is `category`; the workspace does not delete itself.
  HRESULT get_Category(BSTR* category) override;
  HRESULT Delete() override { return E_NOTIMPL; }

  HRESULT get_Property(ovixWorkspacePropertyGroupType group, LONG property,
                       IWorkspaceProperty** value) override;

  HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) override;
  HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** point) override;

  HRESULT ParseColumnName(BSTR fullName, BSTR* database, BSTR* owner, BSTR* table,
                          BSTR* column) override;
  HRESULT GetKeywords(IEnumBSTR** keywords) override;
  HRESULT GetInvalidCharacters(BSTR* characters) override;
  HRESULT GetInvalidStartingCharacters(BSTR* characters) override;
  HRESULT GetFunctionName(LONG function, BSTR* name) override;
  HRESULT GetSpecialCharacter(LONG character, BSTR* text) override;
  HRESULT GetStringComparisonCase(VARIANT_BOOL* caseSensitive) override;

  HRESULT IsBeingEdited(VARIANT_BOOL* beingEdited) override;

 private:
  friend class SqliteTable;
  SqliteWorkspace() = default;
  ~SqliteWorkspace() override = default;
  void* Offered(REFIID riid) override;
  // Drops the table from the database; its row store is kept (over a table that is gone) for as
  // long as the workspace, because table objects may still point at it.
  HRESULT DropTable(const std::wstring& name);
  // Whether the statement contains one of the refused texts.
  bool Refuses(const std::wstring& statement) const;

  SqliteDatabase db_;
  std::map<std::wstring, std::unique_ptr<RowTable>> rows_;
  std::map<std::wstring, SqliteTable*> open_;  // live table objects, not held
  std::vector<std::unique_ptr<RowTable>> dropped_;
  // What a table made from fields is opened with again: the fields and the object ID's index.
  struct MadeSchema {
    ComPtr<IFields> fields;
    LONG oidIndex = 0;
  };
  std::map<std::wstring, MadeSchema> schemas_;
  EventPoint editEvents_{IID_IWorkspaceEditEvents, this};
};

}  // namespace test_support
