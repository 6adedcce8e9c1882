// The batches a selection cursor queries its target with: the batch sizes of the cursors, the
// filter's ID set intersected, and short where-clause limits met with smaller batches whose
// clauses still carry the filter's own condition, run against a real SQLite table.
#include <recordkitlib/cursor_util.h>
#include <test_support/row_table.h>

#include <numeric>

#include "filter_test_support.h"
#include "selections/id_batcher.h"

namespace recordkit {

namespace {

using Batches = std::vector<std::vector<LONG>>;

class SelectionIdBatchesTest : public FilterTest {
 protected:
  static ComPtr<IEnumIDs> IdsOf(IFIDSet* set) {
    ComPtr<IEnumIDs> ids;
    EXPECT_EQ(QueryAs<IFIDSet2>(set)->get_IDs(ids.put()), S_OK);
    return ids;
  }
  static ComPtr<IFIDSet> Range(LONG first, LONG last) {
    ComPtr<IFIDSet> set = NewIdSet({});
    for (LONG id = first; id <= last; ++id) set->Add(id);
    return set;
  }
  static Batches All(IdBatcher& batcher) {
    Batches out;
    std::vector<LONG> batch;
    while (SUCCEEDED(batcher.Next(&batch)) && !batch.empty()) out.push_back(batch);
    EXPECT_TRUE(batcher.Exhausted());
    return out;
  }
};

TEST_F(SelectionIdBatchesTest, BatchSizesOfTheCursors) {
  struct Case {
    LONG members;
    size_t capacity;
    std::vector<size_t> sizes;
  };
  const Case cases[] = {
      {0, 1000, {}},  {1000, 1000, {1000}}, {1001, 1000, {1000, 1}},
      {40, 40, {40}}, {41, 40, {40, 1}},    {250, 100, {100, 100, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.members) + " IDs in batches of " + std::to_string(c.capacity));
    ComPtr<IFIDSet> set = Range(1, c.members);
    IdBatcher batcher(IdsOf(set.get()).get(), nullptr, c.capacity, SIZE_MAX);
    std::vector<size_t> sizes;
    LONG expected = 1;
    for (const auto& batch : All(batcher)) {
      sizes.push_back(batch.size());
      for (LONG id : batch) EXPECT_EQ(id, expected++);
    }
    EXPECT_EQ(sizes, c.sizes);
  }
}

TEST_F(SelectionIdBatchesTest, FilterIdSetIsIntersected) {
  ComPtr<IFIDSet> selection = NewIdSet({1, 2, 3});
  ComPtr<IFIDSet> filterSet = NewIdSet({2, 3, 4});
  IdBatcher batcher(IdsOf(selection.get()).get(), filterSet.get(), 1000, SIZE_MAX);
  EXPECT_EQ(All(batcher), (Batches{{2, 3}}));
}

TEST_F(SelectionIdBatchesTest, ShortWhereClausesStillCarryTheFiltersCondition) {
  test_support::SqliteDatabase db;
  test_support::RowTable table(db, L"Parcels", L"OBJECTID",
                               {{L"AREA", test_support::ColumnType::Real}});
  for (int i = 1; i <= 300; ++i) table.Insert({double(i % 10)});
  ComPtr<IFIDSet> selection = Range(1, 300);
  const std::wstring where = L"AREA > 6";
  for (int32_t limit : {399, 120}) {
    SCOPED_TRACE(limit);
    size_t budget = IdBatcher::ListBudget(limit, where, L"OBJECTID");
    ASSERT_GT(budget, 0u);
    IdBatcher batcher(IdsOf(selection.get()).get(), nullptr, 1000, budget);
    std::vector<LONG> rows;
    size_t batches = 0;
    for (const auto& batch : All(batcher)) {
      ++batches;
      ComPtr<IQueryFilter> filter = NewQueryFilter();
      ASSERT_EQ(filter->put_WhereClause(BString(where.c_str())), S_OK);
      BString clause;
      ASSERT_EQ(recordkitlib::CursorUtil::CreateIDWhereClause(
                    L"OBJECTID", static_cast<LONG>(batch.size()), batch.data(), &clause),
                S_OK);
      ASSERT_EQ(recordkitlib::CursorUtil::AddIDWhereClause(filter.get(), clause.get()), S_OK);
      BString composed;
      ASSERT_EQ(filter->get_WhereClause(&composed), S_OK);
      EXPECT_LE(SysStringLen(composed.get()), static_cast<UINT>(limit));
      std::vector<LONG> found;
      std::string error;
      ASSERT_TRUE(table.Select(Text(composed.get()), &found, &error)) << error;
      rows.insert(rows.end(), found.begin(), found.end());
    }
    EXPECT_GT(batches, 1u);
    std::vector<LONG> expected;
    for (LONG id = 1; id <= 300; ++id) {
      if (id % 10 > 6) expected.push_back(id);
    }
    EXPECT_EQ(rows, expected);
  }
  // A limit that cannot hold the filter's clause and one ID leaves no budget: the caller refuses.
  EXPECT_EQ(IdBatcher::ListBudget(20, where, L"OBJECTID"), 0u);
  // A budget of two characters holds one short ID per batch and refuses an ID that is longer.
  ComPtr<IFIDSet> mixed = NewIdSet({5, 7, 100});
  IdBatcher tight(IdsOf(mixed.get()).get(), nullptr, 1000, 2);
  std::vector<LONG> batch;
  ASSERT_EQ(tight.Next(&batch), S_OK);
  EXPECT_EQ(batch, std::vector<LONG>{5});
  ASSERT_EQ(tight.Next(&batch), S_OK);
  EXPECT_EQ(batch, std::vector<LONG>{7});
  EXPECT_EQ(tight.Next(&batch), E_INVALIDARG);
}

}  // namespace

}  // namespace recordkit
