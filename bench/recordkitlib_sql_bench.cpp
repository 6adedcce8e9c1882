// The SQL evaluator over rows held in memory: a number comparison and a LIKE over 1,000,000 rows,
// and the parse of a typical statement; beside them SQLite counting the same rows with the same
// conditions over an in-memory table (its row decoding included).
#include <benchmark/benchmark.h>
#include <recordkitlib/sql_node_where.h>
#include <recordkitlib/sql_parse.h>
#include <recordkitlib/sql_statement.h>
#include <sqlite3.h>
#include <zyqcore/variant.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 1000000;

struct Rows {
  std::vector<Variant> values;  // val, name, one row after the other
  Rows() {
    std::mt19937 random(7);
    values.reserve(2 * kRows);
    for (int i = 0; i < kRows; ++i) {
      values.emplace_back(static_cast<int32_t>(random() % 1000));
      values.emplace_back((L"k" + std::to_wstring(random() % 10000)).c_str());
    }
  }
};

const Rows& TestRows() {
  static const Rows rows;
  return rows;
}

std::unique_ptr<recordkitlib::SqlStatement> Parse(const wchar_t* text) {
  recordkitlib::SqlStatement* statement = nullptr;
  recordkitlib::SqlParse::ParseSqlStatement(text, &statement);
  return std::unique_ptr<recordkitlib::SqlStatement>(statement);
}

void Count(benchmark::State& state, const wchar_t* text) {
  const Rows& rows = TestRows();
  auto statement = Parse(text);
  recordkitlib::SqlNodeWhere* where = statement->GetWhereClause();
  // The clause names val first, name second; the rows hold them in that order.
  for (auto _ : state) {
    int64_t hits = 0;
    for (int i = 0; i < kRows; ++i) hits += where->Evaluate(&rows.values[2 * i], 2);
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_NumberComparison(benchmark::State& state) {
  Count(state, L"SELECT * FROM t WHERE val > 500 AND name IS NOT NULL");
}
BENCHMARK(BM_NumberComparison)->Unit(benchmark::kMillisecond);

void BM_Like(benchmark::State& state) {
  Count(state, L"SELECT * FROM t WHERE val >= 0 AND name LIKE 'k1%'");
}
BENCHMARK(BM_Like)->Unit(benchmark::kMillisecond);

void BM_Parse(benchmark::State& state) {
  for (auto _ : state) {
    auto statement = Parse(
        L"SELECT a, b FROM t WHERE a > 5 AND (b LIKE 'x%' OR c IN (1, 2, 3)) AND d BETWEEN "
        L"DATE '2001-01-01' AND DATE '2002-01-01' ORDER BY a");
    benchmark::DoNotOptimize(statement.get());
  }
}
BENCHMARK(BM_Parse);

void SqliteCount(benchmark::State& state, const char* where) {
  const Rows& rows = TestRows();
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  sqlite3_exec(db, "CREATE TABLE t (val INTEGER, name TEXT); BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?, ?)", -1, &insert, nullptr);
  for (int i = 0; i < kRows; ++i) {
    std::wstring wide(rows.values[2 * i + 1].bstrVal);
    std::string name(wide.begin(), wide.end());
    sqlite3_bind_int(insert, 1, rows.values[2 * i].lVal);
    sqlite3_bind_text(insert, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT; PRAGMA case_sensitive_like = ON", nullptr, nullptr, nullptr);
  std::string query = std::string("SELECT COUNT(*) FROM t WHERE ") + where;
  for (auto _ : state) {
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(db, query.c_str(), -1, &count, nullptr);
    sqlite3_step(count);
    benchmark::DoNotOptimize(sqlite3_column_int64(count, 0));
    sqlite3_finalize(count);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
  sqlite3_close(db);
}

void BM_PeerSqliteNumberComparison(benchmark::State& state) {
  SqliteCount(state, "val > 500 AND name IS NOT NULL");
}
BENCHMARK(BM_PeerSqliteNumberComparison)->Unit(benchmark::kMillisecond);

void BM_PeerSqliteLike(benchmark::State& state) {
  SqliteCount(state, "val >= 0 AND name LIKE 'k1%'");
}
BENCHMARK(BM_PeerSqliteLike)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
