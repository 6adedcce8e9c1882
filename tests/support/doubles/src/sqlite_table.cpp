#include <test_support/sqlite_table.h>

#include "bstr_text.h"

#include <interfaces/geodatabase/id_sets.h>
#include <interfaces/geodatabase/query_filters.h>
#include <platform/bstring.h>
#include <recordkitlib/sql_in_list.h>
#include <test_support/out_value.h>
#include <test_support/sqlite_workspace.h>

#include <algorithm>
#include <cwctype>

namespace test_support {

namespace {

// A value of a column as a VARIANT: integers as VT_I4 (VT_R8 beyond 32 bits), reals as VT_R8,
// texts as VT_BSTR, null as VT_NULL.
void ToVariant(const SqlValue& value, VARIANT* out) {
  VariantInit(out);
  if (const auto* n = std::get_if<int64_t>(&value)) {
    if (*n >= INT32_MIN && *n <= INT32_MAX) {
      out->vt = VT_I4;
      out->lVal = static_cast<LONG>(*n);
    } else {
      out->vt = VT_R8;
      out->dblVal = static_cast<double>(*n);
    }
  } else if (const auto* d = std::get_if<double>(&value)) {
    out->vt = VT_R8;
    out->dblVal = *d;
  } else if (const auto* t = std::get_if<std::wstring>(&value)) {
    out->vt = VT_BSTR;
    out->bstrVal = SysAllocStringLen(t->data(), static_cast<UINT>(t->size()));
  } else {
    out->vt = VT_NULL;
  }
}

bool FromVariant(const VARIANT& value, SqlValue* out) {
  switch (value.vt) {
    case VT_EMPTY:
    case VT_NULL: *out = std::monostate{}; return true;
    case VT_I4: *out = int64_t{value.lVal}; return true;
    case VT_R8: *out = value.dblVal; return true;
    case VT_BSTR: *out = TextOf(value.bstrVal); return true;
    default: return false;
  }
}

// A row object over one row of the table: its values as read, changed by put_Value and written by
// Store. The table says which value index is the object ID; the columns take the others in order.
// A row buffer (no object ID, from CreateRowBuffer) answers IRowBuffer alone.
class SqliteRow final : public DoubleUnknown<IObject> {
 public:
  SqliteRow(SqliteTable* table, LONG oid, SqlRow values, bool buffer = false)
      : table_(table), oid_(oid), values_(std::move(values)), buffer_(buffer) {}

  HRESULT get_Value(LONG index, VARIANT* value) override {
    if (!value) return E_POINTER;
    VariantInit(value);
    if (index == table_->oidIndex) {
      if (buffer_) {
        value->vt = VT_NULL;
      } else {
        value->vt = VT_I4;
        value->lVal = oid_;
      }
      return S_OK;
    }
    size_t column = 0;
    if (!table_->ColumnOf(index, &column) || column >= values_.size()) return E_INVALIDARG;
    ToVariant(values_[column], value);
    return S_OK;
  }
  HRESULT put_Value(LONG index, VARIANT value) override {
    size_t column = 0;
    if (!table_->ColumnOf(index, &column) || column >= values_.size()) return E_INVALIDARG;
    return FromVariant(value, &values_[column]) ? S_OK : DISP_E_TYPEMISMATCH;
  }
  HRESULT get_Fields(IFields** fields) override { return table_->get_Fields(fields); }
  HRESULT get_HasOID(VARIANT_BOOL* hasOID) override { return OutFlag(hasOID, true); }
  HRESULT get_OID(LONG* oid) override {
    if (!oid) return E_POINTER;
    *oid = oid_;
    return table_->oidFailure;
  }
  HRESULT get_Table(ITable** table) override {
    if (!table) return E_POINTER;
    return table_->QueryInterface(IID_ITable, reinterpret_cast<void**>(table));
  }
  HRESULT Store() override { return table_->StoreRow(oid_, values_, this); }
  HRESULT Delete() override { return table_->DeleteRow(oid_, this); }
  HRESULT get_Class(IObjectClass** objectClass) override {
    return table_->QueryInterface(IID_IObjectClass, reinterpret_cast<void**>(objectClass));
  }

