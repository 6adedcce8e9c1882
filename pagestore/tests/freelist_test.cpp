#include <pagestore/free_list.h>

#include <gtest/gtest.h>

#include <test_support/temp_registry.h>

#include "ng_files.h"

namespace pagestore {
namespace {

using ng_files::Load;
using ng_files::ReadAll;

class FreeListTest : public ::testing::Test {
 protected:
  std::wstring data() const { return ng_files::Wide(folder_.path() + "/t.gdbtable"); }
  std::string listPath() const { return folder_.path() + "/t.freelist"; }
  test_support::TempFolder folder_;
};

TEST_F(FreeListTest, CategoriesFollowTheFibonacciBounds) {
  FreeList list(data().c_str(), 5);
  EXPECT_EQ(8, FreeList::c_categorySizes[0]);
  EXPECT_EQ(104, FreeList::c_categorySizes[5]);
  EXPECT_EQ(2143314368, FreeList::c_categorySizes[40]);
  EXPECT_EQ(2147483647, FreeList::c_categorySizes[41]);
  struct {
    int32_t size, category;
  } cases[] = {{8, 0},   {15, 0},          {16, 1},          {60, 3},         {64, 4},
               {100, 4}, {2143314367, 39}, {2143314368, 40}, {2147483647, 41}};
  for (auto c : cases) EXPECT_EQ(c.category, list.FindCategory(c.size)) << c.size;
}

TEST_F(FreeListTest, FirstBlockCreatesThePageAndTheDirectory) {
  FreeList list(data().c_str(), 5);
  int64_t position = -1;
  EXPECT_EQ(S_OK, list.GetBlock(60, position));  // nothing open yet: no block
  EXPECT_EQ(0, position);
  EXPECT_EQ(S_OK, list.AddBlock(7, 1000));  // too small to keep
  EXPECT_FALSE(list.IsOpen());
  ASSERT_EQ(S_OK, list.AddBlock(8, 2000));
  EXPECT_EQ(1, list.BlockCount(0));
  ASSERT_EQ(S_OK, list.Close());
  std::vector<uint8_t> bytes = ReadAll(listPath());
  ASSERT_EQ(4096u + FreeList::kDirectorySize, bytes.size());
  EXPECT_EQ(1u, Load(bytes, 0, 4));           // one entry on page 0
  EXPECT_EQ(0xFFFFFFFFu, Load(bytes, 4, 4));  // no next page
  EXPECT_EQ(8u, Load(bytes, 8, 4));
  EXPECT_EQ(2000u, Load(bytes, 12, 5));
  EXPECT_EQ(1u, Load(bytes, 4096, 4));      // directory version
  EXPECT_EQ(0u, Load(bytes, 4096 + 8, 4));  // category 0 starts at page 0
  EXPECT_EQ(1u, Load(bytes, 4096 + 12, 4));
}

TEST_F(FreeListTest, BestFitSplitsALargerBlockOfAHigherCategory) {
  FreeList list(data().c_str(), 5);
  ASSERT_EQ(S_OK, list.AddBlock(100, 5000));
  EXPECT_EQ(1, list.BlockCount(4));
  int64_t position = 0;
  ASSERT_EQ(S_OK, list.GetBlock(60, position));
  EXPECT_EQ(5000, position);
  EXPECT_EQ(0, list.BlockCount(4));
  EXPECT_EQ(1, list.BlockCount(3));  // the 40-byte rest
  ASSERT_EQ(S_OK, list.GetBlock(40, position));
  EXPECT_EQ(5060, position);
  ASSERT_EQ(S_OK, list.GetBlock(8, position));
  EXPECT_EQ(0, position);
}

TEST_F(FreeListTest, PicksTheSmallestFittingBlockAndSurvivesReopening) {
  {
    FreeList list(data().c_str(), 5);
    for (int32_t size : {300, 280, 290, 275}) ASSERT_EQ(S_OK, list.AddBlock(size, size * 10));
    ASSERT_EQ(S_OK, list.Close());
  }
  FreeList list(data().c_str(), 5);
  ASSERT_EQ(S_OK, list.Open(FreeList::OpenExisting));
  int64_t position = 0;
  ASSERT_EQ(S_OK, list.GetBlock(285, position));
  EXPECT_EQ(2900, position);
  ASSERT_EQ(S_OK, list.GetBlock(280, position));
  EXPECT_EQ(2800, position);
}

TEST_F(FreeListTest, FullPagesChainAndEmptiedPagesAreReused) {
  FreeList list(data().c_str(), 5);
  const int32_t perPage = 4088 / 9;  // 454 entries for width 5
  for (int32_t i = 0; i <= perPage; ++i) ASSERT_EQ(S_OK, list.AddBlock(8, 100 + i * 8));
  EXPECT_EQ(1, list.FirstPage(0));  // a new first page in front of the full one
  EXPECT_EQ(perPage + 1, list.BlockCount(0));
  int64_t position = 0;
  ASSERT_EQ(S_OK, list.GetBlock(8, position));  // empties page 1, which is released
  EXPECT_NE(0, position);
  EXPECT_EQ(0, list.FirstPage(0));
  ASSERT_EQ(S_OK, list.AddBlock(16, 9000));  // a new category reuses the released page
  EXPECT_EQ(1, list.FirstPage(1));
  ASSERT_EQ(S_OK, list.Close());
  EXPECT_EQ(2u * 4096 + FreeList::kDirectorySize, ReadAll(listPath()).size());
}

TEST_F(FreeListTest, DamagedListsAreRefused) {
  {
    FreeList list(data().c_str(), 5);
    ASSERT_EQ(S_OK, list.AddBlock(100, 5000));
    ASSERT_EQ(S_OK, list.Close());
  }
  const std::vector<uint8_t> good = ReadAll(listPath());
  {
    // A directory of a later version is refused and the file kept.
    ng_files::Patch(listPath(), 4096, 2, 4);
    FreeList list(data().c_str(), 5);
    EXPECT_EQ(E_FAIL, list.Open(FreeList::OpenExisting));
  }
  struct Case {
    const char* name;
    size_t at;
    uint64_t value;
  } pages[] = {
      {"entry count beyond a page", 0, 5000},
      {"next page beyond the file", 4, 7},
      {"next page is itself", 4, 0},
  };
  for (const Case& c : pages) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = good;
    ng_files::Store(bytes, c.at, c.value, 4);
    ng_files::WriteAll(listPath(), bytes);
    FreeList list(data().c_str(), 5);
    ASSERT_EQ(S_OK, list.Open(FreeList::OpenExisting));
    int64_t position = 0;
    EXPECT_TRUE(FAILED(list.GetBlock(100, position)));
    EXPECT_EQ(0, position);
  }
  {
    // A directory naming a page that does not exist drops the list: its file is removed.
    std::vector<uint8_t> bytes = good;
    ng_files::Store(bytes, 4096 + 8 + 4 * 8, 9, 4);
    ng_files::WriteAll(listPath(), bytes);
    FreeList list(data().c_str(), 5);
    EXPECT_EQ(E_FAIL, list.Open(FreeList::OpenExisting));
    EXPECT_TRUE(ReadAll(listPath()).empty());
  }
}

}  // namespace
}  // namespace pagestore
