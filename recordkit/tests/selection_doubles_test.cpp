// The SQLite store under the table and workspace doubles: where clauses of the kinds the selections
// build are evaluated for real, a clause SQLite refuses fails, and transactions really roll back.
#include <gtest/gtest.h>
#include <test_support/row_table.h>
#include <test_support/sqlite_database.h>

namespace recordkit {

namespace {

using test_support::ColumnType;
using test_support::RowTable;
using test_support::SqliteDatabase;
using test_support::SqlRow;

class SelectionDoublesTest : public ::testing::Test {
 protected:
  SelectionDoublesTest()
      : table_(db_, L"Parcels", L"OBJECTID",
               {{L"NAME", ColumnType::Text}, {L"AREA", ColumnType::Real}}) {
    for (int i = 1; i <= 6; ++i) {
      table_.Insert({std::wstring(L"p") + std::to_wstring(i), double(i * 10)});
    }
  }
  SqliteDatabase db_;
  RowTable table_;
};

TEST_F(SelectionDoublesTest, WhereClausesAreEvaluatedBySqlite) {
  ASSERT_TRUE(db_.Execute(L"CREATE TABLE SelectedObjects (SelectionID INTEGER, ObjectID INTEGER)"));
  ASSERT_TRUE(db_.Execute(L"INSERT INTO SelectedObjects VALUES (7, 2), (7, 5), (8, 3)"));
  struct Case {
    const wchar_t* where;
    std::vector<LONG> expected;
  };
  const Case cases[] = {
      {L"", {1, 2, 3, 4, 5, 6}},
      {L"OBJECTID IN (2, 4, 99)", {2, 4}},
      {L"AREA > 35 AND NAME <> 'p6'", {4, 5}},
      {L"OBJECTID IN (SELECT ObjectID FROM SelectedObjects WHERE SelectionID = 7)", {2, 5}},
  };
  for (const Case& c : cases) {
    std::vector<LONG> oids;
    std::string error;
    ASSERT_TRUE(table_.Select(c.where, &oids, &error)) << error;
    EXPECT_EQ(oids, c.expected) << test_support::ToUtf8(c.where);
  }
  std::vector<LONG> oids;
  std::string error;
  EXPECT_FALSE(table_.Select(L"NOSUCHFIELD = 1", &oids, &error));
  EXPECT_NE(error.find("NOSUCHFIELD"), std::string::npos) << error;
}

TEST_F(SelectionDoublesTest, RowsChangeAndTransactionsRollBack) {
  SqlRow values;
  ASSERT_TRUE(table_.Values(3, &values));
  EXPECT_EQ(std::get<std::wstring>(values[0]), L"p3");
  EXPECT_TRUE(table_.Update(3, {std::wstring(L"renamed"), 1.5}));
  EXPECT_FALSE(table_.Update(99, {std::wstring(L"x"), 1.0}));
  ASSERT_TRUE(db_.Begin());
  EXPECT_TRUE(db_.InTransaction());
  EXPECT_TRUE(table_.Delete(3));
  EXPECT_EQ(table_.Count(), 5);
  ASSERT_TRUE(db_.Rollback());
  EXPECT_FALSE(db_.InTransaction());
  EXPECT_EQ(table_.Count(), 6);
  ASSERT_TRUE(table_.Values(3, &values));
  EXPECT_EQ(std::get<std::wstring>(values[0]), L"renamed");
  EXPECT_FALSE(table_.Delete(99));
  EXPECT_FALSE(db_.Commit());  // no transaction is open
  EXPECT_EQ(table_.Insert({std::wstring(L"p7"), 70.0}), 7);
  EXPECT_TRUE(db_.HasTable(L"parcels"));
  EXPECT_FALSE(db_.HasTable(L"Selections"));
}

}  // namespace

}  // namespace recordkit
