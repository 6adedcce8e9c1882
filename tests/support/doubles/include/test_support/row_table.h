// The rows of a table double, kept in a table of an SQLite database so that where clauses (ID
// lists, comparisons, sub-queries over other tables of the same database, such as selection
// tables) are evaluated for real and a clause SQLite refuses fails as it would in a store.
#pragma once
#include <platform/types.h>
#include <test_support/sqlite_database.h>

#include <string>
#include <vector>

namespace test_support {

enum class ColumnType { Integer, Real, Text, Blob };

struct ColumnDef {
  std::wstring name;
  ColumnType type;
};

class RowTable {
 public:
  // Creates the table `name` in the database with the object ID column first (an integer key given
  // out in ascending order from 1) and then the columns.
  RowTable(SqliteDatabase& db, std::wstring name, std::wstring oidColumn,
           std::vector<ColumnDef> columns);

  const std::wstring& Name() const { return name_; }
  const std::wstring& OidColumn() const { return oidColumn_; }
  const std::vector<ColumnDef>& Columns() const { return columns_; }
  SqliteDatabase& Database() { return db_; }

  // A new row with one value per column; its object ID, or -1 when SQLite refuses the values.
  LONG Insert(const SqlRow& values);
  // Writes every column of a row; false for an absent row or values SQLite refuses.
  bool Update(LONG oid, const SqlRow& values);
  bool Delete(LONG oid);
  // The values of a row, one per column; false for an absent row.
  bool Values(LONG oid, SqlRow* values);
  LONG Count();

  // The object IDs of the rows that meet the where clause (every row for an empty clause), in
  // ascending order; false with SQLite's message when it refuses the clause.
  bool Select(const std::wstring& whereClause, std::vector<LONG>* oids,
              std::string* error = nullptr);

 private:
  SqliteDatabase& db_;
  std::wstring name_;
  std::wstring oidColumn_;
  std::vector<ColumnDef> columns_;
};

}  // namespace test_support
