// The statements of the selection tables run on a real SQLite database: removal split at 1,000
// IDs, the four combinations of {1, 2} and {2, 3}, and the IN lists whose values are checked to be
// literals before they enter a where clause.
#include <gtest/gtest.h>
#include <test_support/sqlite_database.h>
#include <test_support/sqlite_workspace.h>

#include <algorithm>
#include <numeric>

#include "selections/selection_statements.h"
#include "selections/statement_runner.h"
#include <recordkitlib/sql_in_list.h>

namespace recordkit {

namespace {

using test_support::SqliteDatabase;
using test_support::SqlRow;
namespace statements = selection_statements;

class SelectionStatementsTest : public ::testing::Test {
 protected:
  SelectionStatementsTest() {
    EXPECT_TRUE(db_.Execute(
        L"CREATE TABLE SelectedObjects (SelectionID INTEGER NOT NULL, ObjectID INTEGER NOT NULL)"));
  }
  void Store(LONG selection, const std::vector<LONG>& ids) {
    for (LONG id : ids) {
      ASSERT_TRUE(db_.Query(L"INSERT INTO SelectedObjects VALUES (?, ?)",
                            {int64_t{selection}, int64_t{id}}, nullptr));
    }
  }
  std::vector<LONG> Stored(LONG selection) {
    std::vector<SqlRow> rows;
    EXPECT_TRUE(db_.Query(L"SELECT ObjectID FROM SelectedObjects WHERE " +
                              statements::CountWhereClause(selection) + L"ORDER BY ObjectID",
                          {}, &rows));
    std::vector<LONG> ids;
    for (const SqlRow& row : rows) ids.push_back(static_cast<LONG>(std::get<int64_t>(row[0])));
    return ids;
  }
  bool Run(const std::vector<std::wstring>& sql) {
    for (const std::wstring& statement : sql) {
      std::string error;
      if (!db_.Execute(statement, &error)) {
        ADD_FAILURE() << error;
        return false;
      }
    }
    return true;
  }
  SqliteDatabase db_;
};

TEST_F(SelectionStatementsTest, CombinationsOfTwoStoredSelections) {
  Store(1, {1, 2});
  Store(2, {2, 3});
  struct Case {
    const char* name;
    std::vector<std::wstring> (*make)(LONG, LONG, LONG);
    std::vector<LONG> expected;
  };
  const Case cases[] = {
      {"union", &statements::Union, {1, 2, 3}},
      {"intersection", &statements::Intersect, {2}},
      {"difference", &statements::Difference, {1}},
      {"symmetric difference", &statements::SymmetricDifference, {1, 3}},
  };
  LONG target = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Run(c.make(1, 2, target)));
    EXPECT_EQ(Stored(target), c.expected);
    ++target;
  }
  EXPECT_EQ(Stored(1), (std::vector<LONG>{1, 2}));
  EXPECT_EQ(Stored(2), (std::vector<LONG>{2, 3}));
  EXPECT_EQ(statements::Intersect(3, 5, 9)[0],
            L"INSERT INTO SelectedObjects (SelectionID, ObjectID) SELECT 9, ObjectID FROM "
            L"SelectedObjects WHERE "
            L"SelectionID = 3  AND ObjectID IN (SELECT ObjectID FROM SelectedObjects WHERE "
            L"SelectionID = 5 ) ");
}

TEST_F(SelectionStatementsTest, RemovalIsSplitAtOneThousandIds) {
  std::vector<LONG> ids(2500);
  std::iota(ids.begin(), ids.end(), 1);
  Store(4, ids);
  Store(5, {7});
  std::vector<std::wstring> sql = statements::Remove(4, ids.data(), ids.size());
  ASSERT_EQ(sql.size(), 3u);
  // The first statement holds the last 1,000 IDs of the list, from the last one down.
  EXPECT_EQ(
      sql[0].rfind(L"DELETE FROM SelectedObjects WHERE SelectionID = 4 AND ObjectID IN (2500,2499,",
                   0),
      0u);
  EXPECT_EQ(std::count(sql[0].begin(), sql[0].end(), L','), 999);
  EXPECT_EQ(std::count(sql[2].begin(), sql[2].end(), L','), 499);
  EXPECT_EQ(sql[2].substr(sql[2].size() - 3), L",1)");
  ASSERT_TRUE(Run(sql));
  EXPECT_TRUE(Stored(4).empty());
  EXPECT_EQ(Stored(5), std::vector<LONG>{7});
  const LONG few[] = {4, 9, 12};
  EXPECT_EQ(statements::Remove(7, few, 3),
            std::vector<std::wstring>{
                L"DELETE FROM SelectedObjects WHERE SelectionID = 7 AND ObjectID IN (12,9,4)"});
  EXPECT_TRUE(statements::Remove(7, few, 0).empty());
}

