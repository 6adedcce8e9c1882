// A real SQLite database for the test doubles of tables and workspaces: statements and queries run
// by SQLite itself (where clauses, IN lists, sub-queries over other tables of the same database),
// with bound parameters, real transactions and a log of every statement, so that a test can see
// what the code under test asked the database to do.
#pragma once
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;

namespace test_support {

// A value of a column: null, an integer, a real or a text.
using SqlValue = std::variant<std::monostate, int64_t, double, std::wstring>;
using SqlRow = std::vector<SqlValue>;

class SqliteDatabase {
 public:
  // A private in-memory database.
  SqliteDatabase();
  ~SqliteDatabase();
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;

  // Runs one or more statements without results; false, with SQLite's message in `error`, when
  // SQLite refuses any of them (the ones before it stay done).
  bool Execute(const std::wstring& sql, std::string* error = nullptr);
  // Runs one statement with its `?` parameters bound in order and gathers its result rows.
  bool Query(const std::wstring& sql, const std::vector<SqlValue>& parameters,
             std::vector<SqlRow>* rows, std::string* error = nullptr);

  // Real transactions; each answers false when SQLite refuses (a second Begin, a Commit without
  // one).
  bool Begin();
  bool Commit();
  bool Rollback();
  bool InTransaction() const;

  // Whether a table of that name exists.
  bool HasTable(const std::wstring& name);

  // Every statement text run so far, in order, the transaction statements included.
  const std::vector<std::wstring>& Log() const { return log_; }
  void ClearLog() { log_.clear(); }

 private:
  sqlite3* db_ = nullptr;
  std::vector<std::wstring> log_;
};

// The UTF-8 form of a wide text and back.
std::string ToUtf8(const std::wstring& text);
std::wstring FromUtf8(const std::string& text);

}  // namespace test_support
