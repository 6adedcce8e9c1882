#include <pagestore/vfile_ng_index.h>

#include <gtest/gtest.h>

#include <test_support/temp_registry.h>

#include "ng_files.h"

namespace pagestore {
namespace {

using ng_files::Load;
using ng_files::ReadAll;

class VFileNGIndexTest : public ::testing::Test {
 protected:
  std::string data() const { return folder_.path() + "/t.gdbtable"; }
  std::string indexPath() const { return folder_.path() + "/t.gdbtablx"; }
  std::wstring wdata() const { return ng_files::Wide(data()); }
  test_support::TempFolder folder_;
};

TEST_F(VFileNGIndexTest, IndexPathReplacesTheLastLetterOrTheOneBeforeAdf) {
  EXPECT_EQ(L"/d/a.gdbtablx", VFileNGIndex::S_IndexPath(L"/d/a.gdbtable"));
  EXPECT_EQ(L"/d/x.abx", VFileNGIndex::S_IndexPath(L"/d/x.abc"));
  EXPECT_EQ(L"/d/arx.ADF", VFileNGIndex::S_IndexPath(L"/d/arc.ADF"));
  EXPECT_EQ(L"b.adx", VFileNGIndex::S_IndexPath(L"b.adf"));  // too short for the .adf rule
}

TEST_F(VFileNGIndexTest, BlocksAreCreatedOnDemandAndInsertedInOrder) {
  const int width = 5;
  {
    VFileNGIndex index(wdata().c_str());
    ASSERT_TRUE(index.Create(VFileNG::ReadWrite, width, false));
    ASSERT_TRUE(index.SetFilePosition(2048, 0x1122334455));
    EXPECT_EQ(1, index.GetHeader().blockCount);
    std::vector<uint8_t> bytes = ReadAll(indexPath());
    // Only block 1 exists: its last entry is the 1024th of the first stored block.
    EXPECT_EQ(0x1122334455u, Load(bytes, 16 + 1023 * width, width));
    size_t map = 16 + 1024 * width;
    EXPECT_EQ(2u, Load(bytes, map + 4, 4));   // two blocks described
    EXPECT_EQ(1u, Load(bytes, map + 8, 4));   // one present
    EXPECT_EQ(2u, Load(bytes, map + 16, 4));  // bit 1 set

    ASSERT_TRUE(index.SetFilePosition(1, 40));
    EXPECT_EQ(2, index.GetHeader().blockCount);
    bytes = ReadAll(indexPath());
    EXPECT_EQ(40u, Load(bytes, 16, width));
    EXPECT_EQ(0x1122334455u, Load(bytes, 16 + 2047 * width, width));  // moved up one block
    map = 16 + 2048 * width;
    EXPECT_EQ(0u, Load(bytes, map, 4));  // every block present: no words
    EXPECT_EQ(2u, Load(bytes, map + 4, 4));
    EXPECT_EQ(map + 16, bytes.size());
  }
  VFileNGIndex index(wdata().c_str());
  ASSERT_TRUE(index.Open(VFileNG::ReadOnly, true, false));
  EXPECT_EQ(40, index.GetFilePosition(1));
  EXPECT_EQ(0x1122334455, index.GetFilePosition(2048));
  EXPECT_EQ(0, index.GetFilePosition(2));  // in a block, never written
  EXPECT_TRUE(index.IsRecordDeleted(2));
  EXPECT_EQ(1, index.GetMinRecordNumber());
  EXPECT_EQ(2049, index.GetNextRecordNumber());
}

TEST_F(VFileNGIndexTest, SparseBlocksFarApartKeepTheirPositions) {
  const int ids[] = {70 * 1024, 3, 40 * 1024 + 3, 5000, 33 * 1024 + 1};
  {
    VFileNGIndex index(wdata().c_str());
    ASSERT_TRUE(index.Create(VFileNG::ReadWrite, 6, false));
    for (int id : ids) ASSERT_TRUE(index.SetFilePosition(id, 1000 + id));
    EXPECT_EQ(5, index.GetHeader().blockCount);
  }
  VFileNGIndex index(wdata().c_str());
  ASSERT_TRUE(index.Open(VFileNG::ReadOnly, true, false));
  for (int id : ids) EXPECT_EQ(1000 + id, index.GetFilePosition(id)) << id;
  EXPECT_EQ(0, index.GetFilePosition(2 * 1024));  // a missing block reads as no record
  EXPECT_TRUE(index.IsRecordDeleted(2 * 1024));
  EXPECT_EQ(3, index.GetMinRecordNumber());
  EXPECT_EQ(-1, index.GetFilePosition(70 * 1024 + 1));  // beyond the highest number
  EXPECT_EQ(5, index.lastError);
}

TEST_F(VFileNGIndexTest, ReservedNumbersLiveInMemoryAboveTheRecords) {
  VFileNGIndex index(wdata().c_str());
  ASSERT_TRUE(index.Create(VFileNG::ReadWrite, 5, false));
  for (int n = 1; n <= 4; ++n) ASSERT_TRUE(index.SetFilePosition(n, 40 + n));
  EXPECT_EQ(5, index.InsertReservedRecordNumber());
  EXPECT_EQ(6, index.InsertReservedRecordNumber());
  EXPECT_EQ(7, index.GetNextRecordNumber());
  EXPECT_TRUE(index.IsValidRecordNumber(6));
  EXPECT_EQ(-1, index.GetFilePosition(6));
  EXPECT_TRUE(index.IsLiveRecord(6));
  EXPECT_EQ(2, index.GetReservedRecordCount());
  EXPECT_TRUE(index.RemoveReservedRecordNumber(5));
  EXPECT_FALSE(index.RemoveReservedRecordNumber(5));
  EXPECT_TRUE(index.RemoveReservedRecordNumber(6));  // the last one: all released
  EXPECT_EQ(5, index.GetNextRecordNumber());
  EXPECT_FALSE(index.IsValidRecordNumber(6));
}

TEST_F(VFileNGIndexTest, SkippingDeletedTopRecordsLowersTheStoredHighestOnlyWhenWritable) {
  {
    VFileNGIndex index(wdata().c_str());
    ASSERT_TRUE(index.Create(VFileNG::ReadWrite, 5, false));
    for (int n = 1; n <= 5; ++n) ASSERT_TRUE(index.SetFilePosition(n, 100 * n));
    ASSERT_TRUE(index.DeleteRecord(5));
    ASSERT_TRUE(index.DeleteRecord(4));
    EXPECT_TRUE(index.DeleteRecord(99));  // out of range: nothing to do
  }
  {
    VFileNGIndex index(wdata().c_str());
    ASSERT_TRUE(index.Open(VFileNG::ReadOnly, true, false));
    EXPECT_EQ(3, index.GetMaxRecordNumber(true));
    EXPECT_EQ(5, index.GetHeader().highestRecord);
  }
  VFileNGIndex index(wdata().c_str());
  ASSERT_TRUE(index.Open(VFileNG::ReadWrite, true, false));
  EXPECT_EQ(3, index.GetMaxRecordNumber(true));
  EXPECT_EQ(3, index.GetHeader().highestRecord);
  EXPECT_EQ(3u, Load(ReadAll(indexPath()), 8, 4));
}

TEST_F(VFileNGIndexTest, RefusesPositionsOutsideTheWidth) {
  VFileNGIndex index(wdata().c_str());
  ASSERT_TRUE(index.Create(VFileNG::ReadWrite, 4, false));
  EXPECT_TRUE(index.SetFilePosition(1, (int64_t{1} << 32)));
  EXPECT_FALSE(index.SetFilePosition(2, (int64_t{1} << 32) + 1));
  EXPECT_EQ(5, index.lastError);
  EXPECT_FALSE(index.SetFilePosition(0, 40));
}

TEST_F(VFileNGIndexTest, DamagedFilesFailToOpen) {
  {
    VFileNGIndex index(wdata().c_str());
    ASSERT_TRUE(index.Create(VFileNG::ReadWrite, 5, false));
    ASSERT_TRUE(index.SetFilePosition(3000, 77));
  }
  const std::vector<uint8_t> good = ReadAll(indexPath());
  const size_t map = 16 + 1024 * 5;
  struct Case {
    const char* name;
    size_t at;
    uint64_t value;
    int width;
    size_t truncateTo;  // 0: keep the length
  } cases[] = {
      {"block count beyond the file", 4, 9, 4, 0},
      {"negative block count", 4, 0xFFFFFFFF, 4, 0},
      {"width of zero", 12, 0, 4, 0},
      {"width of twelve", 12, 12, 4, 0},
      {"word count beyond the file", map, 100000, 4, 0},
      {"map bits disagree with block count", map + 16, 0x6, 4, 0},
      {"map cut short", 0, 3, 4, map + 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = good;
    if (c.truncateTo) bytes.resize(c.truncateTo);
    ng_files::Store(bytes, c.at, c.value, c.width);
    ng_files::WriteAll(indexPath(), bytes);
    VFileNGIndex index(wdata().c_str());
    EXPECT_FALSE(index.Open(VFileNG::ReadOnly, true, false));
    EXPECT_NE(0, index.lastError);
  }
}

}  // namespace
}  // namespace pagestore