 private:
  ~SqliteRow() override = default;
  void* Offered(REFIID riid) override {
    bool asRow = riid == IID_IRow || riid == IID_IObject;
    if (riid != IID_IUnknown && riid != IID_IRowBuffer && !(asRow && !buffer_)) return nullptr;
    return static_cast<IObject*>(this);
  }

  ComPtr<SqliteTable> table_;
  LONG oid_;
  SqlRow values_;
  bool buffer_;
};

// A cursor over object IDs found when it was opened; each NextRow reads the row afresh and skips
// rows deleted meanwhile. An update cursor writes and deletes the row it handed out last; an insert
// cursor (no IDs) adds the values of the buffers it is given.
class SqliteCursor final : public DoubleUnknown<ICursor, ICursorImpl> {
 public:
  enum class Kind { Search, Update, Insert };
  SqliteCursor(SqliteTable* table, std::vector<LONG> oids, Kind kind)
      : table_(table),
        oids_(std::move(oids)),
        update_(kind == Kind::Update),
        insert_(kind == Kind::Insert) {}

  HRESULT FindField(BSTR name, LONG* index) override {
    if (!index) return E_POINTER;
    *index = -1;
    if (!name) return E_POINTER;
    *index = table_->IndexOf(std::wstring(name, SysStringLen(name)));
    return S_OK;
  }
  HRESULT get_Fields(IFields** fields) override { return table_->get_Fields(fields); }
  HRESULT NextRow(IRow** row) override {
    if (!row) return E_POINTER;
    *row = nullptr;
    current_.reset();
    while (position_ < oids_.size()) {
      LONG oid = oids_[position_++];
      if (oid == table_->failingRow) return E_FAIL;
      ComPtr<IRow> next;
      if (table_->GetRow(oid, next.put()) == S_OK) {
        current_ = next;
        *row = next.detach();
        return S_OK;
      }
    }
    return S_FALSE;
  }
  HRESULT UpdateRow(IRow* row) override {
    if (!update_) return E_FAIL;
    return row ? row->Store() : E_POINTER;
  }
  HRESULT DeleteRow() override {
    if (!update_ || !current_) return E_FAIL;
    return current_->Delete();
  }
  HRESULT InsertRow(IRowBuffer* buffer, VARIANT* oid) override {
    if (oid) VariantInit(oid);
    if (!insert_) return E_FAIL;
    if (!buffer) return E_POINTER;
    SqlRow values(table_->Rows().Columns().size());
    for (LONG index = 0; index < table_->ValueCount(); ++index) {
      size_t column = 0;
      if (!table_->ColumnOf(index, &column)) continue;
      VARIANT value;
      HRESULT hr = buffer->get_Value(index, &value);
      if (FAILED(hr)) return hr;
      bool known = FromVariant(value, &values[column]);
      VariantClear(&value);
      if (!known) return DISP_E_TYPEMISMATCH;
    }
    LONG made = -1;
    HRESULT hr = table_->InsertRow(values, &made);
    if (SUCCEEDED(hr) && oid) {
      oid->vt = VT_I4;
      oid->lVal = made;
    }
    return hr;
  }
  HRESULT Flush() override { return S_OK; }

  HRESULT EnableCursorEvents() override {
    ++table_->cursorEventsEnabled;
    return S_OK;
  }

 private:
  ~SqliteCursor() override = default;
  // Search and insert cursors do not offer ICursorImpl.
  void* Offered(REFIID riid) override {
    return riid == IID_ICursorImpl && !update_ ? nullptr
                                               : InterfaceOf<ICursor, ICursorImpl>(this, riid);
  }

