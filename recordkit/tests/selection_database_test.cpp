// The database selection over tables whose rows live in SQLite: the type and option grid, the
// memory limit, the selection tables made on first use and the workspace chosen for them, stored
// and in-memory combinations, permanent selections reopened, deletions and undo followed through
// events, adding, removing and refreshing, and the cursors and ID enumerator over stored
// selections: one query within the target's database, batches of 40 IDs across databases, cut to
// a short where-clause limit, with the filter's clause, ID set and spatial part applied.
#include <interfaces/geodatabase/geometry_def.h>
#include <interfaces/geometry/geometry.h>
#include <test_support/shape_table.h>
#include <test_support/sqlite_relationship_class.h>
#include <test_support/sqlite_table.h>
#include <test_support/sqlite_workspace.h>
#include <test_support/table_operations.h>

#include <algorithm>
#include <memory>

#include "events/event_helpers.h"
#include "fields/field.h"
#include "fields/field_set.h"
#include "fields/geometry_def.h"
#include "filter_test_support.h"
#include "indexes/index.h"
#include "selections/id_cursor_from_table.h"
#include <interfaces/geodatabase/order_by_sources.h>
#include <interfaces/geodatabase/result_codes.h>

#include "selections/fid_set_selection.h"
#include "selections/selection.h"
#include "selections/selection_support.h"
#include "selection_test_support.h"

namespace recordkit {

namespace {

using namespace selection_test;
using test_support::ColumnType;
using test_support::SqliteTable;
using test_support::SqliteWorkspace;
using test_support::SqlRow;

Ids Range(LONG from, LONG to) {
  Ids ids;
  for (LONG i = from; i <= to; ++i) ids.push_back(i);
  return ids;
}

class DatabaseSelectionTest : public FilterTest {
 protected:
  void SetUp() override {
    FilterTest::SetUp();
    workspace_ = SqliteWorkspace::Create();
    table_ = workspace_->CreateTable(L"Parcels", L"OBJECTID", {{L"AREA", ColumnType::Real}});
    other_ = SqliteWorkspace::Create();
  }
  void TearDown() override {
    table_.reset();
    workspace_.reset();
    other_.reset();
    FilterTest::TearDown();
  }

  // Rows with AREA 1 to n.
  void Fill(int n) {
    for (int i = 1; i <= n; ++i) ASSERT_GT(table_->AddRow({double(i)}), 0);
  }
  ITable* Table() { return static_cast<ITable*>(table_.get()); }
  static IWorkspace* AsWorkspace(SqliteWorkspace* workspace) {
    return static_cast<IWorkspace*>(workspace);
  }
  ComPtr<IQueryFilter> Where(const wchar_t* clause, const Ids* ids = nullptr) {
    ComPtr<IQueryFilter> filter = NewQueryFilter();
    EXPECT_EQ(filter->put_WhereClause(BString(clause)), S_OK);
    if (ids) {
      ComPtr<IFIDSet> set = NewIdSet({});
      for (LONG id : *ids) set->Add(id);
      EXPECT_EQ(QueryAs<IQueryFilterFIDSet>(filter.get())->putref_FIDSet(set.get()), S_OK);
    }
    return filter;
  }
  static ComPtr<ISelectionSetImpl> NewSelection() {
    ComPtr<ISelectionSetImpl> impl;
    EXPECT_EQ(framework::HandOutNew(new Selection(nullptr), impl.put()), S_OK);
    return impl;
  }
  ComPtr<ISelectionSet> Make(ovixSelectionType type, ovixSelectionOption option,
                             IQueryFilter* filter, IWorkspace* caller = nullptr,
                             HRESULT expected = S_OK) {
    ComPtr<ISelectionSetImpl> impl = NewSelection();
    EXPECT_EQ(impl->CreateNew(Table(), filter, type, option, caller), expected);
    return QueryAs<ISelectionSet>(impl.get());
  }
  // A selection of the IDs, stored (type 1) or in memory (type 2).
  ComPtr<ISelectionSet> Of(const Ids& ids, ovixSelectionType type = ovixSelectionTypeIDSet,
                           IWorkspace* caller = nullptr) {
    ComPtr<ISelectionSet> set = Make(type, ovixSelectionOptionEmpty, nullptr, caller);
    Ids copy = ids;
    EXPECT_EQ(set->AddList(static_cast<LONG>(copy.size()), copy.data()), S_OK);
    return set;
  }
  static LONG IdOf(ISelectionSet* set) {
    LONG id = -1;
    EXPECT_EQ(QueryAs<ISelectionSetImpl>(set)->get_ID(&id), S_OK);
    return id;
  }
  // The object IDs stored for a selection, read from the database itself.
  static Ids Stored(SqliteWorkspace* workspace, LONG selection) {
    std::vector<SqlRow> rows;
    EXPECT_TRUE(
        workspace->Database().Query(L"SELECT ObjectID FROM SelectedObjects WHERE SelectionID = ?",
                                    {int64_t{selection}}, &rows));
    Ids out;
    for (const SqlRow& row : rows) out.push_back(static_cast<LONG>(std::get<int64_t>(row[0])));
    return Sorted(out);
  }
  static bool HasRecord(SqliteWorkspace* workspace, LONG selection) {
    std::vector<SqlRow> rows;
    EXPECT_TRUE(workspace->Database().Query(
        L"SELECT TargetName FROM Selections WHERE SelectionID = ?", {int64_t{selection}}, &rows));
    return !rows.empty();
  }
  // The logged statements that contain a text.
  static std::vector<std::wstring> Logged(SqliteWorkspace* workspace, const std::wstring& part) {
    std::vector<std::wstring> found;
    for (const std::wstring& statement : workspace->Database().Log()) {
      if (statement.find(part) != std::wstring::npos) found.push_back(statement);
    }
    return found;
  }

  ComPtr<SqliteWorkspace> workspace_;
  ComPtr<SqliteTable> table_;
  ComPtr<SqliteWorkspace> other_;

