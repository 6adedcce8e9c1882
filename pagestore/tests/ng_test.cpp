#include <pagestore/vfile_ng.h>
#include <pagestore/vfile_ng_index.h>

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include <test_support/temp_registry.h>

#include "ng_files.h"

namespace pagestore {
namespace {

using ng_files::Load;
using ng_files::ReadAll;

std::string Bytes(char fill, int n) { return std::string(static_cast<size_t>(n), fill); }
unsigned char* U(std::string& s) { return reinterpret_cast<unsigned char*>(s.data()); }

class VFileNGTest : public ::testing::Test {
 protected:
  std::string path() const { return folder_.path() + "/a.gdbtable"; }
  std::wstring wpath() const { return ng_files::Wide(path()); }
  void Create(VFileNG& f, int width = 5) {
    ASSERT_TRUE(f.Create(VFileNG::ReadWrite, false, width, false));
  }
  int Insert(VFileNG& f, std::string data) {
    int n = -1;
    EXPECT_TRUE(f.InsertRecord(U(data), static_cast<int>(data.size()), &n)) << f.lastError;
    return n;
  }
  std::string Read(VFileNG& f, int n) {
    std::string buffer(4096, '\0');
    int length = -1;
    if (!f.ReadRecord(n, U(buffer), 4096, &length))
      return "<fail " + std::to_string(f.lastError) + ">";
    return buffer.substr(0, static_cast<size_t>(length));
  }
  test_support::TempFolder folder_;
};

TEST_F(VFileNGTest, NewFileIsEmpty) {
  VFileNG f(wpath().c_str());
  Create(f);
  EXPECT_EQ(1, f.GetNextRecordNumber());
  EXPECT_EQ(-1, f.GetMinRecordNumber());
  EXPECT_EQ(0, f.GetRecordCount());
  EXPECT_EQ(40, f.Header().endOfData);
  EXPECT_EQ(0, f.GetUserHeaderLength());
  std::vector<uint8_t> bytes = ReadAll(path());
  ASSERT_EQ(40u, bytes.size());
  EXPECT_EQ(3u, Load(bytes, 0, 4));
  EXPECT_EQ(5u, Load(bytes, 12, 4));
  EXPECT_EQ(40u, Load(bytes, 24, 8));
}

TEST_F(VFileNGTest, NumbersOfDeletedRecordsAreNeverHandedOutAgain) {
  {
    VFileNG f(wpath().c_str());
    Create(f);
    EXPECT_EQ(1, Insert(f, "one"));
    EXPECT_EQ(2, Insert(f, "two"));
    EXPECT_EQ(3, Insert(f, "three"));
    ASSERT_TRUE(f.DeleteRecord(2));
    EXPECT_TRUE(f.DeleteRecord(2));  // already gone: succeeds without change
    EXPECT_EQ(2, f.GetRecordCount());
    EXPECT_EQ(4, Insert(f, "four"));
    f.Close(false);
  }
  VFileNG f(wpath().c_str());
  ASSERT_TRUE(f.Open(VFileNG::ReadOnly, true, true));  // reads through the mapping
  EXPECT_TRUE(f.IsMemoryMapped());
  EXPECT_EQ("one", Read(f, 1));
  EXPECT_EQ("<fail 5>", Read(f, 2));
  EXPECT_TRUE(f.IsRecordDeleted(2));
  EXPECT_EQ("three", Read(f, 3));
  EXPECT_EQ("four", Read(f, 4));
  EXPECT_EQ(3, f.GetRecordCount());
  EXPECT_EQ("<fail 5>", Read(f, 5));  // beyond the highest number
  std::string data = "x";
  EXPECT_FALSE(f.InsertRecord(U(data), 1, nullptr));  // read-only
  EXPECT_EQ(2, f.lastError);
}

TEST_F(VFileNGTest, ReadingWithoutRoomReportsTheLength) {
  VFileNG f(wpath().c_str());
  Create(f);
  Insert(f, "hello");
  int length = -1;
  EXPECT_FALSE(f.ReadRecord(1, nullptr, 0, &length));
  EXPECT_EQ(1, f.lastError);
  EXPECT_EQ(5, length);
  unsigned char small[4];
  EXPECT_FALSE(f.ReadRecord(1, small, 4, &length));
  EXPECT_EQ(5, length);
  EXPECT_EQ(5, f.GetRecordLength(1));
  EXPECT_EQ(0, f.GetRecordLength(9));
}

TEST_F(VFileNGTest, ExplicitNumbersAndReservations) {
  VFileNG f(wpath().c_str());
  Create(f);
  Insert(f, "a");
  std::string data = "b";
  EXPECT_FALSE(f.InsertRecordWithId(1, U(data), 1));
  EXPECT_EQ(1, f.lastError);
  EXPECT_FALSE(f.InsertRecordWithId(0, U(data), 1));
  EXPECT_EQ(5, f.lastError);
  int reserved = f.AllocateReservedRecordNumber();
  EXPECT_EQ(2, reserved);
  EXPECT_EQ(2, f.GetRecordCount());   // records plus reservations
  EXPECT_EQ("<fail 1>", Read(f, 2));  // reserved, no record yet
  EXPECT_EQ(3, Insert(f, "c"));
  ASSERT_TRUE(f.InsertRecordWithId(2, U(data), 1));
  EXPECT_FALSE(f.IsReservedRecordNumber(2));
  EXPECT_EQ("b", Read(f, 2));
  ASSERT_TRUE(f.InsertRecordWithId(5000, U(data), 1));  // a sparse number
  EXPECT_EQ(5001, f.GetNextRecordNumber());
  EXPECT_EQ(4, f.GetRecordCount());
}

TEST_F(VFileNGTest, UpdatesStayInPlaceOnlyWhenTheRestCanBeMarkedFree) {
  struct Case {
    const char* name;
    int newLength;
    bool lastBlock;
    bool moves;
  } cases[] = {
      {"same length", 20, false, false},
      {"shorter by 3", 17, false, true},
      {"shorter by 4", 16, false, false},
      {"much shorter", 2, false, false},
      {"longer", 30, false, true},
      {"longer as the last block", 30, true, false},
      {"shorter by 1 as the last block", 19, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VFileNG f(wpath().c_str());
    Create(f);
    Insert(f, Bytes('a', 20));
    if (!c.lastBlock) Insert(f, "after");
    int64_t end = f.Header().endOfData;
    std::string data = Bytes('u', c.newLength);
    ASSERT_TRUE(f.UpdateRecord(1, U(data), c.newLength)) << f.lastError;
    bool moved = f.Header().endOfData > end && !c.lastBlock;
    EXPECT_EQ(c.moves, moved);
    EXPECT_EQ(data, Read(f, 1));
    if (!c.lastBlock) {
      EXPECT_EQ("after", Read(f, 2));
    }
    f.Close(false);
  }
}

TEST_F(VFileNGTest, FreedBlocksAreReusedAndCompactionReclaimsThem) {
  VFileNG f(wpath().c_str());
  Create(f);
  for (int i = 0; i < 5; ++i) Insert(f, Bytes(static_cast<char>('a' + i), 100));
  ASSERT_TRUE(f.DeleteRecord(2));
  EXPECT_EQ(104, f.Header().freeBytes);
  int64_t end = f.Header().endOfData;
  EXPECT_EQ(6, Insert(f, Bytes('z', 60)));  // fits in the freed block
  EXPECT_EQ(end, f.Header().endOfData);
  EXPECT_EQ(Bytes('z', 60), Read(f, 6));
  EXPECT_EQ(Bytes('c', 100), Read(f, 3));
  ASSERT_TRUE(f.DeleteRecord(4));
  std::string user = "user header";
  ASSERT_TRUE(f.WriteUserHeader(U(user), static_cast<int>(user.size())));

  ASSERT_TRUE(f.CompactFile(true));
  EXPECT_EQ(0, f.lastError);
  EXPECT_EQ(0, f.Header().freeBytes);
  EXPECT_EQ(4, f.GetRecordCount());
  const char expected[] = {'a', 'c', 'e'};
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(Bytes(expected[n - 1], 100), Read(f, n));
  EXPECT_EQ(Bytes('z', 60), Read(f, 4));
  EXPECT_EQ(5, f.GetNextRecordNumber());
  std::string back(64, '\0');
  ASSERT_EQ(11, f.GetUserHeaderLength());
  ASSERT_TRUE(f.ReadUserHeader(U(back), 64));
  EXPECT_EQ(user, back.substr(0, 11));
  EXPECT_TRUE(ReadAll(folder_.path() + "/a.freelist").empty());
  EXPECT_TRUE(ReadAll(folder_.path() + "/a_compress.gdbtable").empty());
  EXPECT_TRUE(ReadAll(folder_.path() + "/atmp.gdbtable").empty());

  std::vector<uint8_t> before = ReadAll(path());
  ASSERT_TRUE(f.CompactFile(false));  // nothing free: left as it is
  EXPECT_EQ(before, ReadAll(path()));
}

TEST_F(VFileNGTest, CompactionWithoutRenumberingKeepsSparseNumbers) {
  VFileNG f(wpath().c_str());
  Create(f);
  std::string data = "seven";
  ASSERT_TRUE(f.InsertRecordWithId(7, U(data), 5));
  Insert(f, "eight");
  ASSERT_TRUE(f.DeleteRecord(8));
  ASSERT_TRUE(f.CompactFile(false));
  EXPECT_EQ("seven", Read(f, 7));
  EXPECT_TRUE(f.IsRecordDeleted(8));
  EXPECT_EQ(1, f.GetRecordCount());
}

TEST_F(VFileNGTest, UserHeaderGrowsMovesAndShrinksInPlace) {
  VFileNG f(wpath().c_str());
  Create(f);
  std::string h1 = Bytes('h', 30);
  ASSERT_TRUE(f.WriteUserHeader(U(h1), 30));
  int64_t first = f.Header().userHeaderPosition;
  EXPECT_EQ(40, first);
  std::string h2 = Bytes('i', 50);
  ASSERT_TRUE(f.WriteUserHeader(U(h2), 50));  // last block: grows in place
  EXPECT_EQ(first, f.Header().userHeaderPosition);
  Insert(f, "record");
  std::string h3 = Bytes('j', 80);
  ASSERT_TRUE(f.WriteUserHeader(U(h3), 80));  // blocks follow: moves
  EXPECT_NE(first, f.Header().userHeaderPosition);
  int64_t moved = f.Header().userHeaderPosition;
  std::string h4 = Bytes('k', 78);
  ASSERT_TRUE(f.WriteUserHeader(U(h4), 78));  // shorter by less than a record header: padded
  EXPECT_EQ(moved, f.Header().userHeaderPosition);
  EXPECT_EQ(80, f.GetUserHeaderLength());
  std::string h5 = Bytes('l', 10);
  ASSERT_TRUE(f.WriteUserHeader(U(h5), 10));
  EXPECT_EQ(moved, f.Header().userHeaderPosition);
  EXPECT_EQ(10, f.GetUserHeaderLength());
  std::string back(10, '\0');
  EXPECT_FALSE(f.ReadUserHeader(U(back), 9));
  EXPECT_EQ(1, f.lastError);
  ASSERT_TRUE(f.ReadUserHeader(U(back), 10));
  EXPECT_EQ(h5, back);
  EXPECT_EQ("record", Read(f, 1));
}

TEST_F(VFileNGTest, FourByteWidthStopsBlocksAtFourGibibytes) {
  {
    VFileNG f(wpath().c_str());
    Create(f, 4);
  }
  ng_files::Patch(path(), 24, (int64_t{1} << 32) - 8, 8);  // end of data just below the limit
  VFileNG f(wpath().c_str());
  ASSERT_TRUE(f.Open(VFileNG::ReadWrite, true, false));
  std::string data = "1234";
  EXPECT_FALSE(f.InsertRecord(U(data), 4, nullptr));
  EXPECT_EQ(5, f.lastError);
  EXPECT_EQ(1, f.GetNextRecordNumber());
}

TEST_F(VFileNGTest, RenameCopyAndDeleteMoveAllFiles) {
  VFileNG f(wpath().c_str());
  Create(f);
  Insert(f, "kept");
  ASSERT_TRUE(f.DeleteRecord(1));
  Insert(f, "kept");
  std::wstring renamed = ng_files::Wide(folder_.path() + "/b.gdbtable");
  ASSERT_TRUE(f.RenameFile(renamed.c_str()));
  EXPECT_TRUE(ReadAll(path()).empty());
  EXPECT_FALSE(ReadAll(folder_.path() + "/b.gdbtablx").empty());
  EXPECT_FALSE(ReadAll(folder_.path() + "/b.freelist").empty());
  EXPECT_EQ("kept", Read(f, 2));
  std::wstring copy = ng_files::Wide(folder_.path() + "/c.gdbtable");
  ASSERT_TRUE(f.CopyFileW(copy.c_str()));
  ASSERT_TRUE(f.DeleteFileW());
  EXPECT_TRUE(ReadAll(folder_.path() + "/b.gdbtablx").empty());
  VFileNG c(copy.c_str());
  ASSERT_TRUE(c.Open(VFileNG::ReadOnly, true, false));
  EXPECT_EQ("kept", Read(c, 2));
}

TEST_F(VFileNGTest, VersionTwoFilesOpenedForWritingTakeOverTheirFlatFreeList) {
  int64_t freed;
  {
    VFileNG f(wpath().c_str());
    Create(f);
    Insert(f, Bytes('a', 100));
    Insert(f, Bytes('b', 100));
    freed = 40;  // record 1's block: 4 + 100 bytes
    f.Close(false);
  }
  // Make it a version 2 file whose first block is free and listed in a flat free list.
  ng_files::Patch(path(), 0, 2, 4);
  ng_files::Patch(path(), 40, static_cast<uint32_t>(-100), 4);
  std::vector<uint8_t> flat(16, 0);
  ng_files::Store(flat, 0, 104, 4);
  ng_files::Store(flat, 8, static_cast<uint64_t>(freed), 8);
  ng_files::WriteAll(folder_.path() + "/a.freelist", flat);
  VFileNG f(wpath().c_str());
  ASSERT_TRUE(f.Open(VFileNG::ReadWrite, true, false));
  EXPECT_EQ(3, f.Header().version);
  EXPECT_TRUE(ReadAll(folder_.path() + "/a.oldfreelist").empty());
  EXPECT_EQ(3u, Load(ReadAll(path()), 0, 4));
  std::string data = Bytes('c', 90);
  int n = 0;
  int64_t end = f.Header().endOfData;
  ASSERT_TRUE(f.InsertRecordWithId(3, U(data), 90));
  EXPECT_EQ(end, f.Header().endOfData);  // the listed block was reused
  EXPECT_EQ(data, Read(f, 3));
  EXPECT_EQ(Bytes('b', 100), Read(f, 2));
  (void)n;
}

// The largest record id leaves no next one: an insert fails and neither file changes, whether a
// record holds that id or the index's header claims it.
TEST_F(VFileNGTest, NoIdFollowsTheLargestOne) {
  constexpr int kLargest = std::numeric_limits<int32_t>::max();
  const std::wstring indexPath = VFileNGIndex::S_IndexPath(wpath());
  const std::string index(indexPath.begin(), indexPath.end());  // the test folder's path is ASCII
  for (bool headerOnly : {false, true}) {
    SCOPED_TRACE(headerOnly ? "the index header claims it" : "a record holds it");
    {
      VFileNG f(wpath().c_str());
      Create(f);
      std::string data = "z";
      if (headerOnly) {
        Insert(f, data);
      } else {
        ASSERT_TRUE(f.InsertRecordWithId(kLargest, U(data), 1)) << f.lastError;
      }
      f.Close(false);
    }
    if (headerOnly) ng_files::Patch(index, 8, static_cast<uint64_t>(kLargest), 4);
    const std::vector<uint8_t> data = ReadAll(path()), ids = ReadAll(index);
    {
      VFileNG f(wpath().c_str());
      ASSERT_TRUE(f.Open(VFileNG::ReadWrite, false, false)) << f.lastError;
      EXPECT_EQ(-1, f.GetNextRecordNumber());
      std::string more = "next";
      int number = 0;
      EXPECT_FALSE(f.InsertRecord(U(more), 4, &number));
      EXPECT_EQ(5, f.lastError);
      EXPECT_EQ(-1, number);
      EXPECT_EQ(-1, f.AllocateReservedRecordNumber());
      EXPECT_EQ(1, f.GetRecordCount());
      f.Close(false);
    }
    EXPECT_EQ(data, ReadAll(path()));
    EXPECT_EQ(ids, ReadAll(index));
  }
}

TEST_F(VFileNGTest, DamagedFilesAreReportedNotTrusted) {
  {
    VFileNG f(wpath().c_str());
    Create(f);
    Insert(f, Bytes('r', 10));
    Insert(f, Bytes('s', 10));
  }
  const std::vector<uint8_t> good = ReadAll(path());
  // Record 2's header lies at 40 + 4 + 10 = 54.
  struct Case {
    const char* name;
    size_t at;
    uint64_t value;
    bool opens;
    int32_t error;  // of the open, or of reading record 2
  } cases[] = {
      {"version from the future", 0, 4, false, 1},
      {"width beyond eight bytes", 12, 9, false, 6},
      {"largest length below the records", 8, 5, true, 6},
      {"record length beyond the largest", 54, 11, true, 6},
      {"record marked free", 54, 0xFFFFFFF6, true, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = good;
    ng_files::Store(bytes, c.at, c.value, 4);
    ng_files::WriteAll(path(), bytes);
    VFileNG f(wpath().c_str());
    bool opened = f.Open(VFileNG::ReadOnly, true, false);
    EXPECT_EQ(c.opens, opened);
    if (opened) {
      int length = 0;
      unsigned char buffer[64];
      EXPECT_FALSE(f.ReadRecord(2, buffer, 64, &length));
    }
    EXPECT_EQ(c.error, f.lastError);
  }
  {
    // Positions at the top of the 64-bit range are refused, not added to.
    std::vector<uint8_t> bytes = good;
    ng_files::Store(bytes, 24, 0x7FFFFFFFFFFFFFFFull, 8);  // end of data
    ng_files::Store(bytes, 32, 0x7FFFFFFFFFFFFFF0ull, 8);  // user header
    ng_files::WriteAll(path(), bytes);
    VFileNG f(wpath().c_str());
    ASSERT_TRUE(f.Open(VFileNG::ReadWrite, true, false));
    EXPECT_EQ(0, f.GetUserHeaderLength());
    std::string data = "new";
    EXPECT_FALSE(f.InsertRecord(U(data), 3, nullptr));
    EXPECT_EQ(5, f.lastError);
    EXPECT_EQ(Bytes('s', 10), Read(f, 2));
  }
  {
    // An end of data inside the file's bytes never lets a new block overwrite them.
    std::vector<uint8_t> bytes = good;
    ng_files::Store(bytes, 24, 40, 8);
    ng_files::WriteAll(path(), bytes);
    VFileNG f(wpath().c_str());
    ASSERT_TRUE(f.Open(VFileNG::ReadWrite, true, false));
    std::string data = Bytes('n', 10);
    ASSERT_TRUE(f.InsertRecord(U(data), 10, nullptr));
    EXPECT_EQ(Bytes('r', 10), Read(f, 1));
    EXPECT_EQ(Bytes('s', 10), Read(f, 2));
    EXPECT_EQ(data, Read(f, 3));
  }
  {
    // A length that passes the header's test but runs past the end of the file.
    std::vector<uint8_t> bytes = good;
    ng_files::Store(bytes, 8, 1000, 4);
    ng_files::Store(bytes, 54, 1000, 4);
    ng_files::WriteAll(path(), bytes);
    VFileNG f(wpath().c_str());
    ASSERT_TRUE(f.Open(VFileNG::ReadOnly, true, false));
    std::vector<unsigned char> buffer(1000);
    int length = 0;
    EXPECT_FALSE(f.ReadRecord(2, buffer.data(), 1000, &length));
    EXPECT_NE(0, f.lastError);
  }
}

}  // namespace
}  // namespace pagestore
