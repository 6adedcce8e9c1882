// Arrays, the hash table, strings and the small helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <cmath>
#include <cstring>
#include <filesystem>

#include <platform/testing.h>
#include <platform/windows.h>
#include <test_support/temp_registry.h>

#include <framework/base_array.h>
#include <framework/dynamic_hash.h>
#include <framework/find_in_list.h>
#include <framework/numeric_constants.h>
#include <framework/safe_array.h>
#include <framework/string816.h>
#include <framework/switch_dir.h>

namespace framework {

namespace {

struct Twelve {
  int32_t a, b, c;
};

TEST(BaseArrayTest, ReservesByTheSizingRule) {
  struct Case {
    int reserve;
    int capacity4;   // 4-byte elements
    int capacity12;  // 12-byte elements
  };
  for (Case c : {Case{0, 16, 5}, Case{15, 16, 16}, Case{16, 32, 21}, Case{84, 96, 85},
                 Case{85, 96, 90}, Case{86, 96, 170}, Case{256, 272, 341}, Case{257, 512, 341}}) {
    BaseArray<int32_t> small(c.reserve);
    EXPECT_EQ(small.Capacity(), c.capacity4) << c.reserve;
    BaseArray<Twelve> wide(c.reserve);
    EXPECT_EQ(wide.Capacity(), c.capacity12) << c.reserve;
  }
}

TEST(BaseArrayTest, InsertsAtPositionsAndGrowsWhenFull) {
  BaseArray<int32_t> array(0);
  for (int32_t i = 1; i <= 3; ++i) ASSERT_EQ(array.Insert(i), 1);
  ASSERT_EQ(array.Insert(9, 0), 1);
  ASSERT_EQ(array.Insert(8, -1), 1);
  ASSERT_EQ(array.Insert(7, 2), 1);
  std::vector<int32_t> seen(array.Data(), array.Data() + array.Count());
  EXPECT_EQ(seen, (std::vector<int32_t>{9, 1, 7, 2, 3, 8}));

  BaseArray<int32_t> full(0);
  for (int32_t i = 0; i < 16; ++i) full.Insert(i);
  EXPECT_EQ(full.Capacity(), 16);
  ASSERT_EQ(full.Insert(16), 1);
  EXPECT_EQ(full.Capacity(), 32);
  for (int32_t i = 0; i < 17; ++i) EXPECT_EQ(full[i], i);
}

TEST(BaseArrayTest, RefusesPositionsOutsideTheArray) {
  BaseArray<int32_t> array(0);
  EXPECT_EQ(array.Insert(5, 1), 0);  // beyond an empty array
  array.Insert(1);
  array.Insert(2);
  EXPECT_EQ(array.Insert(5, 3), 0);
  EXPECT_EQ(array.Remove(-1), 0);
  EXPECT_EQ(array.Count(), 2);
  EXPECT_EQ(array.Remove(7), 1);  // at or past the end: the last element
  EXPECT_EQ(array.Count(), 1);
  EXPECT_EQ(array[0], 1);
  EXPECT_EQ(array.Remove(0), 1);
  EXPECT_EQ(array.Remove(0), 0);
}

TEST(BaseArrayTest, FailedGrowthLeavesTheArrayAsItWas) {
  BaseArray<int32_t> array(0);
  for (int32_t i = 0; i < 16; ++i) array.Insert(i);
  PlatformFailHeapAllocationsAfter(0);
  int answer = array.Insert(99, 4);
  PlatformFailHeapAllocationsAfter(-1);
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(array.Count(), 16);
  EXPECT_EQ(array[4], 4);
}

TEST(BaseArrayTest, ShrinksAfterRemovingFromALargeArray) {
  BaseArray<int32_t> array(600);
  int capacity = array.Capacity();
  for (int32_t i = 0; i < 10; ++i) array.Insert(i);
  array.Remove(0);
  EXPECT_LT(array.Capacity(), capacity);
  EXPECT_EQ(array.Count(), 9);
  EXPECT_EQ(array[0], 1);
  EXPECT_EQ(array[8], 9);
}

TEST(BaseArrayTest, BufferItDoesNotOwnIsNeverGrown) {
  int32_t buffer[2];
  BaseArray<int32_t> over(buffer, 2);
  EXPECT_FALSE(over.OwnsBuffer());
  over.Insert(1);
  over.Insert(2);
  try {
    over.Insert(3);
    FAIL() << "a full buffer that is not owned grew";
  } catch (const char* text) {
    EXPECT_STREQ(text, "You do not own the buffer!");
  }
  BaseArray<int32_t> none(nullptr, 0);
  try {
    none.Insert(1);
    FAIL() << "an empty buffer took an element";
  } catch (const char* text) {
    EXPECT_STREQ(text, "Reserved is less than elements");
  }
  EXPECT_EQ(over.SetReserved(40, false), 1);  // now owned
  EXPECT_TRUE(over.OwnsBuffer());
  EXPECT_EQ(over.Count(), 0);
}

using ovixSystem::StringLongHash;

TEST(DynamicHashTest, GrowsThroughThePrimesAndFindsEveryEntry) {
  StringLongHash hash;
  struct Step {
    int entries;
    uint32_t buckets;
  };
  int added = 0;
  for (Step step : {Step{2, 3}, Step{3, 7}, Step{4, 7}, Step{5, 11}, Step{8, 23}, Step{100, 193}}) {
    for (; added < step.entries; ++added) {
      ASSERT_EQ(hash.Insert(String(std::to_wstring(added).c_str()), added * 10), S_OK);
    }
    EXPECT_EQ(hash.BucketCount(), step.buckets) << step.entries;
  }
  for (int i = 0; i < added; ++i) {
    LONG value = -1;
    ASSERT_TRUE(hash.Lookup(String(std::to_wstring(i).c_str()), &value)) << i;
    EXPECT_EQ(value, i * 10);
  }
  EXPECT_FALSE(hash.Lookup(String(L"absent"), nullptr));
  EXPECT_EQ(hash.Insert(String(L"7"), 5), S_OK);  // replaces
  LONG value = 0;
  hash.Lookup(String(L"7"), &value);
  EXPECT_EQ(value, 5);
  EXPECT_EQ(hash.Count(), 100);
}

TEST(DynamicHashTest, TableThatCannotGrowKeepsItsEntries) {
  StringLongHash hash;
  ASSERT_EQ(hash.Insert(String(L"a"), 1), S_OK);
  ASSERT_EQ(hash.Insert(String(L"b"), 2), S_OK);
  // The third entry reaches the threshold; its own allocation comes from the language's heap and
  // the bucket array from the process heap, which now fails.
  PlatformFailHeapAllocationsAfter(0);
  HRESULT hr = hash.Insert(String(L"c"), 3);
  PlatformFailHeapAllocationsAfter(-1);
  EXPECT_EQ(hr, S_OK);
  EXPECT_EQ(hash.BucketCount(), 3u);
  for (auto [key, expected] : {std::pair{L"a", 1}, std::pair{L"b", 2}, std::pair{L"c", 3}}) {
    LONG value = 0;
    EXPECT_TRUE(hash.Lookup(String(key), &value)) << key;
    EXPECT_EQ(value, expected);
  }
  ASSERT_EQ(hash.Insert(String(L"d"), 4), S_OK);  // grows on the next addition
  EXPECT_EQ(hash.BucketCount(), 7u);
  LONG value = 0;
  EXPECT_TRUE(hash.Lookup(String(L"c"), &value));
}

TEST(DynamicHashTest, SizedForItsExpectedEntriesItGrowsAtTwoThirdsLoad) {
  StringLongHash hash(127);
  EXPECT_EQ(hash.BucketCount(), 193u);
  for (int i = 0; i < 128; ++i) ASSERT_EQ(hash.Insert(String(std::to_wstring(i).c_str()), i), S_OK);
  EXPECT_EQ(hash.BucketCount(), 193u);
  ASSERT_EQ(hash.Insert(String(L"128"), 128), S_OK);
  EXPECT_EQ(hash.BucketCount(), 383u);
  for (int i = 0; i <= 128; ++i)
    EXPECT_TRUE(hash.Lookup(String(std::to_wstring(i).c_str()), nullptr));
}

TEST(DynamicHashTest, IterationVisitsBucketsInOrderAndRemovalUnlinksOneEntry) {
  StringLongHash hash;
  for (const wchar_t* key : {L"a", L"b", L"c", L"d", L"e"})
    ASSERT_EQ(hash.Insert(String(key), 1), S_OK);
  std::vector<uint32_t> buckets;
  int visited = 0;
  for (auto* entry = hash.First(); entry; entry = hash.Next(entry)) {
    buckets.push_back(entry->hash % hash.BucketCount());
    ++visited;
  }
  EXPECT_EQ(visited, 5);
  EXPECT_TRUE(std::is_sorted(buckets.begin(), buckets.end()));
  EXPECT_TRUE(hash.Remove(String(L"c")));
  EXPECT_FALSE(hash.Remove(String(L"c")));
  EXPECT_FALSE(hash.Lookup(String(L"c"), nullptr));
  EXPECT_TRUE(hash.Lookup(String(L"d"), nullptr));
  EXPECT_EQ(hash.Count(), 4);
  hash.Clear();
  EXPECT_EQ(hash.Count(), 0);
  EXPECT_EQ(hash.First(), nullptr);
}

TEST(DynamicHashTest, TextHashMultipliesBy37) {
  EXPECT_EQ(ovixSystem::HashText(L"", false), 0u);
  EXPECT_EQ(ovixSystem::HashText(L"ab", false), 97u * 37u + 98u);
  EXPECT_EQ(ovixSystem::HashText(L"ab", true), ovixSystem::HashText(L"AB", false));
}

TEST(FindInListTest, FindsTheFirstMatchWithoutRegardToCase) {
  StringArray list;
  EXPECT_EQ(FindInList(list, String(L"abc")), -1);
  list.Insert(L"x");
  list.Insert(String());
  list.Insert(L"ABC");
  list.Insert(L"abc");
  EXPECT_EQ(FindInList(list, String(L"abc")), 2);
  EXPECT_EQ(FindInList(list, String(L"y")), -1);
  EXPECT_EQ(FindInList(list, String()), -1);  // a null text never matches, not even a null element
}

TEST(NumericConstantsTest, ComparesWithNaNsAtEitherEnd) {
  const double nan = NumericConstants::TheNaN;
  struct Case {
    double a, b;
    bool nanLast;
    int answer;
  };
  for (Case c : {Case{nan, 1.0, true, 1}, Case{nan, 1.0, false, -1}, Case{1.0, nan, true, -1},
                 Case{1.0, nan, false, 1}, Case{nan, nan, true, 0}, Case{nan, nan, false, 0},
                 Case{1.0, 2.0, true, -1}, Case{2.0, 1.0, false, 1}, Case{2.0, 2.0, true, 0}}) {
    EXPECT_EQ(NumericConstants::NaN::s_CompareNaNAware(c.a, c.b, c.nanLast), c.answer)
        << c.a << " " << c.b;
  }
  uint64_t bits = 0;
  std::memcpy(&bits, &NumericConstants::TheNaN, sizeof bits);
  EXPECT_EQ(bits, 0x7FF8000000000001u);
  EXPECT_TRUE(std::isinf(NumericConstants::TheInfinity));
  EXPECT_GT(NumericConstants::TheInfinity, 0);
}

TEST(String816Test, ConvertsOnceEachWay) {
  String816 narrow("caf\xC3\xA9");
  const wchar_t* wide = narrow;
  ASSERT_NE(wide, nullptr);
  EXPECT_STREQ(wide, L"caf\u00E9");
  EXPECT_EQ(static_cast<const wchar_t*>(narrow), wide);  // the same copy every time

  String816 fromWide(L"caf\u00E9");
  const char* bytes = fromWide;
  ASSERT_NE(bytes, nullptr);
  EXPECT_STREQ(bytes, "caf\xC3\xA9");
  EXPECT_EQ(static_cast<const char*>(fromWide), bytes);

  String816 none(static_cast<const char*>(nullptr));
  EXPECT_EQ(static_cast<const wchar_t*>(none), nullptr);
}

TEST(SafeArrayTest, LocksOnlyWhatCarriesAnArray) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, 3);
  ASSERT_NE(array, nullptr);
  VARIANT byValue;
  VariantInit(&byValue);
  byValue.vt = VT_ARRAY | VT_I4;
  byValue.parray = array;
  VARIANT byReference;
  VariantInit(&byReference);
  byReference.vt = VT_ARRAY | VT_I4 | VT_BYREF;
  byReference.pparray = &array;
  {
    SafeArray a(byValue);
    SafeArray b(byReference);
    EXPECT_EQ(a.get(), array);
    EXPECT_EQ(b.get(), array);
    EXPECT_EQ(array->cLocks, 2u);
    EXPECT_EQ(SafeArrayDestroy(array), DISP_E_ARRAYISLOCKED);
  }
  EXPECT_EQ(array->cLocks, 0u);

  VARIANT notAnArray;
  VariantInit(&notAnArray);
  notAnArray.vt = VT_I4;
  notAnArray.lVal = 0x1234;  // would be taken for a pointer if it were locked
  {
    SafeArray c(notAnArray);
    EXPECT_FALSE(c.locked());
    EXPECT_EQ(c.get(), nullptr);
  }
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST(CSwitchDirTest, PutsTheDirectoryBack) {
  std::filesystem::path start = std::filesystem::current_path();
  test_support::TempFolder folder;
  {
    CSwitchDir guard;
    ASSERT_TRUE(guard.SwitchTo(folder.wpath().c_str()));
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(folder.path()));
  }
  EXPECT_EQ(std::filesystem::current_path(), start);
  {
    CSwitchDir guard;
    EXPECT_FALSE(guard.SwitchTo(L"/no/such/folder/anywhere"));
  }
  EXPECT_EQ(std::filesystem::current_path(), start);
}

}  // namespace

}  // namespace framework
