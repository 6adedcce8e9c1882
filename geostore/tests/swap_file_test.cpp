// The swap file: slots with slack, records rewritten in place or moved, deletion marks, walks,
// compaction and purging, and the two temporary files it leaves nowhere.
#include <geostore/inmemory/swap_file.h>
#include <gtest/gtest.h>
#include <test_support/build_paths.h>

#include <filesystem>
#include <vector>

namespace geostore {
namespace {

std::vector<uint8_t> Bytes(size_t count, uint8_t seed) {
  std::vector<uint8_t> bytes(count);
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7);
  return bytes;
}

std::vector<uint8_t> Read(SwapFile& swap, int32_t number) {
  std::vector<uint8_t> bytes(static_cast<size_t>(swap.GetRecordLength(number)));
  if (bytes.empty() || !swap.ReadRecord(number, bytes.data(), static_cast<int32_t>(bytes.size()))) {
    return {};
  }
  return bytes;
}

class SwapFileTest : public ::testing::Test {
 protected:
  SwapFile swap_{SwapFile::TemporaryName(L"NAX").c_str()};
  std::filesystem::path data_{test_support::Narrow(swap_.GetName())};
};

TEST_F(SwapFileTest, TheGrowthFactorLiesBetweenOneAndTen) {
  for (auto [asked, kept] : {std::pair{0.0, 1.0}, {11.0, 1.0}, {10.0, 10.0}, {1.25, 1.25}}) {
    ASSERT_TRUE(swap_.Create(asked));
    EXPECT_EQ(swap_.GetGrowthFactor(), kept) << asked;
  }
}

TEST_F(SwapFileTest, ARecordIsRewrittenInPlaceWhileItFitsItsSlackAndMovesWhenItGrows) {
  ASSERT_TRUE(swap_.Create(1.25));
  EXPECT_EQ(swap_.InsertRecord(Bytes(10, 1).data(), 0), 0);
  const auto first = Bytes(100, 1);
  ASSERT_EQ(swap_.InsertRecord(first.data(), 100), 1);
  // 125 bytes of room padded to 126, and the capacity word.
  EXPECT_EQ(swap_.GetDataLength(), 130);
  const auto fits = Bytes(126, 2);
  ASSERT_TRUE(swap_.WriteRecord(1, fits.data(), 126));
  EXPECT_EQ(swap_.GetDataLength(), 130);
  EXPECT_FALSE(swap_.HasDeadSpace());
  EXPECT_EQ(Read(swap_, 1), fits);
  const auto grown = Bytes(127, 3);
  ASSERT_TRUE(swap_.WriteRecord(1, grown.data(), 127));
  EXPECT_EQ(swap_.GetDataLength(), 130 + 134);
  EXPECT_TRUE(swap_.HasDeadSpace());
  EXPECT_EQ(Read(swap_, 1), grown);
  EXPECT_FALSE(swap_.WriteRecord(2, grown.data(), 127));
}

TEST_F(SwapFileTest, ADeletedRecordIsSkippedUntilItIsUndeleted) {
  ASSERT_TRUE(swap_.Create(1.0));
  for (uint8_t i = 1; i <= 5; ++i) ASSERT_EQ(swap_.InsertRecord(Bytes(i * 3, i).data(), i * 3), i);
  ASSERT_TRUE(swap_.DeleteRecord(3));
  EXPECT_TRUE(swap_.IsRecordDeleted(3));
  EXPECT_EQ(swap_.GetRecordLength(3), 9);
  uint8_t buffer[64];
  EXPECT_FALSE(swap_.ReadRecord(3, buffer, sizeof buffer));
  SwapFile::SwapRecordEnum walk;
  ASSERT_TRUE(swap_.RecordEnum(&walk));
  std::vector<int32_t> seen;
  int32_t number = 0;
  int32_t length = 0;
  while (swap_.NextRecord(&walk, &number, buffer, sizeof buffer, &length)) seen.push_back(number);
  EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 4, 5}));
  EXPECT_EQ(number, -1);
  ASSERT_TRUE(swap_.UnDeleteRecord(3));
  EXPECT_FALSE(swap_.IsRecordDeleted(3));
  EXPECT_EQ(Read(swap_, 3), Bytes(9, 3));
}

