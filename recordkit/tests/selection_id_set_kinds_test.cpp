// The ID-set selection and the file selection over a table double whose rows live in SQLite, each
// through the same cases where they behave alike: the type and option grid,
// the memory limit, selections by a filter's ID set, combinations in memory and as ID sets,
// cursors that batch their queries, and deletions, edits and undo followed through the table's
// and the workspace's events.
#include <test_support/sqlite_table.h>
#include <test_support/sqlite_workspace.h>

#include <algorithm>
#include <memory>

#include "events/event_helpers.h"
#include "filter_test_support.h"
#include "selections/file_selection.h"
#include "selections/fid_set_selection.h"
#include "selection_test_support.h"

namespace recordkit {

namespace {

using namespace selection_test;
using test_support::ColumnType;
using test_support::SqliteTable;
using test_support::SqliteWorkspace;

enum class Kind { kIdSet, kFile };

class IdSetSelectionTest : public FilterTest, public ::testing::WithParamInterface<Kind> {
 protected:
  void SetUp() override {
    FilterTest::SetUp();
    workspace_ = SqliteWorkspace::Create();
    table_ = workspace_->CreateTable(L"Parcels", L"OBJECTID", {{L"AREA", ColumnType::Real}});
  }
  void TearDown() override {
    table_.reset();
    workspace_.reset();
    FilterTest::TearDown();
  }

  // Rows with AREA 1 to n.
  void Fill(int n) {
    for (int i = 1; i <= n; ++i) ASSERT_GT(table_->AddRow({double(i)}), 0);
  }
  ITable* Table() { return static_cast<ITable*>(table_.get()); }
  ComPtr<IQueryFilter> Where(const wchar_t* clause, std::initializer_list<LONG> ids = {},
                             bool withIds = false) {
    ComPtr<IQueryFilter> filter = NewQueryFilter();
    EXPECT_EQ(filter->put_WhereClause(BString(clause)), S_OK);
    if (withIds) {
      EXPECT_EQ(QueryAs<IQueryFilterFIDSet>(filter.get())->putref_FIDSet(NewIdSet(ids).get()),
                S_OK);
    }
    return filter;
  }
  static ComPtr<ISelectionSetImpl> New(Kind kind) {
    ComPtr<ISelectionSetImpl> impl;
    if (kind == Kind::kIdSet) {
      EXPECT_EQ(framework::HandOutNew(new FIDSetSelection(nullptr), impl.put()), S_OK);
    } else {
      EXPECT_EQ(framework::HandOutNew(new FileSelection(nullptr), impl.put()), S_OK);
    }
    return impl;
  }
  ComPtr<ISelectionSet> Make(ovixSelectionType type, ovixSelectionOption option,
                             IQueryFilter* filter, HRESULT expected = S_OK,
                             Kind kind = GetParam()) {
    ComPtr<ISelectionSetImpl> impl = New(kind);
    EXPECT_EQ(impl->CreateNew(Table(), filter, type, option, nullptr), expected);
    return QueryAs<ISelectionSet>(impl.get());
  }

  ComPtr<SqliteWorkspace> workspace_;
  ComPtr<SqliteTable> table_;

