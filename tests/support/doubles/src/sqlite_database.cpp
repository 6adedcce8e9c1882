#include <test_support/sqlite_database.h>

#include <sqlite3.h>

#include <stdexcept>

namespace test_support {

std::string ToUtf8(const std::wstring& text) {
  std::string out;
  for (wchar_t wc : text) {
    auto c = static_cast<uint32_t>(wc);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::wstring FromUtf8(const std::string& text) {
  std::wstring out;
  for (size_t i = 0; i < text.size();) {
    auto c = static_cast<unsigned char>(text[i]);
    int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    uint32_t code = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra && i + k < text.size(); ++k)
      code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    out += static_cast<wchar_t>(code);
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

SqliteDatabase::SqliteDatabase() {
  if (sqlite3_open(":memory:", &db_) != SQLITE_OK)
    throw std::runtime_error("cannot open an SQLite database");
}

SqliteDatabase::~SqliteDatabase() { sqlite3_close(db_); }

bool SqliteDatabase::Execute(const std::wstring& sql, std::string* error) {
  log_.push_back(sql);
  char* message = nullptr;
  int rc = sqlite3_exec(db_, ToUtf8(sql).c_str(), nullptr, nullptr, &message);
  if (rc != SQLITE_OK && error) *error = message ? message : sqlite3_errstr(rc);
  sqlite3_free(message);
  return rc == SQLITE_OK;
}

bool SqliteDatabase::Query(const std::wstring& sql, const std::vector<SqlValue>& parameters,
                           std::vector<SqlRow>* rows, std::string* error) {
  log_.push_back(sql);
  if (rows) rows->clear();
  sqlite3_stmt* statement = nullptr;
  auto fail = [&](int rc) {
    if (error) *error = sqlite3_errmsg(db_) ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    sqlite3_finalize(statement);
    return false;
  };
  int rc = sqlite3_prepare_v2(db_, ToUtf8(sql).c_str(), -1, &statement, nullptr);
  if (rc != SQLITE_OK) return fail(rc);
  for (size_t i = 0; i < parameters.size(); ++i) {
    int index = static_cast<int>(i) + 1;
    const SqlValue& value = parameters[i];
    if (const auto* n = std::get_if<int64_t>(&value)) {
      rc = sqlite3_bind_int64(statement, index, *n);
    } else if (const auto* d = std::get_if<double>(&value)) {
      rc = sqlite3_bind_double(statement, index, *d);
    } else if (const auto* t = std::get_if<std::wstring>(&value)) {
      rc = sqlite3_bind_text(statement, index, ToUtf8(*t).c_str(), -1, SQLITE_TRANSIENT);
    } else {
      rc = sqlite3_bind_null(statement, index);
    }
    if (rc != SQLITE_OK) return fail(rc);
  }
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    if (!rows) continue;
    SqlRow row;
    int columns = sqlite3_column_count(statement);
    for (int c = 0; c < columns; ++c) {
      switch (sqlite3_column_type(statement, c)) {
        case SQLITE_INTEGER:
          row.emplace_back(static_cast<int64_t>(sqlite3_column_int64(statement, c)));
          break;
        case SQLITE_FLOAT: row.emplace_back(sqlite3_column_double(statement, c)); break;
        case SQLITE_NULL: row.emplace_back(std::monostate{}); break;
        default:
          row.emplace_back(
              FromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, c))));
          break;
      }
    }
    rows->push_back(std::move(row));
  }
  if (rc != SQLITE_DONE) return fail(rc);
  sqlite3_finalize(statement);
  return true;
}

bool SqliteDatabase::Begin() { return Execute(L"BEGIN"); }
bool SqliteDatabase::Commit() { return Execute(L"COMMIT"); }
bool SqliteDatabase::Rollback() { return Execute(L"ROLLBACK"); }
bool SqliteDatabase::InTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

bool SqliteDatabase::HasTable(const std::wstring& name) {
  std::vector<SqlRow> rows;
  return Query(L"SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE",
               {name}, &rows) &&
         !rows.empty();
}

}  // namespace test_support
