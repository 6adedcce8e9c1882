// A record file open in one object sees, after RefreshHeader, what another object of the same file
// wrote and flushed since: its header, user header, record count and records. And the width of
// record positions it reports is its record-id index's.
#include <pagestore/vfile_ng.h>

#include <gtest/gtest.h>

#include <string>

#include <test_support/temp_registry.h>

#include "ng_files.h"

namespace pagestore {
namespace {

unsigned char* U(std::string& s) { return reinterpret_cast<unsigned char*>(s.data()); }

std::string UserHeader(VFileNG& f) {
  std::string bytes(static_cast<size_t>(f.GetUserHeaderLength()), '\0');
  if (!f.ReadUserHeader(U(bytes), static_cast<int>(bytes.size()))) return "<fail>";
  return bytes;
}

TEST(VFileNGRefreshTest, AReaderSeesWhatAWriterFlushedAfterRefreshing) {
  test_support::TempFolder folder;
  std::wstring path = ng_files::Wide(folder.path() + "/a.gdbtable");
  VFileNG writer(path.c_str());
  ASSERT_TRUE(writer.Create(VFileNG::ReadWrite, false, 5, false));
  std::string first = "first header";
  ASSERT_TRUE(writer.WriteUserHeader(U(first), static_cast<int>(first.size())));
  writer.Flush();

  VFileNG reader(path.c_str());
  ASSERT_TRUE(reader.Open(VFileNG::ReadOnly, true, false));
  EXPECT_EQ(first, UserHeader(reader));
  EXPECT_EQ(0, reader.GetRecordCount());

  std::string second = "second head!";  // the same length: rewritten in place
  std::string record = "a record";
  ASSERT_TRUE(writer.WriteUserHeader(U(second), static_cast<int>(second.size())));
  ASSERT_TRUE(writer.InsertRecordWithId(3, U(record), static_cast<int>(record.size())));
  writer.Flush();

  ASSERT_TRUE(reader.RefreshHeader());
  EXPECT_EQ(second, UserHeader(reader));
  EXPECT_EQ(1, reader.GetRecordCount());
  EXPECT_TRUE(reader.RecordExists(3));
  EXPECT_EQ(static_cast<int>(record.size()), reader.GetRecordLength(3));
}

TEST(VFileNGRefreshTest, TheFilePointerLengthIsTheRecordIdIndexs) {
  test_support::TempFolder folder;
  for (int width : {4, 5, 6}) {
    std::wstring path = ng_files::Wide(folder.path() + "/w" + std::to_string(width) + ".gdbtable");
    {
      VFileNG f(path.c_str());
      ASSERT_TRUE(f.Create(VFileNG::ReadWrite, false, width, false));
      EXPECT_EQ(width, f.GetFilePointerLength());
    }
    // Another writer may keep 5 in the data file's header whatever its index's width is.
    ng_files::Patch(folder.path() + "/w" + std::to_string(width) + ".gdbtable", 12, 5, 4);
    VFileNG f(path.c_str());
    ASSERT_TRUE(f.Open(VFileNG::ReadOnly, true, false));
    EXPECT_EQ(width, f.GetFilePointerLength());
  }
}

}  // namespace
}  // namespace pagestore