 private:
};

TEST_P(IdSetSelectionTest, TypeAndOptionGrid) {
  Fill(5);
  const GridCase cases[] = {
      {ovixSelectionTypeIDSet, ovixSelectionOptionNormal, 3, false},
      {ovixSelectionTypeIDSet, ovixSelectionOptionOnlyOne, 1, false},
      {ovixSelectionTypeIDSet, ovixSelectionOptionEmpty, 0, false},
      {ovixSelectionTypeSnapshot, ovixSelectionOptionNormal, 3, true},
      {ovixSelectionTypeSnapshot, ovixSelectionOptionOnlyOne, 1, true},
      {ovixSelectionTypeSnapshot, ovixSelectionOptionEmpty, 0, true},
      {ovixSelectionTypeHybrid, ovixSelectionOptionNormal, 3, false},
      {ovixSelectionTypeHybrid, ovixSelectionOptionOnlyOne, 1, false},
      {ovixSelectionTypeHybrid, ovixSelectionOptionEmpty, 0, false},
  };
  for (const GridCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.option));
    ComPtr<ISelectionSet> set = Make(c.type, c.option, Where(L"AREA >= 3").get());
    EXPECT_EQ(Count(set.get()), c.count);
    EXPECT_EQ(InMemory(set.get()), c.inMemory);
    Ids ids = IdsOf(set.get());
    EXPECT_EQ(static_cast<LONG>(ids.size()), c.count);
    for (LONG id : ids) EXPECT_GE(id, 3);
  }
  ComPtr<ISelectionSetImpl> impl = New(GetParam());
  EXPECT_EQ(impl->CreateNew(Table(), nullptr, static_cast<ovixSelectionType>(7),
                            ovixSelectionOptionNormal, nullptr),
            E_INVALIDARG);
}

TEST_P(IdSetSelectionTest, MemoryHoldsAtMostOneHundredRows) {
  Fill(101);
  ComPtr<ISelectionSet> hundred =
      Make(ovixSelectionTypeSnapshot, ovixSelectionOptionNormal, Where(L"AREA <= 100").get());
  EXPECT_TRUE(InMemory(hundred.get()));
  EXPECT_EQ(Count(hundred.get()), 100);
  // More rows than memory takes: the selection keeps all their IDs rather than ending empty.
  ComPtr<ISelectionSet> all = Make(ovixSelectionTypeSnapshot, ovixSelectionOptionNormal, nullptr);
  EXPECT_FALSE(InMemory(all.get()));
  EXPECT_EQ(Count(all.get()), 101);
}

TEST_P(IdSetSelectionTest, FilterIdSetAndWhereClauseTogether) {
  Fill(20);
  ComPtr<ISelectionSet> set = Make(ovixSelectionTypeIDSet, ovixSelectionOptionNormal,
                                   Where(L"AREA > 6", {5, 9, 12}, true).get());
  EXPECT_EQ(IdsOf(set.get()), (Ids{9, 12}));
  // A search with a filter that carries only an ID set honours it.
  ComPtr<ISelectionSet> all =
      Make(ovixSelectionTypeSnapshot, ovixSelectionOptionNormal, Where(L"AREA <= 10").get());
  EXPECT_EQ(RowsOf(all.get(), Where(L"", {2, 3, 15}, true).get()), (Ids{2, 3}));
  EXPECT_FALSE(InMemory(all.get()));
  // An update cursor keeps to the caller's ID set as well.
  ComPtr<ICursor> update;
  ASSERT_EQ(QueryAs<ISelectionSet2>(all.get())->Update(Where(L"", {2, 15}, true).get(),
                                                       VARIANT_FALSE, update.put()),
            S_OK);
  Ids updated;
  ComPtr<IRow> row;
  while (update->NextRow(row.put()) == S_OK) {
    LONG oid = -1;
    row->get_OID(&oid);
    updated.push_back(oid);
  }
  EXPECT_EQ(updated, Ids{2});
}