TEST(SelectionStatementRunnerTest, AnOperationRunsAsOneTransaction) {
  ComPtr<test_support::SqliteWorkspace> workspace = test_support::SqliteWorkspace::Create();
  test_support::SqliteDatabase& db = workspace->Database();
  ASSERT_TRUE(db.Execute(
      L"CREATE TABLE SelectedObjects (SelectionID INTEGER NOT NULL, ObjectID INTEGER NOT NULL)"));
  ASSERT_TRUE(db.Execute(L"INSERT INTO SelectedObjects VALUES (1, 1), (1, 2), (2, 2), (2, 3)"));
  IWorkspace* ws = static_cast<IWorkspace*>(workspace.get());
  auto stored = [&](LONG selection) {
    std::vector<SqlRow> rows;
    EXPECT_TRUE(db.Query(L"SELECT COUNT(*) FROM SelectedObjects WHERE SelectionID = ?",
                         {int64_t{selection}}, &rows));
    return rows.empty() ? int64_t{-1} : std::get<int64_t>(rows[0][0]);
  };
  // The union's second statement fails: its first one is undone with it.
  workspace->refusedStatements = {L"SelectionID = 1 "};
  EXPECT_EQ(statements::RunStatements(ws, statements::Union(1, 2, 7)), E_FAIL);
  EXPECT_EQ(stored(7), 0);
  EXPECT_FALSE(db.InTransaction());
  workspace->refusedStatements.clear();
  ASSERT_EQ(statements::RunStatements(ws, statements::Union(1, 2, 7)), S_OK);
  EXPECT_EQ(stored(7), 3);
  EXPECT_FALSE(db.InTransaction());
  // Inside the caller's transaction the statements neither commit nor abort it.
  ASSERT_TRUE(db.Begin());
  ASSERT_EQ(statements::RunStatements(ws, statements::Intersect(1, 2, 8)), S_OK);
  EXPECT_TRUE(db.InTransaction());
  ASSERT_TRUE(db.Rollback());
  EXPECT_EQ(stored(8), 0);
}

TEST(SqlInListTest, OnlyLiteralsEnterAClause) {
  struct Case {
    const wchar_t* text;
    bool literal;
  };
  const Case cases[] = {
      {L"12", true},
      {L"-3.5e2", true},
      {L"'it''s'", true},
      {L"''", true},
      {L"", false},
      {L"1 OR 1=1", false},
      {L"'a' OR 'b'='b'", false},
      {L"'unclosed", false},
      {L"'a'; DROP TABLE x; --'", false},
      {L"'it's'", false},
      {L"1e", false},
      {L"abc", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(recordkitlib::sql_in_list::IsLiteral(c.text), c.literal)
        << test_support::ToUtf8(c.text);

  std::vector<std::wstring> values = {L"1", L"'b'", L"3"};
  EXPECT_EQ(recordkitlib::sql_in_list::ValueClause(L"KEY", values, 1, 5), L"KEY IN ( 'b', 3 )");
  EXPECT_EQ(recordkitlib::sql_in_list::IdClauses(L"OBJECTID", {3, 7, 12, 20}, 3),
            (std::vector<std::wstring>{L"OBJECTID IN ( 3, 7, 12 ) ", L"OBJECTID IN ( 20 ) "}));
  // A length limit cuts the list sooner; a limit that holds no ID gives no clause at all.
  EXPECT_EQ(recordkitlib::sql_in_list::IdClauses(L"OBJECTID", {3, 7, 12, 20}, 100, 24),
            (std::vector<std::wstring>{L"OBJECTID IN ( 3, 7 ) ", L"OBJECTID IN ( 12, 20 ) "}));
  EXPECT_TRUE(recordkitlib::sql_in_list::IdClauses(L"OBJECTID", {3}, 100, 10).empty());
}

TEST(SqlInListTest, PlainNamesStandWithoutDelimiters) {
  struct Case {
    const wchar_t* name;
    bool plain;
    bool qualified;
  };
  const Case cases[] = {
      {L"OBJECTID", true, true},
      {L"_key2", true, true},
      {L"owner.parcels.OID", false, true},
      {L"", false, false},
      {L"2nd", false, false},
      {L"a b", false, false},
      {L"a.", false, false},
      {L".a", false, false},
      {L"a..b", false, false},
      {L"OID; DROP", false, false},
      {L"na\u00efve", false, false},
      {L"\"quoted\"", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(recordkitlib::sql_in_list::IsPlainName(c.name), c.plain)
        << test_support::ToUtf8(c.name);
    EXPECT_EQ(recordkitlib::sql_in_list::IsPlainName(c.name, true), c.qualified)
        << test_support::ToUtf8(c.name);
  }
}

}  // namespace

}  // namespace recordkit
