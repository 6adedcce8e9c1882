#include <recordkitlib/bit_set.h>
#include <recordkitlib/block_bitset.h>
#include <recordkitlib/rec_num_set.h>

#include <gtest/gtest.h>

#include <vector>

namespace recordkitlib {

namespace {

TEST(BitSetTest, CountsRanksAndWalksBitsAcrossWordBoundaries) {
  BitSet set(100);
  for (int32_t b : {0, 31, 32, 63, 64, 99}) set.Set(b);
  EXPECT_EQ(6, set.Count());
  struct {
    int32_t position;
    int32_t rank;
  } ranks[] = {{0, 1}, {30, 1}, {31, 2}, {32, 3}, {62, 3}, {64, 5}, {99, 6}, {500, 6}};
  for (auto r : ranks) EXPECT_EQ(r.rank, set.Count(r.position)) << r.position;
  std::vector<int32_t> forward;
  for (int32_t b = set.GetNextSet(-1); b != -1; b = set.GetNextSet(b)) forward.push_back(b);
  EXPECT_EQ((std::vector<int32_t>{0, 31, 32, 63, 64, 99}), forward);
  EXPECT_EQ(64, set.GetPrevSet(99));
  EXPECT_EQ(-1, set.GetPrevSet(0));
  EXPECT_EQ(99, set.GetPrevSet(1000));
  set.Set(150);  // grows
  EXPECT_EQ(151, set.GetSize());
  EXPECT_FALSE(set.IsSet(120));
  set.SetSize(40);  // shrinking drops bits, growing again finds them clear
  set.SetSize(200);
  EXPECT_EQ(3, set.Count());  // 0, 31 and 32 remain
  EXPECT_FALSE(set.IsSet(150));
}

TEST(BitSetTest, ExportRoundTripsAndUsesTheCompactFormWhenEveryBitIsSet) {
  BitSet full;
  full.Extend(70, true);
  const uint32_t* words;
  int32_t wordCount, size, setCount, used;
  full.Export(words, wordCount, size, setCount, used);
  EXPECT_EQ(0, wordCount);
  EXPECT_EQ(70, size);
  BitSet back(words, wordCount, size, setCount, used);
  EXPECT_EQ(70, back.GetSize());
  EXPECT_EQ(70, back.Count());

  BitSet sparse(70);
  for (int32_t b : {0, 4, 40, 69}) sparse.Set(b);
  sparse.Export(words, wordCount, size, setCount, used);
  EXPECT_EQ(32, wordCount);  // allocated in groups of 1024 bits
  EXPECT_EQ(70, size);
  EXPECT_EQ(4, setCount);
  EXPECT_EQ(3, used);
  EXPECT_EQ(0x11u, words[0]);
  EXPECT_EQ(0x100u, words[1]);
  EXPECT_EQ(0x20u, words[2]);
  BitSet copy(words, wordCount, size, setCount, used);
  for (int32_t b = 0; b < 70; ++b) EXPECT_EQ(sparse.IsSet(b), copy.IsSet(b)) << b;
}

TEST(BlockBitsetTest, SparseBitsOverWidePositions) {
  BlockBitset bits(-1);
  bool was = true;
  EXPECT_TRUE(bits.Set(5, &was));
  EXPECT_FALSE(was);
  EXPECT_TRUE(bits.Set(5, &was));
  EXPECT_TRUE(was);
  EXPECT_TRUE(bits.Set(int64_t{1} << 40));
  EXPECT_FALSE(bits.Set(-3));
  EXPECT_EQ(2, bits.Count(-1));
  EXPECT_EQ(5, bits.GetNextSet(-1));
  EXPECT_EQ(int64_t{1} << 40, bits.GetNextSet(5));
  EXPECT_EQ(-2, bits.GetNextSet(int64_t{1} << 40));
  EXPECT_TRUE(bits.Clear(5));
  EXPECT_FALSE(bits.Clear(5));
  EXPECT_FALSE(bits.IsSet(5));
  bits.ClearAll(true);
  EXPECT_EQ(0, bits.Count(-1));
  EXPECT_EQ(-2, bits.GetNextSet(-1));
}

TEST(RecNumSetTest, AddsNumbersAndRanges) {
  RecNumSet set;
  set.AddRange(3, 5);
  set.Add(10);
  set.Add(4);
  set.Add(0);  // not a record number
  EXPECT_EQ(4, set.Count());
  std::vector<int32_t> got;
  for (int32_t n = set.Next(0); n != -1; n = set.Next(n)) got.push_back(n);
  EXPECT_EQ((std::vector<int32_t>{3, 4, 5, 10}), got);
}

}  // namespace

}  // namespace recordkitlib
