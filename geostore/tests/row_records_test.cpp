// Row records in buckets of 16,384 slots that never move, and the object-ID index over them.
#include <geostore/inmemory/row_record_array.h>
#include <geostore/inmemory/skip_list.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace geostore {
namespace {

TEST(RowRecordArray, SlotsFillInOrderAndAFreedSlotIsTakenNext) {
  RowRecordArrayClass records;
  std::vector<RowRecord_st*> slots;
  for (int i = 0; i < 10; ++i) slots.push_back(records.Insert(nullptr));
  for (int i = 1; i < 10; ++i) EXPECT_EQ(slots[i], slots[i - 1] + 1);
  records.Remove(slots[5]);
  EXPECT_EQ(records.Count(), 9);
  EXPECT_EQ(records.Insert(nullptr), slots[5]);
  EXPECT_EQ(records.Count(), 10);
}

TEST(RowRecordArray, TheNextBucketOpensWhenOneIsFullAndAFreedSlotOfTheFirstIsUsedAgain) {
  RowRecordArrayClass records;
  RowRecord_st* first = nullptr;
  for (int i = 0; i < RowRecordArrayClass::kSlots; ++i) {
    RowRecord_st* slot = records.Insert(nullptr);
    if (i == 0) first = slot;
  }
  EXPECT_EQ(records.BucketCount(), 1);
  RowRecord_st* opened = records.Insert(nullptr);
  EXPECT_EQ(records.BucketCount(), 2);
  EXPECT_TRUE(opened < first || opened >= first + RowRecordArrayClass::kSlots);
  records.Remove(first + 100);
  EXPECT_EQ(records.Insert(nullptr), first + 100);
}

TEST(RowRecordArray, IterationVisitsTheSlotsInUseAndStaysAtItsEndUntilReset) {
  RowRecordArrayClass records;
  records.Reset();
  EXPECT_EQ(records.Next(), nullptr);
  RowRecord_st record;
  for (int32_t oid = 1; oid <= 20; ++oid) {
    record.oid = oid;
    records.Insert(&record);
  }
  records.Reset();
  for (int i = 0; i < 5; ++i) records.Next();
  records.Remove(records.Next());  // the sixth, object ID 6
  std::vector<int32_t> seen;
  records.Reset();
  while (RowRecord_st* next = records.Next()) seen.push_back(next->oid);
  EXPECT_EQ(seen.size(), 19u);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), 6), 0);
  EXPECT_EQ(records.Next(), nullptr);
  records.Empty();
  EXPECT_EQ(records.Count(), 0);
}

TEST(RowRecord, TheSwapRecordNumberAndTheFirstReadFlagShareOneWordWithoutTouchingEachOther) {
  struct Case {
    int32_t swapRecord;
    bool firstRead;
  };
  const Case cases[] = {{-1, true},
                        {-1, false},
                        {1, true},
                        {RowRecord_st::kMaxSwapRecord, false},
                        {RowRecord_st::kMaxSwapRecord, true}};
  for (const Case& c : cases) {
    RowRecord_st record;
    EXPECT_EQ(record.swapRecord, -1);
    EXPECT_EQ(record.firstRead, 1u);
    record.oid = 7;
    record.swapRecord = c.swapRecord;
    record.firstRead = c.firstRead;
    EXPECT_EQ(record.swapRecord, c.swapRecord);
    EXPECT_EQ(record.firstRead != 0, c.firstRead);
    record.firstRead = !c.firstRead;
    EXPECT_EQ(record.swapRecord, c.swapRecord);
    EXPECT_EQ(record.oid, 7);
  }
}

TEST(SkipList, NodesGivenBackByRemovalServeLaterInsertsAtTheirOwnHeight) {
  // Removing every other row and entering as many again reuses the freed nodes; each must keep
  // the height it was allocated with (the sanitizer sees a link written beyond its node).
  RowRecordArrayClass records;
  SkipList index;
  std::vector<int32_t> oids(5000);
  for (int32_t i = 0; i < 5000; ++i) oids[static_cast<size_t>(i)] = 2 * i + 1;
  std::shuffle(oids.begin(), oids.end(), std::mt19937(11));
  for (int32_t oid : oids) {
    RowRecord_st record;
    record.oid = oid;
    ASSERT_TRUE(index.Insert(records.Insert(&record)));
  }
  for (int32_t oid = 1; oid < 10000; oid += 4) ASSERT_TRUE(index.Remove(oid));
  EXPECT_EQ(index.Count(), 2500);
  for (int round = 0; round < 2; ++round) {
    for (int32_t oid = 2; oid <= 5000; oid += 2) {
      RowRecord_st record;
      record.oid = oid;
      ASSERT_TRUE(index.Insert(records.Insert(&record)));
    }
    for (int32_t oid = 2; oid <= 5000; oid += 2) ASSERT_TRUE(index.Remove(oid));
  }
  std::vector<int32_t> walked;
  index.ForEach([&](RowRecord_st* record) { walked.push_back(record->oid); });
  std::vector<int32_t> expected;
  for (int32_t oid = 3; oid < 10000; oid += 4) expected.push_back(oid);
  EXPECT_EQ(walked, expected);
  for (int32_t oid : expected) ASSERT_NE(index.Find(oid), nullptr);
  EXPECT_EQ(index.Find(1), nullptr);
}

TEST(SkipList, WalksInObjectIdOrderAndFindsTheLastOfEqualIds) {
  RowRecordArrayClass records;
  SkipList index;
  std::vector<int32_t> oids(3000);
  for (int32_t i = 0; i < 3000; ++i) oids[static_cast<size_t>(i)] = i + 1;
  std::shuffle(oids.begin(), oids.end(), std::mt19937(7));
  for (int32_t oid : oids) {
    RowRecord_st record;
    record.oid = oid;
    ASSERT_TRUE(index.Insert(records.Insert(&record)));
  }
  RowRecord_st second;
  second.oid = 17;
  RowRecord_st* twin = records.Insert(&second);
  ASSERT_TRUE(index.Insert(twin));
  EXPECT_EQ(index.Find(17), twin);
  EXPECT_EQ(index.Count(), 3001);

  std::vector<int32_t> walked;
  index.ForEach([&](RowRecord_st* record) { walked.push_back(record->oid); });
  EXPECT_TRUE(std::is_sorted(walked.begin(), walked.end()));
  EXPECT_EQ(walked.size(), 3001u);

  EXPECT_TRUE(index.Remove(17));
  ASSERT_NE(index.Find(17), nullptr);
  EXPECT_NE(index.Find(17), twin);
  EXPECT_TRUE(index.Remove(17));
  EXPECT_EQ(index.Find(17), nullptr);
  EXPECT_FALSE(index.Remove(17));
  EXPECT_EQ(index.Find(3001), nullptr);
  index.Clear();
  EXPECT_EQ(index.Count(), 0);
  EXPECT_EQ(index.Find(1), nullptr);
}

}  // namespace
}  // namespace geostore