 private:
};

TEST_F(DatabaseSelectionTest, TypeAndOptionGrid) {
  Fill(8);
  const GridCase cases[] = {
      {ovixSelectionTypeIDSet, ovixSelectionOptionNormal, 5, false},
      {ovixSelectionTypeIDSet, ovixSelectionOptionOnlyOne, 1, false},
      {ovixSelectionTypeIDSet, ovixSelectionOptionEmpty, 0, false},
      {ovixSelectionTypeSnapshot, ovixSelectionOptionNormal, 5, true},
      {ovixSelectionTypeSnapshot, ovixSelectionOptionOnlyOne, 1, true},
      {ovixSelectionTypeSnapshot, ovixSelectionOptionEmpty, 0, true},
      {ovixSelectionTypeHybrid, ovixSelectionOptionNormal, 5, true},
      {ovixSelectionTypeHybrid, ovixSelectionOptionOnlyOne, 1, true},
  };
  for (const GridCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " option " << c.option);
    ComPtr<ISelectionSet> set = Make(c.type, c.option, Where(L"AREA > 3").get());
    EXPECT_EQ(Count(set.get()), c.count);
    EXPECT_EQ(InMemory(set.get()), c.inMemory);
    Ids ids = IdsOf(set.get());
    EXPECT_EQ(ids.size(), static_cast<size_t>(c.count));
    for (LONG id : ids) EXPECT_GT(id, 3);
    LONG id = -1;
    EXPECT_EQ(QueryAs<ISelectionSetImpl>(set.get())->get_ID(&id), c.inMemory ? E_FAIL : S_OK);
    // A stored selection has its record, even when it stores no IDs; its rows are exactly its IDs.
    if (!c.inMemory) {
      EXPECT_TRUE(HasRecord(workspace_.get(), id));
      EXPECT_EQ(Stored(workspace_.get(), id), ids);
    }
  }
  // A selection type outside the three is refused.
  Make(static_cast<ovixSelectionType>(7), ovixSelectionOptionNormal, nullptr, nullptr,
       E_INVALIDARG);
}

TEST_F(DatabaseSelectionTest, MemoryLimitMovesLargeSelectionsToTheTables) {
  Fill(150);
  struct Case {
    ovixSelectionType type;
    const wchar_t* where;
    LONG count;
    bool inMemory;
  };
  const Case cases[] = {
      {ovixSelectionTypeHybrid, L"OBJECTID <= 100", 100, true},
      {ovixSelectionTypeHybrid, L"OBJECTID <= 101", 101, false},
      // More than memory takes is stored as well, never answered as an empty success.
      {ovixSelectionTypeSnapshot, L"OBJECTID <= 101", 101, false},
      {ovixSelectionTypeSnapshot, L"", 150, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(test_support::ToUtf8(c.where));
    ComPtr<ISelectionSet> set = Make(c.type, ovixSelectionOptionNormal, Where(c.where).get());
    EXPECT_EQ(Count(set.get()), c.count);
    EXPECT_EQ(InMemory(set.get()), c.inMemory);
    if (!c.inMemory) {
      EXPECT_EQ(Stored(workspace_.get(), IdOf(set.get())), Range(1, c.count));
    }
  }
  // Past the limit the filter's ID set still decides which matching rows are stored.
  Ids wanted = Range(21, 150);
  wanted.push_back(200);
  ComPtr<ISelectionSet> kept =
      Make(ovixSelectionTypeHybrid, ovixSelectionOptionNormal, Where(L"AREA > 30", &wanted).get());
  EXPECT_FALSE(InMemory(kept.get()));
  EXPECT_EQ(Stored(workspace_.get(), IdOf(kept.get())), Range(31, 150));
  EXPECT_EQ(Count(kept.get()), 120);
}

TEST_F(DatabaseSelectionTest, SelectionTablesAreMadeOnFirstUseInTheRightWorkspace) {
  Fill(4);
  EXPECT_FALSE(workspace_->Database().HasTable(L"Selections"));
  ComPtr<ISelectionSet> first = Make(ovixSelectionTypeIDSet, ovixSelectionOptionNormal, nullptr);
  EXPECT_TRUE(workspace_->Database().HasTable(L"Selections"));
  EXPECT_TRUE(workspace_->Database().HasTable(L"SelectedObjects"));
  // "SelectedObjects" carries its index on "SelectionID" alone, made once with the table.
  std::vector<SqlRow> indexes;
  ASSERT_TRUE(
      workspace_->Database().Query(L"SELECT name FROM sqlite_master WHERE type = 'index' AND "
                                   L"tbl_name = 'SelectedObjects'",
                                   {}, &indexes));
  ASSERT_EQ(indexes.size(), 1u);
  std::vector<SqlRow> columns;
  ASSERT_TRUE(workspace_->Database().Query(L"SELECT name FROM pragma_index_info(?)",
                                           {indexes[0][0]}, &columns));
  EXPECT_EQ(columns, (std::vector<SqlRow>{{std::wstring(L"SelectionID")}}));
  ComPtr<ISelectionSet> second =
      Make(ovixSelectionTypeIDSet, ovixSelectionOptionNormal, Where(L"AREA < 3").get());
  EXPECT_NE(IdOf(first.get()), IdOf(second.get()));
  EXPECT_EQ(Stored(workspace_.get(), IdOf(second.get())), (Ids{1, 2}));
  ComPtr<IWorkspace> holder;
  ASSERT_EQ(QueryAs<ISelectionSetImpl>(second.get())->get_Workspace(holder.put()), S_OK);
  EXPECT_EQ(holder.get(), AsWorkspace(workspace_.get()));

  // The enterprise store and a read-only database hand the tables to the caller's workspace.
  for (bool enterprise : {true, false}) {
    SCOPED_TRACE(enterprise ? "enterprise" : "read-only caller");
    workspace_->category = enterprise ? L"KVZ Database" : L"SQLite Database";
    ComPtr<SqliteWorkspace> caller = SqliteWorkspace::Create();
    if (enterprise) {
      ComPtr<ISelectionSet> set = Make(ovixSelectionTypeIDSet, ovixSelectionOptionNormal, nullptr,
                                       AsWorkspace(caller.get()));
      EXPECT_EQ(Stored(caller.get(), IdOf(set.get())), (Ids{1, 2, 3, 4}));
      // Without a caller's workspace there is nowhere to put them.
      Make(ovixSelectionTypeIDSet, ovixSelectionOptionNormal, nullptr, nullptr, E_FAIL);
    } else {
      caller->readOnly = true;
      workspace_->category = L"KVZ Database";
      Make(ovixSelectionTypeIDSet, ovixSelectionOptionNormal, nullptr, AsWorkspace(caller.get()),
           E_FAIL);
      EXPECT_FALSE(caller->Database().HasTable(L"Selections"));
    }
  }
  // A read-only target workspace refuses the selection outright.
  workspace_->category = L"SQLite Database";
  workspace_->readOnly = true;
  Make(ovixSelectionTypeHybrid, ovixSelectionOptionNormal, nullptr, AsWorkspace(other_.get()),
       E_FAIL);
}

// The table double runs a real CREATE INDEX, and only over plain names of its own columns.
TEST_F(DatabaseSelectionTest, TableDoubleIndexesOnlyItsOwnPlainColumns) {
  auto index = [&](const wchar_t* name, const wchar_t* column) {
    ComPtr<IFieldEdit> field = New<IFieldEdit>(CLSID_Field);
    EXPECT_EQ(field->put_Name(BString(column)), S_OK);
    ComPtr<IFieldsEdit> fields = New<IFieldsEdit>(CLSID_Fields);
    EXPECT_EQ(fields->AddField(QueryAs<IField>(field.get()).get()), S_OK);
    ComPtr<IIndexEdit> made = New<IIndexEdit>(CLSID_Index);
    EXPECT_EQ(made->put_Name(BString(name)), S_OK);
    EXPECT_EQ(made->putref_Fields(QueryAs<IFields>(fields.get()).get()), S_OK);
    return QueryAs<IClass>(Table())->AddIndex(QueryAs<IIndex>(made.get()).get());
  };
  EXPECT_EQ(index(L"ByArea", L"AREA"), S_OK);
  EXPECT_EQ(index(L"ByArea", L"AREA"), E_FAIL);  // SQLite refuses a second index of that name
  EXPECT_EQ(index(L"x ON Parcels (AREA); DROP TABLE Parcels; --", L"AREA"), E_INVALIDARG);
  EXPECT_EQ(index(L"ByNothing", L"NOSUCHFIELD"), E_INVALIDARG);
  EXPECT_EQ(index(L"ByTrick", L"AREA); DROP TABLE Parcels; --"), E_INVALIDARG);
  std::vector<SqlRow> made;
  ASSERT_TRUE(workspace_->Database().Query(
      L"SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'Parcels'", {}, &made));
  EXPECT_EQ(made, (std::vector<SqlRow>{{std::wstring(L"ByArea")}}));
  EXPECT_TRUE(workspace_->Database().HasTable(L"Parcels"));
}

TEST_F(DatabaseSelectionTest, CombinationsInMemoryAndStored) {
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
      SCOPED_TRACE(testing::Message() << "type " << type << " operation " << c.operation);
      ComPtr<ISelectionSet> a = Of({1, 2}, type), b = Of({2, 3}, type);
      ComPtr<ISelectionSet> result;
      ASSERT_EQ(a->Combine(b.get(), c.operation, result.put()), S_OK);
      EXPECT_EQ(IdsOf(result.get()), c.expected);
      EXPECT_EQ(Count(result.get()), static_cast<LONG>(c.expected.size()));
      EXPECT_EQ(InMemory(result.get()), type == ovixSelectionTypeSnapshot);
      if (type == ovixSelectionTypeIDSet) {
        EXPECT_EQ(Stored(workspace_.get(), IdOf(result.get())), c.expected);
      }
    }
  }
  // Together below 100 rows the combination stays in memory; at 100 both operands go to the tables.
  Ids sixty = Range(1, 60);
  for (LONG otherSize : {39, 40}) {
    ComPtr<ISelectionSet> a = Of(sixty, ovixSelectionTypeSnapshot),
                          b = Of(Range(61, 60 + otherSize), ovixSelectionTypeSnapshot);
    ComPtr<ISelectionSet> result;
    ASSERT_EQ(a->Combine(b.get(), ovixSetUnion, result.put()), S_OK);
    EXPECT_EQ(Count(result.get()), 60 + otherSize);
    bool stayed = otherSize == 39;
    EXPECT_EQ(InMemory(result.get()), stayed);
    EXPECT_EQ(InMemory(a.get()), stayed);
    EXPECT_EQ(InMemory(b.get()), stayed);
  }
  // The statements of a stored combination run inside one transaction.
  ComPtr<ISelectionSet> a = Of({5}), b = Of({6}), result;
  workspace_->Database().ClearLog();
  ASSERT_EQ(a->Combine(b.get(), ovixSetUnion, result.put()), S_OK);
  const auto& log = workspace_->Database().Log();
  auto insert = std::find_if(log.begin(), log.end(), [](const std::wstring& s) {
    return s.rfind(L"INSERT INTO SelectedObjects (", 0) == 0;
  });
  ASSERT_NE(insert, log.end());
  EXPECT_NE(std::find(log.begin(), insert, L"BEGIN"), insert);
  EXPECT_NE(std::find(insert, log.end(), L"COMMIT"), log.end());

