#include <test_support/row_table.h>

#include <stdexcept>

namespace test_support {

namespace {

const wchar_t* TypeName(ColumnType type) {
  switch (type) {
    case ColumnType::Integer: return L"INTEGER";
    case ColumnType::Real: return L"REAL";
    case ColumnType::Text: return L"TEXT";
    case ColumnType::Blob: return L"BLOB";
  }
  return L"";
}

}  // namespace

RowTable::RowTable(SqliteDatabase& db, std::wstring name, std::wstring oidColumn,
                   std::vector<ColumnDef> columns)
    : db_(db),
      name_(std::move(name)),
      oidColumn_(std::move(oidColumn)),
      columns_(std::move(columns)) {
  std::wstring sql =
      L"CREATE TABLE " + name_ + L" (" + oidColumn_ + L" INTEGER PRIMARY KEY AUTOINCREMENT";
  for (const ColumnDef& column : columns_)
    sql += L", " + column.name + L" " + TypeName(column.type);
  sql += L")";
  std::string error;
  if (!db_.Execute(sql, &error)) throw std::runtime_error("cannot create the table: " + error);
}

LONG RowTable::Insert(const SqlRow& values) {
  if (values.size() != columns_.size()) return -1;
  std::wstring names, marks;
  for (size_t i = 0; i < columns_.size(); ++i) {
    names += (i ? L", " : L"") + columns_[i].name;
    marks += i ? L", ?" : L"?";
  }
  std::wstring sql = columns_.empty()
                         ? L"INSERT INTO " + name_ + L" DEFAULT VALUES"
                         : L"INSERT INTO " + name_ + L" (" + names + L") VALUES (" + marks + L")";
  if (!db_.Query(sql, values, nullptr)) return -1;
  std::vector<SqlRow> rows;
  if (!db_.Query(L"SELECT last_insert_rowid()", {}, &rows) || rows.empty()) return -1;
  return static_cast<LONG>(std::get<int64_t>(rows[0][0]));
}

bool RowTable::Update(LONG oid, const SqlRow& values) {
  if (values.size() != columns_.size()) return false;
  if (columns_.empty()) {
    SqlRow present;
    return Values(oid, &present);
  }
  std::wstring sql = L"UPDATE " + name_ + L" SET ";
  for (size_t i = 0; i < columns_.size(); ++i)
    sql += (i ? L", " : L"") + columns_[i].name + L" = ?";
  sql += L" WHERE " + oidColumn_ + L" = ?";
  SqlRow parameters = values;
  parameters.emplace_back(int64_t{oid});
  if (!db_.Query(sql, parameters, nullptr)) return false;
  std::vector<SqlRow> rows;
  return db_.Query(L"SELECT changes()", {}, &rows) && !rows.empty() &&
         std::get<int64_t>(rows[0][0]) == 1;
}

bool RowTable::Delete(LONG oid) {
  if (!db_.Query(L"DELETE FROM " + name_ + L" WHERE " + oidColumn_ + L" = ?", {int64_t{oid}},
                 nullptr))
    return false;
  std::vector<SqlRow> rows;
  return db_.Query(L"SELECT changes()", {}, &rows) && !rows.empty() &&
         std::get<int64_t>(rows[0][0]) == 1;
}

bool RowTable::Values(LONG oid, SqlRow* values) {
  std::wstring sql = L"SELECT " + oidColumn_;
  for (const ColumnDef& column : columns_) sql += L", " + column.name;
  sql += L" FROM " + name_ + L" WHERE " + oidColumn_ + L" = ?";
  std::vector<SqlRow> rows;
  if (!db_.Query(sql, {int64_t{oid}}, &rows) || rows.empty()) return false;
  values->assign(rows[0].begin() + 1, rows[0].end());
  return true;
}

LONG RowTable::Count() {
  std::vector<SqlRow> rows;
  if (!db_.Query(L"SELECT COUNT(*) FROM " + name_, {}, &rows) || rows.empty()) return -1;
  return static_cast<LONG>(std::get<int64_t>(rows[0][0]));
}

bool RowTable::Select(const std::wstring& whereClause, std::vector<LONG>* oids,
                      std::string* error) {
  oids->clear();
  std::wstring sql = L"SELECT " + oidColumn_ + L" FROM " + name_;
  if (!whereClause.empty()) sql += L" WHERE " + whereClause;
  sql += L" ORDER BY " + oidColumn_;
  std::vector<SqlRow> rows;
  if (!db_.Query(sql, {}, &rows, error)) return false;
  for (const SqlRow& row : rows) oids->push_back(static_cast<LONG>(std::get<int64_t>(row[0])));
  return true;
}

}  // namespace test_support
