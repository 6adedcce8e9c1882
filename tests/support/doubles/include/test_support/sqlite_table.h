// A table double over rows kept in SQLite (RowTable): searches evaluate the filter's where clause
// in SQLite and honour its ID set, rows are live objects that read and write the database, row
// deletions and changes fire the class events through a real connection point, and every query is
// logged with its where clause so that tests can see how a caller batched its queries.
#pragma once
#include <test_support/table_operations.h>
#include <interfaces/geodatabase/cursors.h>
#include <interfaces/geodatabase/datasets.h>
#include <interfaces/geodatabase/events.h>
#include <interfaces/geodatabase/rows.h>
#include <interfaces/geodatabase/selections.h>
#include <interfaces/geodatabase/table_impl.h>
#include <platform/com_ptr.h>
#include <test_support/double_unknown.h>
#include <test_support/event_point.h>
#include <test_support/row_table.h>

#include <string>
#include <vector>

namespace test_support {

class SqliteWorkspace;

class SqliteTable final : public DoubleUnknown<ITable, IClass, IDataset, IObjectClass,
                                               IConnectionPointContainer, ILastUndoRedoInfo> {
 public:
  SqliteTable(SqliteWorkspace* workspace, RowTable* rows);

  RowTable& Rows() { return *rows_; }
  // A new row with the column values; its object ID (-1 when SQLite refuses). No event is fired.
  LONG AddRow(const SqlRow& values) { return rows_->Insert(values); }
  // Deletes a row as an edit would: the row goes and OnDelete reaches every advised sink.
  HRESULT DeleteRowAndNotify(LONG oid);
  // The where clauses of every Search, Update and RowCount, and "GetRows " with the IDs of every
  // GetRows.
  std::vector<std::wstring> queries;
  // The postfix clause of every search that had one; such a search returns the rows in the order
  // SQLite gives them under that clause (an ORDER BY).
  std::vector<std::wstring> postfixClauses;
  // What the last undo or redo deleted, as the test sets it; inactive while empty.
  std::vector<LONG> lastUndoRedoDeletes;
  // The row at which the table's cursors fail their NextRow, as a store that breaks off a search
  // would (-1: none).
  LONG failingRow = -1;
  // What the rows' get_OID answers besides the ID (S_OK: they answer it plainly).
  HRESULT oidFailure = S_OK;
  // How many of the table's update cursors were asked to fire their class events
  // (ICursorImpl::EnableCursorEvents); search and insert cursors do not offer it.
  int cursorEventsEnabled = 0;
  // What get_OIDFieldName answers when set; empty: the name of the object ID column.
  std::wstring oidFieldName;
  // The fields handed out by get_Fields (null: E_NOTIMPL).
  ComPtr<IFields> fields;
  // Where the object ID stands among the row's values (get_Value, put_Value, FindField); the
  // columns fill the other indexes in order. A table made from fields has it where the fields do;
  // -1 for a table made from fields without an object ID field, whose rows keep a hidden key.
  LONG oidIndex = 0;
  // The number of values of a row, the object ID included when it is a field.
  LONG ValueCount() const {
    return static_cast<LONG>(rows_->Columns().size()) + (oidIndex >= 0 ? 1 : 0);
  }
  // The column behind a value index; false for the object ID's index and indexes out of range.
  bool ColumnOf(LONG index, size_t* column) const;
  // The value index of a column or object ID name, compared without case; -1 when there is none.
  LONG IndexOf(const std::wstring& name) const;

  HRESULT CreateRow(IRow** row) override;
  HRESULT GetRow(LONG oid, IRow** row) override;
  HRESULT GetRows(VARIANT oids, VARIANT_BOOL recycling, ICursor** cursor) override;
  HRESULT CreateRowBuffer(IRowBuffer** buffer) override;
  HRESULT UpdateSearchedRows(IQueryFilter* filter, IRowBuffer* buffer) override;
  HRESULT DeleteSearchedRows(IQueryFilter* filter) override;
  HRESULT RowCount(IQueryFilter* filter, LONG* count) override;
  HRESULT Search(IQueryFilter* filter, VARIANT_BOOL recycling, ICursor** cursor) override;
  HRESULT Update(IQueryFilter* filter, VARIANT_BOOL recycling, ICursor** cursor) override;
  HRESULT Insert(VARIANT_BOOL useBuffering, ICursor** cursor) override;
  HRESULT Select(IQueryFilter* filter, ovixSelectionType type, ovixSelectionOption option,
                 IWorkspace* container, ISelectionSet** selection) override;

  HRESULT get_Fields(IFields** fields) override;
  HRESULT get_HasOID(VARIANT_BOOL* hasOID) override;
  HRESULT get_OIDFieldName(BSTR* name) override;
  HRESULT get_Extension(IUnknown** extension) override;
  // A real CREATE INDEX over the index's fields (plain names only), named by the index.
  HRESULT AddIndex(IIndex* index) override;

  HRESULT get_Name(BSTR* name) override;
  HRESULT get_FullName(IName** name) override;
  HRESULT get_Type(ovixDatasetType* type) override;
  HRESULT get_Workspace(IWorkspace** workspace) override;

  // The category is "Table"; Delete drops the table from the database, after which every
  // operation on its rows fails as SQLite refuses them.
  HRESULT get_Category(BSTR* category) override;
  HRESULT Delete() override;

  HRESULT get_ObjectClassID(LONG* id) override;
  OVIX_TEST_RELATIONSHIP_CLASSES_REFUSED

  HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) override;
  HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** point) override;

  HRESULT GetUndoRedoInfoActive(VARIANT_BOOL* active) override;
  HRESULT GetDeleteCount(LONG* count) override;
  HRESULT GetDeleteOIDS(LONG count, LONG* oids) override;

  // What the rows and the insert cursor call.
  HRESULT InsertRow(const SqlRow& values, LONG* oid);
  HRESULT StoreRow(LONG oid, const SqlRow& values, IObject* row);
  HRESULT DeleteRow(LONG oid, IObject* row);
  // The object IDs that meet a filter (where clause and ID set), ascending.
  HRESULT Matching(IQueryFilter* filter, std::vector<LONG>* oids);

 private:
  ~SqliteTable() override;
  void* Offered(REFIID riid) override;

  ComPtr<IWorkspace> workspace_;
  SqliteWorkspace* owner_;
  RowTable* rows_;
  EventPoint classEvents_{IID_IObjectClassEvents, this};
};

}  // namespace test_support