TEST_F(SwapFileTest, AWalkReportsARecordLongerThanItsBufferAndDeliversItAgain) {
  ASSERT_TRUE(swap_.Create(1.0));
  const auto record = Bytes(40, 9);
  ASSERT_EQ(swap_.InsertRecord(record.data(), 40), 1);
  SwapFile::SwapRecordEnum walk;
  ASSERT_TRUE(swap_.RecordEnum(&walk));
  std::vector<uint8_t> buffer(10);
  int32_t number = 0;
  int32_t length = 0;
  EXPECT_FALSE(swap_.NextRecord(&walk, &number, buffer.data(), 10, &length));
  EXPECT_EQ(number, 1);
  EXPECT_EQ(length, 40);
  buffer.resize(40);
  ASSERT_TRUE(swap_.NextRecord(&walk, &number, buffer.data(), 40, &length));
  EXPECT_EQ(buffer, record);
}

TEST_F(SwapFileTest, CompactionKeepsTheLiveRecordsInOrderAndNumbersThemAnew) {
  ASSERT_TRUE(swap_.Create(2.0));
  for (uint8_t i = 1; i <= 5; ++i) ASSERT_EQ(swap_.InsertRecord(Bytes(20, i).data(), 20), i);
  ASSERT_TRUE(swap_.DeleteRecord(2));
  ASSERT_TRUE(swap_.DeleteRecord(4));
  ASSERT_TRUE(swap_.CommitChanges(true));
  EXPECT_EQ(swap_.GetRecordCount(), 3);
  EXPECT_FALSE(swap_.HasDeadSpace());
  EXPECT_EQ(swap_.GetDataLength(), 3 * 24);
  EXPECT_EQ(Read(swap_, 1), Bytes(20, 1));
  EXPECT_EQ(Read(swap_, 2), Bytes(20, 3));
  EXPECT_EQ(Read(swap_, 3), Bytes(20, 5));
}

TEST_F(SwapFileTest, ACompactionThatFailsPartWayKeepsEveryRecordNumber) {
  ASSERT_TRUE(swap_.Create(1.0));
  for (uint8_t i = 1; i <= 5; ++i) ASSERT_EQ(swap_.InsertRecord(Bytes(20, i).data(), 20), i);
  ASSERT_TRUE(swap_.DeleteRecord(2));
  // The data file loses its last records behind the swap file's back: their bytes cannot be read.
  std::filesystem::resize_file(data_, 3 * 24);
  EXPECT_FALSE(swap_.CompactFile());
  EXPECT_EQ(swap_.GetRecordCount(), 5);
  EXPECT_TRUE(swap_.HasDeadSpace());
  EXPECT_TRUE(swap_.IsRecordDeleted(2));
  EXPECT_EQ(Read(swap_, 1), Bytes(20, 1));
  EXPECT_EQ(Read(swap_, 3), Bytes(20, 3));
  EXPECT_EQ(swap_.GetNextRecordNumber(), 6);
}

TEST_F(SwapFileTest, PurgingEmptiesBothFilesAndDestructionDeletesThem) {
  const std::filesystem::path index = test_support::Narrow(SwapFile::IndexName(swap_.GetName()));
  {
    SwapFile swap(swap_.GetName().c_str());
    ASSERT_TRUE(swap.Create(1.0));
    ASSERT_EQ(swap.InsertRecord(Bytes(8, 1).data(), 8), 1);
    EXPECT_TRUE(std::filesystem::exists(data_));
    EXPECT_TRUE(std::filesystem::exists(index));
    ASSERT_TRUE(swap.PurgeFile());
    EXPECT_EQ(swap.GetNextRecordNumber(), 1);
    EXPECT_EQ(std::filesystem::file_size(data_), 0u);
    EXPECT_EQ(std::filesystem::file_size(index), 0u);
  }
  EXPECT_FALSE(std::filesystem::exists(data_));
  EXPECT_FALSE(std::filesystem::exists(index));
}

}  // namespace
}  // namespace geostore