  // Selections stored in different workspaces, an operation outside 1 to 4 and a set that is not
  // a selection are refused.
  workspace_->category = L"KVZ Database";
  ComPtr<ISelectionSet> elsewhere = Of({1}, ovixSelectionTypeIDSet, AsWorkspace(other_.get()));
  workspace_->category = L"SQLite Database";
  ComPtr<ISelectionSet> here = Of({1});
  ComPtr<ISelectionSet> refused;
  EXPECT_EQ(here->Combine(elsewhere.get(), ovixSetUnion, refused.put()), E_FAIL);
  EXPECT_EQ(here->Combine(here.get(), static_cast<ovixSetOperation>(5), refused.put()), E_FAIL);
  EXPECT_EQ(refused.get(), nullptr);
  EXPECT_EQ(here->Combine(nullptr, ovixSetUnion, refused.put()), E_POINTER);
}

TEST_F(DatabaseSelectionTest, PermanentSelectionSurvivesReleaseAndReopens) {
  Fill(6);
  ComPtr<ISelectionSet> temporary =
      Make(ovixSelectionTypeIDSet, ovixSelectionOptionNormal, Where(L"AREA > 4").get());
  LONG temporaryId = IdOf(temporary.get());
  // Released inside the caller's transaction, a temporary selection deletes its rows within it and
  // leaves the transaction to the caller.
  ASSERT_TRUE(workspace_->Database().Begin());
  temporary.reset();
  EXPECT_TRUE(workspace_->Database().InTransaction());
  EXPECT_TRUE(Stored(workspace_.get(), temporaryId).empty());
  ASSERT_TRUE(workspace_->Database().Rollback());
  EXPECT_EQ(Stored(workspace_.get(), temporaryId), (Ids{5, 6}));
  // Released outside one, it deletes them for good, its record included.
  ComPtr<ISelectionSetImpl> again = NewSelection();
  ASSERT_EQ(again->OpenExisting(AsWorkspace(workspace_.get()), temporaryId), S_OK);
  ComPtr<ISelectionSet> doomed =
      Make(ovixSelectionTypeIDSet, ovixSelectionOptionNormal, Where(L"AREA > 5").get());
  LONG doomedId = IdOf(doomed.get());
  doomed.reset();
  EXPECT_TRUE(Stored(workspace_.get(), doomedId).empty());
  EXPECT_FALSE(HasRecord(workspace_.get(), doomedId));

  // An in-memory selection is stored by MakePermanent.
  ComPtr<ISelectionSet> kept =
      Make(ovixSelectionTypeHybrid, ovixSelectionOptionNormal, Where(L"AREA < 4").get());
  ComPtr<IName> name;
  EXPECT_EQ(kept->get_FullName(name.put()), E_FAIL);
  ASSERT_EQ(kept->MakePermanent(), S_OK);
  EXPECT_FALSE(InMemory(kept.get()));
  EXPECT_EQ(kept->get_FullName(name.put()), E_NOTIMPL);
  LONG id = IdOf(kept.get());
  kept.reset();
  // Reopened twice: releasing a reopened selection leaves its rows for the next one.
  for (int round = 0; round < 2; ++round) {
    ComPtr<ISelectionSetImpl> reopened = NewSelection();
    ASSERT_EQ(reopened->OpenExisting(AsWorkspace(workspace_.get()), id), S_OK);
    ComPtr<ISelectionSet> set = QueryAs<ISelectionSet>(reopened.get());
    EXPECT_EQ(Count(set.get()), 3);
    EXPECT_EQ(RowsOf(set.get(), nullptr), (Ids{1, 2, 3}));
    ComPtr<ITable> target;
    ASSERT_EQ(set->get_Target(target.put()), S_OK);
    EXPECT_EQ(target.get(), Table());
  }
  EXPECT_EQ(Stored(workspace_.get(), id), (Ids{1, 2, 3}));
  ComPtr<ISelectionSetImpl> missing = NewSelection();
  EXPECT_EQ(missing->OpenExisting(AsWorkspace(workspace_.get()), id + 100), E_FAIL);
}