  ComPtr<SqliteTable> table_;
  std::vector<LONG> oids_;
  size_t position_ = 0;
  bool update_;
  bool insert_;
  ComPtr<IRow> current_;
};

// A search or update cursor over the rows that meet the filter.
HRESULT OpenCursor(SqliteTable* table, IQueryFilter* filter, SqliteCursor::Kind kind,
                   ICursor** cursor) {
  if (!cursor) return E_POINTER;
  *cursor = nullptr;
  std::vector<LONG> oids;
  HRESULT hr = table->Matching(filter, &oids);
  if (FAILED(hr)) return hr;
  *cursor = new SqliteCursor(table, std::move(oids), kind);
  return S_OK;
}

}  // namespace

SqliteTable::SqliteTable(SqliteWorkspace* workspace, RowTable* rows)
    : workspace_(static_cast<IWorkspace*>(workspace)), owner_(workspace), rows_(rows) {}

SqliteTable::~SqliteTable() {
  auto it = owner_->open_.find(rows_->Name());
  if (it != owner_->open_.end() && it->second == this) owner_->open_.erase(it);
}

void* SqliteTable::Offered(REFIID riid) {
  return InterfaceOf<ITable, IClass, IDataset, IObjectClass, IConnectionPointContainer,
                     ILastUndoRedoInfo>(this, riid);
}

HRESULT SqliteTable::Matching(IQueryFilter* filter, std::vector<LONG>* oids) {
  std::wstring where;
  ComPtr<IFIDSet> ids;
  if (filter) {
    BString clause;
    HRESULT hr = filter->get_WhereClause(&clause);
    if (FAILED(hr)) return hr;
    if (clause.get()) where.assign(clause.get(), SysStringLen(clause.get()));
    ComPtr<IQueryFilterFIDSet> withIds;
    if (SUCCEEDED(filter->QueryInterface(IID_IQueryFilterFIDSet, withIds.put_void())) && withIds) {
      withIds->get_FIDSet(ids.put());
    }
  }
  queries.push_back(where);
  std::string error;
  std::wstring postfix;
  ComPtr<IQueryFilterDefinition> definition;
  if (filter &&
      SUCCEEDED(filter->QueryInterface(IID_IQueryFilterDefinition, definition.put_void())) &&
      definition) {
    BString clause;
    if (SUCCEEDED(definition->get_PostfixClause(&clause)) && clause.get()) {
      postfix.assign(clause.get(), SysStringLen(clause.get()));
    }
  }
  if (!postfix.empty()) {
    postfixClauses.push_back(postfix);
    std::wstring sql = L"SELECT \"" + rows_->OidColumn() + L"\" FROM \"" + rows_->Name() + L"\"";
    if (!where.empty()) sql += L" WHERE (" + where + L")";
    sql += L" " + postfix;
    std::vector<SqlRow> found;
    if (!owner_->Database().Query(sql, {}, &found, &error)) return E_FAIL;
    oids->clear();
    for (const SqlRow& row : found) {
      if (!row.empty() && std::holds_alternative<int64_t>(row[0])) {
        oids->push_back(static_cast<LONG>(std::get<int64_t>(row[0])));
      }
    }
  } else if (!rows_->Select(where, oids, &error)) {
    return E_FAIL;
  }
  if (ids) {
    oids->erase(std::remove_if(oids->begin(), oids->end(),
                               [&](LONG oid) {
                                 VARIANT_BOOL found = VARIANT_FALSE;
                                 return FAILED(ids->Find(oid, &found)) || found != VARIANT_TRUE;
                               }),
                oids->end());
  }
  return S_OK;
}

// The new row exists (with null values) from here on; Store writes its values.
HRESULT SqliteTable::CreateRow(IRow** row) {
  if (!row) return E_POINTER;
  *row = nullptr;
  SqlRow values(rows_->Columns().size());
  LONG oid = rows_->Insert(values);
  if (oid < 0) return E_FAIL;
  *row = new SqliteRow(this, oid, std::move(values));
  return S_OK;
}

HRESULT SqliteTable::GetRow(LONG oid, IRow** row) {
  if (!row) return E_POINTER;
  *row = nullptr;
  SqlRow values;
  if (!rows_->Values(oid, &values)) return E_FAIL;
  *row = new SqliteRow(this, oid, std::move(values));
  return S_OK;
}

HRESULT SqliteTable::GetRows(VARIANT oids, VARIANT_BOOL, ICursor** cursor) {
  if (!cursor) return E_POINTER;
  *cursor = nullptr;
  if (oids.vt != (VT_ARRAY | VT_I4) || !oids.parray) return E_INVALIDARG;
  LONG lower = 0, upper = -1;
  SafeArrayGetLBound(oids.parray, 1, &lower);
  SafeArrayGetUBound(oids.parray, 1, &upper);
  std::vector<LONG> list;
  std::wstring logged;
  for (LONG i = lower; i <= upper; ++i) {
    LONG oid = 0;
    if (FAILED(SafeArrayGetElement(oids.parray, &i, &oid))) return E_FAIL;
    list.push_back(oid);
    logged += (logged.empty() ? L"" : L",") + std::to_wstring(oid);
  }
  queries.push_back(L"GetRows " + logged);
  *cursor = new SqliteCursor(this, std::move(list), SqliteCursor::Kind::Search);
  return S_OK;
}

HRESULT SqliteTable::CreateRowBuffer(IRowBuffer** buffer) {
  if (!buffer) return E_POINTER;
  *buffer = new SqliteRow(this, -1, SqlRow(rows_->Columns().size()), true);
  return S_OK;
}

HRESULT SqliteTable::UpdateSearchedRows(IQueryFilter*, IRowBuffer*) { return E_NOTIMPL; }
HRESULT SqliteTable::DeleteSearchedRows(IQueryFilter*) { return E_NOTIMPL; }

HRESULT SqliteTable::RowCount(IQueryFilter* filter, LONG* count) {
  if (!count) return E_POINTER;
  *count = 0;
  std::vector<LONG> oids;
  HRESULT hr = Matching(filter, &oids);
  if (SUCCEEDED(hr)) *count = static_cast<LONG>(oids.size());
  return hr;
}

HRESULT SqliteTable::Search(IQueryFilter* filter, VARIANT_BOOL, ICursor** cursor) {
  return OpenCursor(this, filter, SqliteCursor::Kind::Search, cursor);
}

HRESULT SqliteTable::Update(IQueryFilter* filter, VARIANT_BOOL, ICursor** cursor) {
  return OpenCursor(this, filter, SqliteCursor::Kind::Update, cursor);
}

HRESULT SqliteTable::Insert(VARIANT_BOOL, ICursor** cursor) {
  if (!cursor) return E_POINTER;
  *cursor = new SqliteCursor(this, {}, SqliteCursor::Kind::Insert);
  return S_OK;
}

HRESULT SqliteTable::Select(IQueryFilter*, ovixSelectionType, ovixSelectionOption, IWorkspace*,
                            ISelectionSet** selection) {
  if (selection) *selection = nullptr;
  return E_NOTIMPL;
}

HRESULT SqliteTable::get_Fields(IFields** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!fields) return E_NOTIMPL;
  return fields.CopyTo(out);
}