TEST_P(IdSetSelectionTest, CombinationsInMemoryAndAsIdSets) {
  Fill(120);
  struct Case {
    ovixSetOperation operation;
    Ids expected;
  };
  const Case cases[] = {{ovixSetUnion, {1, 2, 3}},
                        {ovixSetIntersection, {2}},
                        {ovixSetDifference, {1}},
                        {ovixSetSymDifference, {1, 3}}};
  for (ovixSelectionType type : {ovixSelectionTypeSnapshot, ovixSelectionTypeIDSet}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(type) + " operation " + std::to_string(c.operation));
      ComPtr<ISelectionSet> a =
          Make(type, ovixSelectionOptionNormal, Where(L"OBJECTID IN (1, 2)").get());
      ComPtr<ISelectionSet> b =
          Make(type, ovixSelectionOptionNormal, Where(L"OBJECTID IN (2, 3)").get());
      ComPtr<ISelectionSet> result;
      ASSERT_EQ(a->Combine(b.get(), c.operation, result.put()), S_OK);
      EXPECT_EQ(IdsOf(result.get()), c.expected);
      EXPECT_EQ(InMemory(result.get()), type == ovixSelectionTypeSnapshot);
    }
  }
  // 60 and 39 rows stay in memory; 60 and 40 combine as ID sets and both operands are flushed.
  for (auto [second, inMemory] : {std::pair{L"AREA > 60 AND AREA <= 99", true},
                                  std::pair{L"AREA > 60 AND AREA <= 100", false}}) {
    ComPtr<ISelectionSet> a =
        Make(ovixSelectionTypeSnapshot, ovixSelectionOptionNormal, Where(L"AREA <= 60").get());
    ComPtr<ISelectionSet> b =
        Make(ovixSelectionTypeSnapshot, ovixSelectionOptionNormal, Where(second).get());
    ComPtr<ISelectionSet> result;
    ASSERT_EQ(a->Combine(b.get(), ovixSetUnion, result.put()), S_OK);
    EXPECT_EQ(InMemory(result.get()), inMemory);
    EXPECT_EQ(InMemory(a.get()), inMemory);
    EXPECT_EQ(InMemory(b.get()), inMemory);
    EXPECT_EQ(Count(result.get()), inMemory ? 99 : 100);
  }
  ComPtr<ISelectionSet> a = Make(ovixSelectionTypeIDSet, ovixSelectionOptionNormal, nullptr);
  // A selection of the other kind is no partner.
  ComPtr<ISelectionSet> foreign =
      Make(ovixSelectionTypeIDSet, ovixSelectionOptionNormal, nullptr, S_OK,
           GetParam() == Kind::kIdSet ? Kind::kFile : Kind::kIdSet);
  ComPtr<ISelectionSet> result;
  EXPECT_EQ(a->Combine(foreign.get(), ovixSetUnion, result.put()), E_NOINTERFACE);
  EXPECT_EQ(a->Combine(a.get(), static_cast<ovixSetOperation>(9), result.put()), E_FAIL);
}

TEST_P(IdSetSelectionTest, SearchesBatchTheirQueries) {
  Fill(2500);
  ComPtr<ISelectionSet> set = Make(ovixSelectionTypeIDSet, ovixSelectionOptionNormal, nullptr);
  table_->queries.clear();
  Ids rows = RowsOf(set.get(), Where(L"AREA > 1200").get());
  EXPECT_EQ(rows.size(), 1300u);
  EXPECT_EQ(rows.front(), 1201);
  if (GetParam() == Kind::kIdSet) {
    ASSERT_EQ(table_->queries.size(), 3u);  // 1,000, 1,000 and 500 IDs
    for (const std::wstring& query : table_->queries)
      EXPECT_EQ(query.rfind(L"(AREA > 1200) AND (OBJECTID IN ( ", 0), 0u);
  } else {
    // The file store takes the record numbers as the filter's ID set in one query.
    EXPECT_EQ(table_->queries, std::vector<std::wstring>{L"AREA > 1200"});
  }

  // An in-memory selection searched without a restriction stays in memory and runs no query.
  ComPtr<ISelectionSet> few =
      Make(ovixSelectionTypeSnapshot, ovixSelectionOptionNormal, Where(L"AREA <= 3").get());
  table_->queries.clear();
  EXPECT_EQ(RowsOf(few.get(), nullptr), (Ids{1, 2, 3}));
  EXPECT_TRUE(table_->queries.empty());
  EXPECT_TRUE(InMemory(few.get()));
  EXPECT_EQ(RowsOf(few.get(), Where(L"AREA > 1").get()), (Ids{2, 3}));
  EXPECT_FALSE(InMemory(few.get()));

  ComPtr<ISelectionSet> sub;
  ASSERT_EQ(set->Select(Where(L"AREA < 4").get(), ovixSelectionTypeSnapshot,
                        ovixSelectionOptionNormal, nullptr, sub.put()),
            S_OK);
  EXPECT_FALSE(InMemory(sub.get()));
  EXPECT_EQ(IdsOf(sub.get()), (Ids{1, 2, 3}));
}

