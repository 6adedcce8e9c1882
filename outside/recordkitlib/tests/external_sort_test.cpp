#include <recordkitlib/external_sort.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace recordkitlib {

namespace {

// Elements are {key, sequence}; only the key is compared, so the sequence shows stability.
struct Item {
  int32_t key;
  int32_t seq;
};

int CompareKeys(const ExternalSort::SortElement* a, const ExternalSort::SortElement* b) {
  int32_t ka, kb;
  std::memcpy(&ka, a->data, 4);
  std::memcpy(&kb, b->data, 4);
  return ka < kb ? -1 : ka > kb ? 1 : 0;
}

std::vector<Item> SortThrough(const std::vector<Item>& input, size_t budget, int maxRuns) {
  ExternalSort sort;
  EXPECT_EQ(0, sort.Init(CompareKeys, budget, maxRuns));
  for (const Item& it : input) EXPECT_EQ(0, sort.Add(sizeof it, &it));
  EXPECT_EQ(0, sort.Sort());
  std::vector<Item> out;
  size_t length;
  const void* data;
  while (sort.Next(length, data) == 0) {
    EXPECT_EQ(sizeof(Item), length);
    Item it;
    std::memcpy(&it, data, sizeof it);
    out.push_back(it);
  }
  return out;
}

TEST(ExternalSortTest, SortsStablyInMemoryThroughRunsAndThroughMultiLevelMerges) {
  std::mt19937 rng(7);
  std::vector<Item> input;
  for (int i = 0; i < 20000; ++i) input.push_back({static_cast<int32_t>(rng() % 97) - 40, i});
  std::vector<Item> expected = input;
  std::stable_sort(expected.begin(), expected.end(),
                   [](const Item& a, const Item& b) { return a.key < b.key; });

  struct Case {
    const char* name;
    size_t budget;
    int maxRuns;
  } cases[] = {
      {"all in memory", 1 << 24, 1024},
      {"spilled runs merged at once", 4096, 1024},
      {"more runs than one merge takes", 2048, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Item> got = SortThrough(input, c.budget, c.maxRuns);
    ASSERT_EQ(expected.size(), got.size());
    for (size_t i = 0; i < got.size(); ++i) {
      ASSERT_EQ(expected[i].key, got[i].key) << i;
      ASSERT_EQ(expected[i].seq, got[i].seq) << i;
    }
  }
}

TEST(ExternalSortTest, KeepsVariableLengthElementsIntact) {
  ExternalSort sort;
  ASSERT_EQ(0, sort.Init(
                   [](const ExternalSort::SortElement* a, const ExternalSort::SortElement* b) {
                     return std::string(static_cast<const char*>(a->data), a->length)
                         .compare(std::string(static_cast<const char*>(b->data), b->length));
                   },
                   64, 4));
  std::vector<std::string> words = {"pear", "", "apple", std::string(300, 'z'), "fig", "apple2"};
  for (const auto& w : words) ASSERT_EQ(0, sort.Add(w.size(), w.data()));
  ASSERT_EQ(0, sort.Sort());
  std::sort(words.begin(), words.end());
  size_t length;
  const void* data;
  for (const auto& w : words) {
    ASSERT_EQ(0, sort.Next(length, data));
    EXPECT_EQ(w, std::string(static_cast<const char*>(data), length));
  }
  EXPECT_NE(0, sort.Next(length, data));
}

TEST(ExternalSortTest, RefusesMisuse) {
  ExternalSort sort;
  int32_t v = 1;
  size_t length;
  const void* data;
  EXPECT_LT(sort.Add(4, &v), 0);  // not initialised
  EXPECT_LT(sort.Sort(), 0);
  EXPECT_LT(sort.Init(nullptr, 100, 10), 0);
  ASSERT_EQ(0, sort.Init(CompareKeys, 100, 10));
  EXPECT_NE(0, sort.Next(length, data));  // not sorted yet
  ASSERT_EQ(0, sort.Sort());
  EXPECT_LT(sort.Add(4, &v), 0);          // input has ended
  EXPECT_NE(0, sort.Next(length, data));  // empty input: ends at once
}

}  // namespace

}  // namespace recordkitlib