HRESULT SqliteTable::get_HasOID(VARIANT_BOOL* hasOID) { return OutFlag(hasOID, oidIndex >= 0); }

HRESULT SqliteTable::get_OIDFieldName(BSTR* name) {
  return OutText(name, oidFieldName.empty() ? rows_->OidColumn() : oidFieldName);
}

HRESULT SqliteTable::get_Extension(IUnknown** extension) { return OutValue(extension, nullptr); }

HRESULT SqliteTable::AddIndex(IIndex* index) {
  if (!index) return E_POINTER;
  BString name;
  VARIANT_BOOL unique = VARIANT_FALSE;
  ComPtr<IFields> indexFields;
  HRESULT hr;
  if (FAILED(hr = index->get_Name(&name)) || FAILED(hr = index->get_IsUnique(&unique)) ||
      FAILED(hr = index->get_Fields(indexFields.put()))) {
    return hr;
  }
  LONG count = 0;
  if (!indexFields || FAILED(hr = indexFields->get_FieldCount(&count)))
    return indexFields ? hr : E_INVALIDARG;
  std::wstring indexName = TextOf(name.get());
  // Every name enters the statement as it is, so only plain names and columns of this table pass.
  if (count <= 0 || !recordkitlib::sql_in_list::IsPlainName(indexName)) return E_INVALIDARG;
  std::wstring columns;
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IField> field;
    BString fieldName;
    if (FAILED(hr = indexFields->get_Field(i, field.put())) || !field ||
        FAILED(hr = field->get_Name(&fieldName))) {
      return FAILED(hr) ? hr : E_INVALIDARG;
    }
    std::wstring column = TextOf(fieldName.get());
    if (!recordkitlib::sql_in_list::IsPlainName(column) || IndexOf(column) < 0) return E_INVALIDARG;
    columns += (i ? L", " : L"") + column;
  }
  std::wstring statement =
      std::wstring(unique == VARIANT_TRUE ? L"CREATE UNIQUE INDEX " : L"CREATE INDEX ") +
      indexName + L" ON " + rows_->Name() + L" (" + columns + L")";
  return rows_->Database().Execute(statement) ? S_OK : E_FAIL;
}