TEST_P(IdSetSelectionTest, ShortWhereClausesStillApplyTheFilter) {
  Fill(300);
  workspace_->maxWhereClauseLength = 399;
  ComPtr<ISelectionSet> set =
      Make(ovixSelectionTypeIDSet, ovixSelectionOptionNormal, Where(L"AREA <= 200").get());
  table_->queries.clear();
  Ids rows = RowsOf(set.get(), Where(L"AREA > 150").get());
  EXPECT_EQ(rows.size(), 50u);
  EXPECT_EQ(rows.front(), 151);
  for (const std::wstring& query : table_->queries) EXPECT_LE(query.size(), 399u);
  // An update cursor can be had as well, and keeps to the filter.
  ComPtr<ICursor> update;
  ASSERT_EQ(QueryAs<ISelectionSet2>(set.get())->Update(Where(L"AREA > 195").get(), VARIANT_FALSE,
                                                       update.put()),
            S_OK);
  LONG updated = 0;
  ComPtr<IRow> row;
  while (update->NextRow(row.put()) == S_OK) ++updated;
  EXPECT_EQ(updated, 5);
  if (GetParam() == Kind::kIdSet) {
    EXPECT_GT(table_->queries.size(), 3u);  // cut into clauses that fit
    // A limit that leaves no room beside the filter's own clause refuses rather than dropping it;
    // without a clause of its own the rows are fetched by ID.
    workspace_->maxWhereClauseLength = 12;
    ComPtr<ICursor> cursor;
    EXPECT_EQ(set->Search(Where(L"AREA > 150").get(), VARIANT_FALSE, cursor.put()), E_FAIL);
    table_->queries.clear();
    EXPECT_EQ(RowsOf(set.get(), nullptr).size(), 200u);
    EXPECT_EQ(table_->queries.front().rfind(L"GetRows 1,2,3", 0), 0u);
  }
}

TEST_P(IdSetSelectionTest, DeletionsAndUndoFollowTheEvents) {
  Fill(6);
  ComPtr<ISelectionSet> memory =
      Make(ovixSelectionTypeSnapshot, ovixSelectionOptionNormal, Where(L"AREA <= 4").get());
  ComPtr<ISelectionSet> stored =
      Make(ovixSelectionTypeIDSet, ovixSelectionOptionNormal, Where(L"AREA <= 4").get());
  ASSERT_EQ(table_->DeleteRowAndNotify(2), S_OK);
  for (ISelectionSet* set : {memory.get(), stored.get()}) {
    LONG before = -1;
    ASSERT_EQ(QueryAs<ISelectionSetImpl>(set)->RowCount(&before), S_OK);
    EXPECT_EQ(before, 4);  // deletions are applied when the count is next asked for
    EXPECT_EQ(Count(set), 3);
    EXPECT_EQ(IdsOf(set), (Ids{1, 3, 4}));
  }
  // A row that an undone edit removed leaves the in-memory selection when it re-reads its rows.
  ASSERT_TRUE(table_->Rows().Delete(3));
  ASSERT_EQ(workspace_->FireEditEvent(
                [](IWorkspaceEditEvents* sink) { return sink->OnUndoEditOperation(); }),
            S_OK);
  EXPECT_EQ(Count(memory.get()), 2);
  EXPECT_EQ(IdsOf(memory.get()), (Ids{1, 4}));
  // The stored form lets go of what the table records the undo deleted, and adds nothing back.
  table_->lastUndoRedoDeletes = {4, 3};
  ASSERT_EQ(workspace_->FireEditEvent(
                [](IWorkspaceEditEvents* sink) { return sink->OnUndoEditOperation(); }),
            S_OK);
  EXPECT_EQ(IdsOf(stored.get()), (Ids{1}));

  // A re-read that fails leaves the selection as it was.
  ASSERT_TRUE(workspace_->Database().Execute(L"ALTER TABLE Parcels RENAME TO Gone"));
  EXPECT_EQ(memory->Refresh(), E_FAIL);
  EXPECT_EQ(Count(memory.get()), 2);
  EXPECT_TRUE(InMemory(memory.get()));
}