TEST_F(DatabaseSelectionTest, FailuresLeaveNoOpenTransactionAndNoStrayRows) {
  Fill(5);
  auto rowsIn = [&](const wchar_t* table) {
    std::vector<SqlRow> rows;
    EXPECT_TRUE(
        workspace_->Database().Query(std::wstring(L"SELECT COUNT(*) FROM ") + table, {}, &rows));
    return rows.empty() ? int64_t{-1} : std::get<int64_t>(rows[0][0]);
  };
  ComPtr<ISelectionSet> a = Of({1, 2}), b = Of({2, 3});
  // A move to the tables that fails part way gives up what it drew: the set stays in memory, and
  // neither its record nor the IDs written before the failure stay in the tables.
  ComPtr<ISelectionSet> memory = Of({1, 2, 3}, ovixSelectionTypeSnapshot);
  ASSERT_TRUE(workspace_->Database().Execute(
      L"CREATE TRIGGER refuse BEFORE INSERT ON SelectedObjects "
      L"WHEN NEW.ObjectID = 3 BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  const int64_t records = rowsIn(L"Selections"), members = rowsIn(L"SelectedObjects");
  EXPECT_EQ(memory->MakePermanent(), E_FAIL);
  EXPECT_EQ(rowsIn(L"Selections"), records);
  EXPECT_EQ(rowsIn(L"SelectedObjects"), members);
  EXPECT_TRUE(InMemory(memory.get()));
  EXPECT_EQ(IdsOf(memory.get()), (Ids{1, 2, 3}));
  ComPtr<IWorkspace> holder;
  ASSERT_EQ(QueryAs<ISelectionSetImpl>(memory.get())->get_Workspace(holder.put()), S_OK);
  EXPECT_EQ(holder.get(), nullptr);
  ASSERT_TRUE(workspace_->Database().Execute(L"DROP TRIGGER refuse"));
  ASSERT_EQ(memory->MakePermanent(), S_OK);
  EXPECT_EQ(Stored(workspace_.get(), IdOf(memory.get())), (Ids{1, 2, 3}));

  // A commit the workspace refuses is rolled back, never left open for later work to fall into.
  workspace_->refusedStatements = {L"COMMIT"};
  ComPtr<ISelectionSet> result;
  EXPECT_EQ(a->Combine(b.get(), ovixSetUnion, result.put()), E_FAIL);
  EXPECT_EQ(result.get(), nullptr);
  EXPECT_FALSE(workspace_->Database().InTransaction());
  Ids gone = {1};
  EXPECT_EQ(a->RemoveList(1, gone.data()), E_FAIL);
  EXPECT_FALSE(workspace_->Database().InTransaction());
  EXPECT_EQ(Stored(workspace_.get(), IdOf(a.get())), (Ids{1, 2}));
  workspace_->refusedStatements.clear();
}

TEST_F(DatabaseSelectionTest, ObjectIdFieldNamesThatAreNotPlainNamesStayOutOfWhereClauses) {
  Fill(6);
  ComPtr<ISelectionSet> within = Of({2});
  workspace_->category = L"KVZ Database";
  ComPtr<ISelectionSet> across = Of({2}, ovixSelectionTypeIDSet, AsWorkspace(other_.get()));
  workspace_->category = L"SQLite Database";
  ComPtr<ISelectionSet> memory = Of({2}, ovixSelectionTypeSnapshot);
  // A name that would widen every ID clause to all rows is refused where it would enter one.
  table_->oidFieldName = L"1 = 1 OR OBJECTID";
  for (ISelectionSet* set : {within.get(), across.get()}) {
    ComPtr<ICursor> cursor;
    EXPECT_EQ(set->Search(Where(L"AREA > 0").get(), VARIANT_FALSE, cursor.put()), E_FAIL);
    EXPECT_EQ(cursor.get(), nullptr);
  }
  EXPECT_EQ(memory->Refresh(), E_FAIL);
  EXPECT_EQ(IdsOf(memory.get()), Ids{2});
  // A name qualified by plain parts is taken.
  table_->oidFieldName = L"main.Parcels.OBJECTID";
  for (ISelectionSet* set : {within.get(), across.get()})
    EXPECT_EQ(RowsOf(set, Where(L"AREA > 0").get()), Ids{2});
  EXPECT_EQ(memory->Refresh(), S_OK);
  EXPECT_EQ(IdsOf(memory.get()), Ids{2});
  table_->oidFieldName.clear();
}

TEST_F(DatabaseSelectionTest, ASearchThatBreaksOffFailsInsteadOfSelectingPartOfTheRows) {
  Fill(6);
  ComPtr<ISelectionSet> memory = Of({1}, ovixSelectionTypeSnapshot);
  table_->failingRow = 4;
  for (ovixSelectionType type :
       {ovixSelectionTypeIDSet, ovixSelectionTypeSnapshot, ovixSelectionTypeHybrid}) {
    SCOPED_TRACE(testing::Message() << "type " << type);
    Make(type, ovixSelectionOptionNormal, Where(L"AREA > 1").get(), nullptr, E_FAIL);
  }
  // The failed selections took their stored rows with them.
  std::vector<SqlRow> left;
  ASSERT_TRUE(workspace_->Database().Query(L"SELECT COUNT(*) FROM SelectedObjects", {}, &left));
  EXPECT_EQ(std::get<int64_t>(left[0][0]), 0);
  Ids more = {2, 4, 5};
  EXPECT_EQ(memory->AddList(static_cast<LONG>(more.size()), more.data()), E_FAIL);
  table_->failingRow = -1;
  // A sub-selection that cannot be filled fails as a whole with E_FAIL, whatever the rows said.
  ComPtr<ISelectionSet> source = Of({1, 2, 3, 4, 5});
  table_->oidFailure = E_UNEXPECTED;
  ComPtr<ISelectionSet> sub;
  EXPECT_EQ(source->Select(Where(L"AREA > 1").get(), ovixSelectionTypeIDSet,
                           ovixSelectionOptionNormal, nullptr, sub.put()),
            E_FAIL);
  EXPECT_EQ(sub.get(), nullptr);
  table_->oidFailure = S_OK;
}

TEST_F(DatabaseSelectionTest, DeletesAndUndoAreFollowedThroughEvents) {
  Fill(12);
  struct Case {
    ovixSelectionType type;
    const wchar_t* where;
    LONG doomed;
  };
  for (Case c : {Case{ovixSelectionTypeHybrid, L"AREA <= 4", 1},
                 Case{ovixSelectionTypeIDSet, L"AREA > 8", 10}}) {
    SCOPED_TRACE(testing::Message() << "type " << c.type);
    ComPtr<ISelectionSet> set = Make(c.type, ovixSelectionOptionNormal, Where(c.where).get());
    ASSERT_EQ(table_->DeleteRowAndNotify(c.doomed), S_OK);
    // Recorded only: the deletion applies when the count is next asked for.
    LONG rows = -1;
    EXPECT_EQ(QueryAs<ISelectionSetImpl>(set.get())->RowCount(&rows), S_OK);
    EXPECT_EQ(rows, 4);
    EXPECT_EQ(Count(set.get()), 3);
    Ids left = IdsOf(set.get());
    EXPECT_EQ(std::count(left.begin(), left.end(), c.doomed), 0);
  }
  // A removal the database refuses keeps the deletion pending instead of counting the row for good.
  ComPtr<ISelectionSet> kept =
      Make(ovixSelectionTypeIDSet, ovixSelectionOptionNormal, Where(L"AREA <= 3").get());
  ASSERT_EQ(table_->DeleteRowAndNotify(2), S_OK);
  workspace_->refusedStatements = {L"DELETE FROM SelectedObjects"};
  LONG count = -1;
  EXPECT_EQ(kept->get_Count(&count), E_FAIL);
  workspace_->refusedStatements.clear();
  EXPECT_EQ(Count(kept.get()), 1);
  EXPECT_EQ(IdsOf(kept.get()), (Ids{3}));
  // An undone operation takes the rows it deleted out of a stored selection; nothing comes back.
  ComPtr<ISelectionSet> stored =
      Make(ovixSelectionTypeIDSet, ovixSelectionOptionNormal, Where(L"AREA BETWEEN 5 AND 8").get());
  table_->lastUndoRedoDeletes = {6, 7};
  ASSERT_EQ(workspace_->FireEditEvent(
                [](IWorkspaceEditEvents* sink) { return sink->OnUndoEditOperation(); }),
            S_OK);
  EXPECT_EQ(Stored(workspace_.get(), IdOf(stored.get())), (Ids{5, 8}));
  EXPECT_EQ(Count(stored.get()), 2);
  // Editing that starts re-reads an in-memory selection: a row deleted without an event is gone.
  ComPtr<ISelectionSet> memory = Make(ovixSelectionTypeHybrid, ovixSelectionOptionNormal,
                                      Where(L"AREA BETWEEN 5 AND 8").get());
  ASSERT_TRUE(table_->Rows().Delete(8));
  ASSERT_EQ(workspace_->FireEditEvent(
                [](IWorkspaceEditEvents* sink) { return sink->OnStartEditing(VARIANT_FALSE); }),
            S_OK);
  EXPECT_EQ(IdsOf(memory.get()), (Ids{5, 6, 7}));
}

TEST_F(DatabaseSelectionTest, AddingAndRemovingKeepEachIdOnce) {
  Fill(5);
  // In memory a list that names an ID twice still fetches and holds its row once.
  ComPtr<ISelectionSet> memory = Of({1}, ovixSelectionTypeSnapshot);
  Ids repeated = {2, 3, 3, 2, 1};
  EXPECT_EQ(memory->AddList(static_cast<LONG>(repeated.size()), repeated.data()), S_OK);
  ASSERT_TRUE(InMemory(memory.get()));
  LONG held = -1;
  EXPECT_EQ(QueryAs<ISelectionSetImpl>(memory.get())->RowCount(&held), S_OK);
  EXPECT_EQ(held, 3);
  EXPECT_EQ(IdsOf(memory.get()), (Ids{1, 2, 3}));
  ComPtr<ISelectionSet> set = Of({1, 2});
  LONG id = IdOf(set.get());
  // An ID already stored is not stored again, from Add or from AddList (nor twice from one list).
  EXPECT_EQ(set->Add(2), S_OK);
  Ids more = {2, 3, 3, 4};
  EXPECT_EQ(set->AddList(static_cast<LONG>(more.size()), more.data()), S_OK);
  EXPECT_EQ(Stored(workspace_.get(), id), (Ids{1, 2, 3, 4}));
  EXPECT_EQ(Count(set.get()), 4);
  // Removal goes in statements of at most 1,000 IDs, the last IDs first, inside one transaction.
  Ids many = Range(1, 2500);
  ComPtr<ISelectionSet> big = Of(many);
  workspace_->Database().ClearLog();
  ASSERT_EQ(big->RemoveList(static_cast<LONG>(many.size()), many.data()), S_OK);
  std::vector<std::wstring> deletes = Logged(workspace_.get(), L"DELETE FROM SelectedObjects");
  ASSERT_EQ(deletes.size(), 3u);
  EXPECT_NE(deletes[0].find(L"IN (2500,2499,"), std::wstring::npos);
  EXPECT_NE(deletes[2].find(L",1)"), std::wstring::npos);
  EXPECT_EQ(std::count(deletes[1].begin(), deletes[1].end(), L','), 999);
  EXPECT_EQ(workspace_->Database().Log().front(), L"BEGIN");
  EXPECT_EQ(Count(big.get()), 0);
  // Removing IDs that are not members changes nothing.
  Ids strangers = {42, 43};
  EXPECT_EQ(set->RemoveList(2, strangers.data()), S_OK);
  EXPECT_EQ(Count(set.get()), 4);
}

TEST_F(DatabaseSelectionTest, RefreshBatchesItsQueriesAndKeepsRowsWhenTheyFail) {
  Fill(1500);
  ComPtr<ISelectionSet> set = Of(Range(1, 1500), ovixSelectionTypeSnapshot);
  ASSERT_TRUE(InMemory(set.get()));
  ASSERT_EQ(Count(set.get()), 1500);
  struct Case {
    LONG limit;
    size_t longest;
  };
  for (Case c : {Case{0, SIZE_MAX}, Case{300, 300}}) {
    workspace_->maxWhereClauseLength = c.limit;
    table_->queries.clear();
    ASSERT_EQ(set->Refresh(), S_OK);
    EXPECT_EQ(Count(set.get()), 1500);
    // 1,000 IDs at most per query, and within the workspace's limit when it states one.
    if (c.limit) {
      EXPECT_GT(table_->queries.size(), 2u);
    } else {
      ASSERT_EQ(table_->queries.size(), 2u);
      EXPECT_EQ(std::count(table_->queries[0].begin(), table_->queries[0].end(), L','), 999);
    }
    for (const std::wstring& query : table_->queries) EXPECT_LE(query.size(), c.longest);
  }
  workspace_->maxWhereClauseLength = 0;
  // A re-query the database refuses leaves the selection as it was.
  ComPtr<ISelectionSet> small = Of({3, 7, 12}, ovixSelectionTypeSnapshot);
  ASSERT_TRUE(workspace_->Database().Execute(L"ALTER TABLE Parcels RENAME TO Hidden"));
  EXPECT_EQ(small->Refresh(), E_FAIL);
  EXPECT_EQ(Count(small.get()), 3);
  ASSERT_TRUE(workspace_->Database().Execute(L"ALTER TABLE Hidden RENAME TO Parcels"));
  table_->queries.clear();
  ASSERT_EQ(small->Refresh(), S_OK);
  ASSERT_EQ(table_->queries.size(), 1u);
  EXPECT_NE(table_->queries[0].find(L"IN ( 3, 7, 12 )"), std::wstring::npos);
}

TEST_F(DatabaseSelectionTest, SearchingInMemoryAndStored) {
  Fill(10);
  Ids wanted = {2, 4, 99};
  // Without a where clause an in-memory selection answers from memory, the filter's ID set applied.
  ComPtr<ISelectionSet> memory =
      Make(ovixSelectionTypeHybrid, ovixSelectionOptionNormal, Where(L"AREA <= 5").get());
  table_->queries.clear();
  EXPECT_EQ(RowsOf(memory.get(), nullptr), (Ids{1, 2, 3, 4, 5}));
  EXPECT_EQ(RowsOf(memory.get(), Where(L"").get()), (Ids{1, 2, 3, 4, 5}));
  EXPECT_EQ(RowsOf(memory.get(), Where(L"", &wanted).get()), (Ids{2, 4}));
  EXPECT_TRUE(table_->queries.empty());
  EXPECT_TRUE(InMemory(memory.get()));
  // A where clause moves it to the tables; the stored search is one query within the database.
  EXPECT_EQ(RowsOf(memory.get(), Where(L"AREA > 2", &wanted).get()), (Ids{4}));
  EXPECT_FALSE(InMemory(memory.get()));
  ASSERT_FALSE(table_->queries.empty());
  EXPECT_NE(table_->queries.back().find(L"SelectedObjects"), std::wstring::npos);

  // A sub-selection is stored, with its own ID, and leaves the selection it came from stored.
  ComPtr<ISelectionSet> source =
      Make(ovixSelectionTypeHybrid, ovixSelectionOptionNormal, Where(L"AREA <= 6").get());
  ComPtr<ISelectionSet> sub;
  ASSERT_EQ(source->Select(Where(L"AREA >= 5").get(), ovixSelectionTypeSnapshot,
                           ovixSelectionOptionNormal, nullptr, sub.put()),
            S_OK);
  EXPECT_FALSE(InMemory(sub.get()));
  EXPECT_FALSE(InMemory(source.get()));
  EXPECT_EQ(Stored(workspace_.get(), IdOf(sub.get())), (Ids{5, 6}));

  // An update cursor deletes the selected rows that pass the filter.
  ComPtr<ICursor> update;
  ASSERT_EQ(QueryAs<ISelectionSet2>(source.get())
                ->Update(Where(L"AREA < 3").get(), VARIANT_FALSE, update.put()),
            S_OK);
  ComPtr<IRow> row;
  while (update->NextRow(row.put()) == S_OK) EXPECT_EQ(update->DeleteRow(), S_OK);
  EXPECT_EQ(table_->Rows().Count(), 8);
  EXPECT_EQ(RowsOf(source.get(), nullptr), (Ids{3, 4, 5, 6}));
  // A search cursor refuses the update operations.
  ComPtr<ICursor> search;
  ASSERT_EQ(source->Search(nullptr, VARIANT_FALSE, search.put()), S_OK);
  EXPECT_EQ(search->DeleteRow(), GDB_E_CURSOR_OPERATION_NOT_ALLOWED);
  EXPECT_EQ(search->InsertRow(nullptr, nullptr), GDB_E_CURSOR_OPERATION_NOT_ALLOWED);
}

// The basic update path: a stored selection's UpdateBasic opens the target's update cursor through
// ITableImpl, Update through ITable; a target without ITableImpl has no basic path to offer.
TEST_F(DatabaseSelectionTest, UpdateBasicGoesThroughTheTablesBasicPath) {
  ComPtr<test_support::SqliteGeodatabase> gdb = test_support::SqliteGeodatabase::Create();
  ComPtr<test_support::SqliteClassTable> parcels =
      gdb->CreateClassTable(L"Parcels", {{L"AREA", ColumnType::Real}});
  ASSERT_TRUE(parcels);
  for (int i = 1; i <= 6; ++i) ASSERT_GT(parcels->Inner().AddRow({double(i)}), 0);
  ITable* target = static_cast<ITable*>(parcels.get());
  auto make = [&](ISelectionSetImpl* impl, ovixSelectionType type) {
    EXPECT_EQ(impl->CreateNew(target, Where(L"AREA <= 4").get(), type, ovixSelectionOptionNormal,
                              nullptr),
              S_OK);
    return QueryAs<ISelectionSetImpl2>(impl);
  };
  ComPtr<ISelectionSetImpl> database = NewSelection(), idSet;
  ASSERT_EQ(framework::HandOutNew(new FIDSetSelection(nullptr), idSet.put()), S_OK);
  ComPtr<ISelectionSetImpl2> stored = make(database.get(), ovixSelectionTypeIDSet);
  ComPtr<ISelectionSetImpl2> ids = make(idSet.get(), ovixSelectionTypeIDSet);
  ComPtr<ISelectionSetImpl2> memory = make(NewSelection().get(), ovixSelectionTypeSnapshot);
  ASSERT_TRUE(gdb->Inner().Database().HasTable(L"SelectedObjects"));

  struct Case {
    const char* name;
    ISelectionSetImpl2* set;
    bool basic;
    Ids rows;
    int basicUpdates;  // after the call, counted from 0
  };
  const Case cases[] = {
      {"database, basic", stored.get(), true, {2, 3}, 1},
      {"database, plain update", stored.get(), false, {2, 3}, 0},
      {"ID set, basic", ids.get(), true, {2, 3}, 1},
      {"in memory, basic", memory.get(), true, {1, 2, 3, 4}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    parcels->basicUpdates = 0;
    ComPtr<ICursor> cursor;
    ComPtr<IQueryFilter> filter = c.set == memory.get() ? nullptr : Where(L"AREA > 1 AND AREA < 4");
    HRESULT hr =
        c.basic ? c.set->UpdateBasic(filter.get(), VARIANT_FALSE, cursor.put())
                : QueryAs<ISelectionSet2>(c.set)->Update(filter.get(), VARIANT_FALSE, cursor.put());
    ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(Walk(cursor.get()), c.rows);
    EXPECT_EQ(parcels->basicUpdates, c.basicUpdates);
  }
  // The basic cursor is an update cursor: it deletes what it hands out.
  ComPtr<ICursor> cursor;
  ASSERT_EQ(stored->UpdateBasic(Where(L"AREA = 2").get(), VARIANT_FALSE, cursor.put()), S_OK);
  ComPtr<IRow> row;
  ASSERT_EQ(cursor->NextRow(row.put()), S_OK);
  EXPECT_EQ(cursor->DeleteRow(), S_OK);
  EXPECT_EQ(parcels->Inner().Rows().Count(), 5);

  // The plain SQLite table offers no basic path: its stored selections refuse UpdateBasic, within
  // and across databases, while Update still works.
  Fill(4);
  ComPtr<ISelectionSet> within = Of({1, 2});
  workspace_->category = L"KVZ Database";
  ComPtr<ISelectionSet> across = Of({1, 2}, ovixSelectionTypeIDSet, AsWorkspace(other_.get()));
  for (ISelectionSet* set : {within.get(), across.get()}) {
    ComPtr<ICursor> refused, update;
    EXPECT_EQ(QueryAs<ISelectionSetImpl2>(set)->UpdateBasic(nullptr, VARIANT_FALSE, refused.put()),
              E_FAIL);
    EXPECT_EQ(refused.get(), nullptr);
    ASSERT_EQ(QueryAs<ISelectionSet2>(set)->Update(nullptr, VARIANT_FALSE, update.put()), S_OK);
    EXPECT_EQ(Walk(update.get()), (Ids{1, 2}));
  }
}

// Stored selections whose tables lie in another database than the target are read in batches.
class AcrossCursorTest : public DatabaseSelectionTest {
 protected:
  void SetUp() override {
    DatabaseSelectionTest::SetUp();
    // The target's own database cannot hold the tables: they go to the caller's workspace.
    workspace_->category = L"KVZ Database";
  }
  ComPtr<ISelectionSet> StoredElsewhere(const Ids& ids) {
    return Of(ids, ovixSelectionTypeIDSet, AsWorkspace(other_.get()));
  }
  // The target's queries of ID batches (those that name OBJECTID IN).
  std::vector<std::wstring> Batches() {
    std::vector<std::wstring> found;
    for (const std::wstring& query : table_->queries) {
      if (query.find(L"OBJECTID IN") != std::wstring::npos) found.push_back(query);
    }
    return found;
  }
  static size_t IdsIn(const std::wstring& query) {
    return query.find(L"IN ( ") == std::wstring::npos
               ? 0
               : static_cast<size_t>(std::count(query.begin(), query.end(), L',')) + 1;
  }
};

TEST_F(AcrossCursorTest, BatchesOfFortyIds) {
  Fill(1000);
  struct Case {
    LONG size;
    size_t batches;
  };
  for (Case c : {Case{40, 1}, Case{41, 2}, Case{100, 3}, Case{1000, 25}}) {
    SCOPED_TRACE(c.size);
    ComPtr<ISelectionSet> set = StoredElsewhere(Range(1, c.size));
    table_->queries.clear();
    EXPECT_EQ(RowsOf(set.get(), nullptr), Range(1, c.size));
    std::vector<std::wstring> batches = Batches();
    ASSERT_EQ(batches.size(), c.batches);
    for (size_t i = 0; i + 1 < batches.size(); ++i) EXPECT_EQ(IdsIn(batches[i]), 40u);
  }
  // An empty selection opens no query at all.
  ComPtr<ISelectionSet> empty = StoredElsewhere({});
  table_->queries.clear();
  EXPECT_EQ(RowsOf(empty.get(), nullptr), Ids{});
  EXPECT_TRUE(Batches().empty());
}

TEST_F(AcrossCursorTest, FilterClauseAndIdSetApplyToEveryBatch) {
  Fill(100);
  ComPtr<ISelectionSet> set = StoredElsewhere(Range(1, 100));
  // Whole batches whose rows all fail the filter are passed over within one NextRow.
  EXPECT_EQ(RowsOf(set.get(), Where(L"AREA > 95").get()), (Ids{96, 97, 98, 99, 100}));
  Ids wanted = {5, 50, 95, 150};
  EXPECT_EQ(RowsOf(set.get(), Where(L"", &wanted).get()), (Ids{5, 50, 95}));
  EXPECT_EQ(RowsOf(set.get(), Where(L"AREA > 10", &wanted).get()), (Ids{50, 95}));
  // Rows deleted since the selection was made are simply not found.
  ASSERT_TRUE(table_->Rows().Delete(50));
  EXPECT_EQ(RowsOf(set.get(), Where(L"", &wanted).get()), (Ids{5, 95}));
}

TEST_F(AcrossCursorTest, ShortWhereClauseLimitKeepsTheFilter) {
  Fill(100);
  ComPtr<ISelectionSet> set = StoredElsewhere(Range(1, 100));
  workspace_->maxWhereClauseLength = 399;
  table_->queries.clear();
  // The batches shrink to fit, and the filter's clause still applies to each.
  EXPECT_EQ(RowsOf(set.get(), Where(L"AREA > 90").get()), Range(91, 100));
  ASSERT_FALSE(Batches().empty());
  for (const std::wstring& query : Batches()) EXPECT_LE(query.size(), 399u);
  // Update cursors work within the limit too.
  ComPtr<ICursor> update;
  EXPECT_EQ(QueryAs<ISelectionSet2>(set.get())->Update(Where(L"AREA > 99").get(), VARIANT_FALSE,
                                                       update.put()),
            S_OK);
  EXPECT_EQ(Walk(update.get()), (Ids{100}));
  // When not even one ID fits beside the filter's clause, a search with that clause is refused
  // rather than answered without it; a plain search fetches by ID array.
  workspace_->maxWhereClauseLength = 17;
  ComPtr<ICursor> refused;
  EXPECT_EQ(set->Search(Where(L"AREA > 90").get(), VARIANT_FALSE, refused.put()), E_FAIL);
  EXPECT_EQ(refused.get(), nullptr);
  table_->queries.clear();
  EXPECT_EQ(RowsOf(set.get(), nullptr), Range(1, 100));
  ASSERT_FALSE(table_->queries.empty());
  EXPECT_EQ(table_->queries[0].rfind(L"GetRows ", 0), 0u);
}

TEST_F(AcrossCursorTest, IdEnumeratorReadsOnlyItsOwnSelection) {
  Fill(10);
  ComPtr<ISelectionSet> mine = StoredElsewhere({2, 4, 6});
  ComPtr<ISelectionSet> theirs = StoredElsewhere({1, 4, 9});
  ComPtr<IEnumIDs> ids;
  ASSERT_EQ(mine->get_IDs(ids.put()), S_OK);
  for (int pass = 0; pass < 2; ++pass) {
    Ids seen;
    LONG id = 0;
    while (ids->Next(&id) == S_OK) seen.push_back(id);
    EXPECT_EQ(id, -1);
    EXPECT_EQ(Sorted(seen), (Ids{2, 4, 6}));
    ASSERT_EQ(ids->Reset(), S_OK);
  }
  EXPECT_EQ(ids->Next(nullptr), E_POINTER);
  auto* bare = new IDCursorFromTable();
  ComPtr<IEnumIDs> held = ComPtr<IEnumIDs>::Adopt(static_cast<IEnumIDs*>(bare));
  EXPECT_EQ(bare->Initialize(nullptr), E_INVALIDARG);
  // An in-memory selection hands out no selection table to read.
  ComPtr<ISelectionSet> memory = Of({1}, ovixSelectionTypeSnapshot);
  EXPECT_EQ(bare->Initialize(memory.get()), E_FAIL);
}

// Selections of a feature class whose spatial filters are evaluated on the features' shapes.
class SpatialSelectionTest : public AcrossCursorTest {
 protected:
  void SetUp() override {
    AcrossCursorTest::SetUp();
    wells_ = workspace_->CreateTable(L"Wells", L"OBJECTID", {{L"DEPTH", ColumnType::Integer}});
    ComPtr<IFieldsEdit> fields = New<IFieldsEdit>(CLSID_Fields);
    for (auto [name, type] :
         {std::pair{L"OBJECTID", ovixFieldTypeOID}, std::pair{L"DEPTH", ovixFieldTypeInteger},
          std::pair{L"SHAPE", ovixFieldTypeGeometry}}) {
      ComPtr<IFieldEdit> field = New<IFieldEdit>(CLSID_Field);
      EXPECT_EQ(field->put_Name(BString(name)), S_OK);
      EXPECT_EQ(field->put_Type(type), S_OK);
      if (type == ovixFieldTypeGeometry) {
        ComPtr<IGeometryDefEdit> definition;
        EXPECT_EQ(framework::HandOutNew(new GeometryDef(nullptr), definition.put()), S_OK);
        EXPECT_EQ(definition->put_GeometryType(ovixGeometryPoint), S_OK);
        EXPECT_EQ(field->putref_GeometryDef(definition.get()), S_OK);
      }
      EXPECT_EQ(fields->AddField(QueryAs<IField>(field.get()).get()), S_OK);
    }
    shapes_ = test_support::ShapeTable::Create(wells_.get(), QueryAs<IFields>(fields.get()).get(),
                                               ovixGeometryPoint);
    // Well i lies at (i, 0).
    for (int i = 1; i <= 60; ++i)
      ASSERT_EQ(shapes_->AddFeature({int64_t{i}}, NewPoint(i, 0).get()), i);
  }
  void TearDown() override {
    shapes_.reset();
    wells_.reset();
    AcrossCursorTest::TearDown();
  }
  // The wells between x = 10.5 and 20.5, with an optional where clause.
  static ComPtr<IQueryFilter> Around(const wchar_t* where = L"") {
    ComPtr<ISpatialFilter> filter = NewSpatialFilter();
    ComPtr<IPointCollection> area = New<IPointCollection>(CLSID_Polygon);
    WKSPoint ring[] = {{10.5, -1}, {10.5, 1}, {20.5, 1}, {20.5, -1}, {10.5, -1}};
    EXPECT_EQ(area->AddWKSPoints(5, ring), S_OK);
    EXPECT_EQ(filter->putref_Geometry(QueryAs<IGeometry>(area.get()).get()), S_OK);
    EXPECT_EQ(filter->put_SpatialRel(ovixSpatialRelIntersects), S_OK);
    EXPECT_EQ(filter->put_WhereClause(BString(where)), S_OK);
    return QueryAs<IQueryFilter>(filter.get());
  }
  ComPtr<ISelectionSet> Wells(ovixSelectionType type, const wchar_t* where, IWorkspace* caller) {
    ComPtr<ISelectionSetImpl> impl = NewSelection();
    EXPECT_EQ(impl->CreateNew(static_cast<ITable*>(shapes_.get()), Where(where).get(), type,
                              ovixSelectionOptionNormal, caller),
              S_OK);
    return QueryAs<ISelectionSet>(impl.get());
  }

  ComPtr<SqliteTable> wells_;
  ComPtr<test_support::ShapeTable> shapes_;
};

TEST_F(SpatialSelectionTest, RowsOutsideTheSpatialFilterAreSkipped) {
  // In memory: the memory cursor tests each held feature's shape.
  ComPtr<ISelectionSet> memory =
      Wells(ovixSelectionTypeHybrid, L"DEPTH <= 50", AsWorkspace(other_.get()));
  ASSERT_TRUE(InMemory(memory.get()));
  EXPECT_EQ(RowsOf(memory.get(), Around().get()), Range(11, 20));
  EXPECT_TRUE(InMemory(memory.get()));
  ComPtr<ICursor> features;
  ASSERT_EQ(memory->Search(Around().get(), VARIANT_FALSE, features.put()), S_OK);
  EXPECT_NE(QueryAs<IFeatureCursor>(features.get()).get(), nullptr);
  // Stored across databases: every batch's query carries the spatial part, also when the batches
  // are cut to a short where-clause limit.
  ComPtr<ISelectionSet> stored = Wells(ovixSelectionTypeIDSet, L"", AsWorkspace(other_.get()));
  EXPECT_EQ(RowsOf(stored.get(), Around().get()), Range(11, 20));
  workspace_->maxWhereClauseLength = 80;
  EXPECT_EQ(RowsOf(stored.get(), Around(L"DEPTH > 15").get()), Range(16, 20));
}

// The memory cursor hands out the selection's own rows, shared by every cursor over it: a shape in
// another spatial reference than the filter's output one comes out on a projected copy.
TEST_F(SpatialSelectionTest, OutputSpatialReferenceIsGivenToCopiesNeverToTheSharedRows) {
  ComPtr<ISelectionSet> memory =
      Wells(ovixSelectionTypeSnapshot, L"DEPTH <= 3", AsWorkspace(other_.get()));
  ASSERT_TRUE(InMemory(memory.get()));
  ComPtr<ISelectionSetImpl> impl = QueryAs<ISelectionSetImpl>(memory.get());
  ComPtr<ISpatialReference> geographic = NewSpatialReference(4326);
  std::vector<ComPtr<IFeature>> shared;
  for (LONG i = 0; i < 3; ++i) {
    ComPtr<IRow> row;
    ComPtr<IGeometry> shape;
    ASSERT_EQ(impl->get_Row(i, row.put()), S_OK);
    shared.push_back(QueryAs<IFeature>(row.get()));
    ASSERT_EQ(shared.back()->get_Shape(shape.put()), S_OK);
    ASSERT_EQ(shape->putref_SpatialReference(geographic.get()), S_OK);
  }
  ComPtr<ISpatialReferenceFactory> factory =
      New<ISpatialReferenceFactory>(CLSID_SpatialReferenceEnvironment);
  ComPtr<IProjectedCoordinateSystem> mercator;
  ASSERT_EQ(factory->CreateProjectedCoordinateSystem(3857, mercator.put()), S_OK);
  auto xOf = [](IUnknown* feature, ISpatialReference** reference) {
    ComPtr<IGeometry> shape;
    double x = 0, y = 0;
    EXPECT_EQ(QueryAs<IFeature>(feature)->get_Shape(shape.put()), S_OK);
    EXPECT_EQ(QueryAs<IPoint>(shape.get())->QueryCoords(&x, &y), S_OK);
    EXPECT_EQ(shape->get_SpatialReference(reference), S_OK);
    return x;
  };
  auto search = [&](ISpatialReference* output, bool update) {
    ComPtr<IQueryFilter> filter = NewQueryFilter();
    EXPECT_EQ(filter->putref_OutputSpatialReference(BString(L"SHAPE"), output), S_OK);
    ComPtr<ICursor> cursor;
    EXPECT_EQ(update ? QueryAs<ISelectionSet2>(memory.get())
                           ->Update(filter.get(), VARIANT_FALSE, cursor.put())
                     : memory->Search(filter.get(), VARIANT_FALSE, cursor.put()),
              S_OK);
    return cursor;
  };

  // Asked for Web Mercator, the caller gets projected copies; the selection's rows stay in degrees.
  ComPtr<ICursor> cursor = search(QueryAs<ISpatialReference>(mercator.get()).get(), false);
  ComPtr<IRow> row;
  for (LONG i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(cursor->NextRow(row.put()), S_OK);
    EXPECT_NE(QueryAs<IFeature>(row.get()).get(), shared[i].get());
    LONG oid = -1;
    EXPECT_EQ(row->get_OID(&oid), S_OK);
    EXPECT_EQ(oid, i + 1);
    ComPtr<ISpatialReference> handedReference, sharedReference;
    EXPECT_NEAR(xOf(row.get(), handedReference.put()), (i + 1) * 111319.49, 1.0);
    EXPECT_EQ(xOf(shared[i].get(), sharedReference.put()), i + 1);
    EXPECT_EQ(sharedReference.get(), geographic.get());
    EXPECT_NE(handedReference.get(), geographic.get());
  }
  EXPECT_EQ(cursor->NextRow(row.put()), S_FALSE);
  // Already in the reference asked for, or asked for none: the shared rows themselves.
  for (ISpatialReference* output : {geographic.get(), static_cast<ISpatialReference*>(nullptr)}) {
    cursor = search(output, false);
    ASSERT_EQ(cursor->NextRow(row.put()), S_OK);
    EXPECT_EQ(QueryAs<IFeature>(row.get()).get(), shared[0].get());
  }
  // An update cursor takes the caller's edits of a copy back to the shared row, in its own
  // reference.
  cursor = search(QueryAs<ISpatialReference>(mercator.get()).get(), true);
  ASSERT_EQ(cursor->NextRow(row.put()), S_OK);
  VARIANT seventy;
  VariantInit(&seventy);
  seventy.vt = VT_I4;
  seventy.lVal = 70;
  ASSERT_EQ(row->put_Value(1, seventy), S_OK);
  cursor->UpdateRow(row.get());
  VARIANT depth;
  VariantInit(&depth);
  ASSERT_EQ(QueryAs<IRow>(shared[0].get())->get_Value(1, &depth), S_OK);
  EXPECT_EQ(depth.lVal, 70);
  ComPtr<ISpatialReference> kept;
  EXPECT_NEAR(xOf(shared[0].get(), kept.put()), 1.0, 1e-6);
}

// A joined table that tells only the table it is based on.
class JoinedTable final : public ITable, public IRelQueryTable {
 public:
  explicit JoinedTable(ITable* source) : source_(source) {}
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (riid == IID_IUnknown || riid == IID_ITable) {
      *object = static_cast<ITable*>(this);
    } else if (riid == IID_IRelQueryTable) {
      *object = static_cast<IRelQueryTable*>(this);
    } else {
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override { return --refs_; }
  HRESULT get_SourceTable(ITable** table) override { return source_.CopyTo(table); }
  OVIX_TEST_TABLE_OPERATIONS_REFUSED

 private:
  ComPtr<ITable> source_;
  ULONG refs_ = 1;
};

TEST_F(DatabaseSelectionTest, WhereClauseLimitOfJoinedTablesIsTheBaseTablesWorkspaces) {
  JoinedTable joined(Table());
  JoinedTable joinedTwice(&joined);
  JoinedTable bare(nullptr);
  EXPECT_EQ(selections::WSWhereLength(&joinedTwice), selections::kNoWhereLimit);
  workspace_->maxWhereClauseLength = 512;
  EXPECT_EQ(selections::WSWhereLength(&joinedTwice), 512);
  EXPECT_EQ(selections::WSWhereLength(Table()), 512);
  // A table without a dataset states no limit.
  EXPECT_EQ(selections::WSWhereLength(&bare), selections::kNoWhereLimit);
}

}  // namespace

}  // namespace recordkit