HRESULT SqliteTable::get_Name(BSTR* name) { return OutText(name, rows_->Name()); }

HRESULT SqliteTable::get_FullName(IName** name) {
  if (name) *name = nullptr;
  return E_NOTIMPL;
}

HRESULT SqliteTable::get_Type(ovixDatasetType* type) {
  return OutValue(type, ovixDatasetTypeTable);
}

HRESULT SqliteTable::get_Workspace(IWorkspace** workspace) {
  if (!workspace) return E_POINTER;
  return workspace_.CopyTo(workspace);
}

HRESULT SqliteTable::get_Category(BSTR* category) { return OutText(category, L"Table"); }

HRESULT SqliteTable::Delete() { return owner_->DropTable(rows_->Name()); }

HRESULT SqliteTable::get_ObjectClassID(LONG* id) { return OutValue(id, -1); }

HRESULT SqliteTable::EnumConnectionPoints(IEnumConnectionPoints** points) {
  if (points) *points = nullptr;
  return E_NOTIMPL;
}

HRESULT SqliteTable::FindConnectionPoint(REFIID riid, IConnectionPoint** point) {
  return classEvents_.FindFor(riid, point);
}

HRESULT SqliteTable::GetUndoRedoInfoActive(VARIANT_BOOL* active) {
  return OutFlag(active, !lastUndoRedoDeletes.empty());
}

HRESULT SqliteTable::GetDeleteCount(LONG* count) {
  return OutValue(count, static_cast<LONG>(lastUndoRedoDeletes.size()));
}

HRESULT SqliteTable::GetDeleteOIDS(LONG count, LONG* oids) {
  if (!oids) return E_POINTER;
  for (LONG i = 0; i < count && static_cast<size_t>(i) < lastUndoRedoDeletes.size(); ++i)
    oids[i] = lastUndoRedoDeletes[static_cast<size_t>(i)];
  return S_OK;
}

bool SqliteTable::ColumnOf(LONG index, size_t* column) const {
  if (index < 0 || index >= ValueCount() || index == oidIndex) return false;
  *column = static_cast<size_t>(oidIndex < 0 || index < oidIndex ? index : index - 1);
  return true;
}

LONG SqliteTable::IndexOf(const std::wstring& name) const {
  auto same = [&](const std::wstring& other) {
    return std::equal(name.begin(), name.end(), other.begin(), other.end(),
                      [](wchar_t a, wchar_t b) { return towupper(a) == towupper(b); });
  };
  if (oidIndex >= 0 && same(rows_->OidColumn())) return oidIndex;
  const auto& columns = rows_->Columns();
  for (size_t i = 0; i < columns.size(); ++i) {
    if (!same(columns[i].name)) continue;
    LONG index = static_cast<LONG>(i);
    return oidIndex < 0 || index < oidIndex ? index : index + 1;
  }
  return -1;
}

HRESULT SqliteTable::InsertRow(const SqlRow& values, LONG* oid) {
  *oid = rows_->Insert(values);
  return *oid < 0 ? E_FAIL : S_OK;
}

HRESULT SqliteTable::StoreRow(LONG oid, const SqlRow& values, IObject* row) {
  if (!rows_->Update(oid, values)) return E_FAIL;
  return classEvents_.Fire<IObjectClassEvents>(
      [row](IObjectClassEvents* sink) { return sink->OnChange(row); });
}

HRESULT SqliteTable::DeleteRow(LONG oid, IObject* row) {
  if (!rows_->Delete(oid)) return E_FAIL;
  return classEvents_.Fire<IObjectClassEvents>(
      [row](IObjectClassEvents* sink) { return sink->OnDelete(row); });
}

HRESULT SqliteTable::DeleteRowAndNotify(LONG oid) {
  ComPtr<IRow> row;
  HRESULT hr = GetRow(oid, row.put());
  if (FAILED(hr)) return hr;
  return row->Delete();
}

}  // namespace test_support