TEST_P(IdSetSelectionTest, AddAndRemoveInBothForms) {
  Fill(8);
  for (ovixSelectionType type : {ovixSelectionTypeSnapshot, ovixSelectionTypeIDSet}) {
    SCOPED_TRACE(type);
    ComPtr<ISelectionSet> set = Make(type, ovixSelectionOptionNormal, Where(L"AREA <= 2").get());
    ASSERT_EQ(set->Add(2), S_OK);
    ASSERT_EQ(set->Add(5), S_OK);
    LONG more[] = {6, 1, 7};
    ASSERT_EQ(set->AddList(3, more), S_OK);
    EXPECT_EQ(IdsOf(set.get()), (Ids{1, 2, 5, 6, 7}));
    LONG gone[] = {1, 7, 99};
    ASSERT_EQ(set->RemoveList(3, gone), S_OK);
    EXPECT_EQ(IdsOf(set.get()), (Ids{2, 5, 6}));
    EXPECT_EQ(Count(set.get()), 3);
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, IdSetSelectionTest, ::testing::Values(Kind::kIdSet, Kind::kFile),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                           return info.param == Kind::kIdSet ? std::string("IdSet")
                                                             : std::string("File");
                         });

// Update cursors fire the class events of the rows they write where the store's cursor offers it:
// the file selection's Update hands out the table's own cursor and switches them on; its search
// and the ID-set selection's cursor (which queries the table in batches) leave them alone. The
// basic path goes through ITableImpl, which this table does not offer: the ID-set selection's
// basic cursor cannot be opened, the file selection's goes through ITable::Update.
TEST_P(IdSetSelectionTest, UpdateCursorsSwitchOnTheirEvents) {
  Fill(6);
  const bool file = GetParam() == Kind::kFile;
  ComPtr<ISelectionSet> memory =
      Make(ovixSelectionTypeSnapshot, ovixSelectionOptionNormal, Where(L"AREA <= 4").get());
  ComPtr<ISelectionSet> stored =
      Make(ovixSelectionTypeIDSet, ovixSelectionOptionNormal, Where(L"AREA <= 4").get());
  ComPtr<ICursor> cursor;
  ASSERT_EQ(QueryAs<ISelectionSet2>(memory.get())->Update(nullptr, VARIANT_FALSE, cursor.put()),
            S_OK);
  EXPECT_EQ(Walk(cursor.get()), (Ids{1, 2, 3, 4}));
  ASSERT_EQ(stored->Search(Where(L"AREA > 1").get(), VARIANT_FALSE, cursor.put()), S_OK);
  EXPECT_EQ(Walk(cursor.get()), (Ids{2, 3, 4}));
  EXPECT_EQ(table_->cursorEventsEnabled, 0);
  ASSERT_EQ(QueryAs<ISelectionSet2>(stored.get())
                ->Update(Where(L"AREA > 1").get(), VARIANT_FALSE, cursor.put()),
            S_OK);
  EXPECT_EQ(Walk(cursor.get()), (Ids{2, 3, 4}));
  EXPECT_EQ(table_->cursorEventsEnabled, file ? 1 : 0);

  cursor.reset();
  HRESULT hr =
      QueryAs<ISelectionSetImpl2>(stored.get())->UpdateBasic(nullptr, VARIANT_FALSE, cursor.put());
  if (file) {
    ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(Walk(cursor.get()), (Ids{1, 2, 3, 4}));
  } else {
    EXPECT_TRUE(FAILED(hr));
    EXPECT_EQ(cursor.get(), nullptr);
  }
  EXPECT_EQ(table_->cursorEventsEnabled, file ? 1 : 0);
}

}  // namespace

}  // namespace recordkit
