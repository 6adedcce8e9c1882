#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <test_support/temp_registry.h>
#include <zyqcore/file.h>
#include <zyqcore/file_system_path.h>
#include <zyqcore/swap.h>

namespace {

class FileTest : public ::testing::Test {
 protected:
  String PathOf(const wchar_t* name) const {
    FileSystemPath path(folder_.wpath().c_str());
    path.AppendFile(name);
    return path.GetPathName();
  }

  test_support::TempFolder folder_;
};

TEST_F(FileTest, CreateWriteSeekReadAndLength) {
  File file(PathOf(L"data.bin"));
  ASSERT_NE(file.Create(TRUE, 0), 0);
  EXPECT_FALSE(file.IsReadOnly());
  EXPECT_EQ(file.Write("0123456789", 10), 10u);
  EXPECT_EQ(file.GetLength(), 10);

  ASSERT_TRUE(file.Seek(-4, File::End));
  char buffer[8] = {};
  // A read that meets the end gives fewer bytes.
  EXPECT_EQ(file.Read(buffer, 8), 4u);
  EXPECT_EQ(std::string(buffer, 4), "6789");
  ASSERT_TRUE(file.Seek(2, File::Begin));
  ASSERT_TRUE(file.Seek(1, File::Current));
  EXPECT_EQ(file.Read(buffer, 2), 2u);
  EXPECT_EQ(std::string(buffer, 2), "34");
  EXPECT_FALSE(file.Seek(-1, File::Begin));
  EXPECT_EQ(file.GetError(), File::ErrorBadSeek);

  ASSERT_TRUE(file.SetLength(0));
  EXPECT_EQ(file.GetLength(), 0);
  EXPECT_EQ(file.GetPosition(), 0);
  EXPECT_TRUE(file.Flush());
  file.Close();
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(file.Read(buffer, 1), 0u);
  EXPECT_EQ(file.GetError(), File::ErrorGeneric);
}

TEST_F(FileTest, OpenFailuresGiveTheirCodes) {
  File missing(PathOf(L"missing.bin"));
  EXPECT_EQ(missing.Open(TRUE, 1, TRUE, FALSE, 0), 0);
  EXPECT_EQ(missing.GetError(), File::ErrorNotFound);

  File folder(folder_.wpath().c_str());
  EXPECT_EQ(folder.Open(TRUE, 1, TRUE, FALSE, 0), 0);
  EXPECT_EQ(folder.GetError(), File::ErrorAccessDenied);

  {
    File writer(PathOf(L"ro.bin"));
    ASSERT_NE(writer.Create(TRUE, 0), 0);
    writer.Write("abc", 3);
  }
  File reader(PathOf(L"ro.bin"));
  ASSERT_NE(reader.Open(TRUE, 1, TRUE, FALSE, 0), 0);
  EXPECT_TRUE(reader.IsReadOnly());
  EXPECT_EQ(reader.Write("x", 1), 0u);
  EXPECT_EQ(reader.GetError(), File::ErrorAccessDenied);
  EXPECT_FALSE(reader.SetLength(0));
}

TEST_F(FileTest, UnsharedWritersExcludeOtherOpens) {
  { File(PathOf(L"lock.bin")).Create(TRUE, 0); }
  File exclusive(PathOf(L"lock.bin"));
  ASSERT_NE(exclusive.Open(FALSE, 1, FALSE, FALSE, 0), 0);
  File other(PathOf(L"lock.bin"));
  EXPECT_EQ(other.Open(TRUE, 1, TRUE, FALSE, 0), 0);
  EXPECT_EQ(other.GetError(), File::ErrorSharingViolation);
  exclusive.Close();

  // Readers share the file whatever their flag, and with a writer that shares it.
  File readerA(PathOf(L"lock.bin")), readerB(PathOf(L"lock.bin")), writer(PathOf(L"lock.bin"));
  EXPECT_NE(readerA.Open(TRUE, 1, FALSE, TRUE, 0), 0);
  EXPECT_NE(readerB.Open(TRUE, 1, FALSE, FALSE, 0), 0);
  EXPECT_NE(writer.Open(FALSE, 1, TRUE, FALSE, 0), 0);
  // A writer that does not share cannot join them.
  EXPECT_EQ(exclusive.Open(FALSE, 1, FALSE, FALSE, 0), 0);
  EXPECT_EQ(exclusive.GetError(), File::ErrorSharingViolation);
  // Reopening an open object closes it first.
  EXPECT_NE(readerB.Open(TRUE, 1, TRUE, FALSE, 0), 0);
  readerA.Close();
  readerB.Close();
  writer.Close();
  EXPECT_NE(exclusive.Create(FALSE, 0), 0);
}

TEST_F(FileTest, MemoryMappingFollowsTheFile) {
  File file(PathOf(L"mapped.bin"));
  ASSERT_NE(file.Create(TRUE, 0), 0);
  std::vector<BYTE> bytes(10000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<BYTE>(i * 7);
  ASSERT_EQ(file.Write(bytes.data(), 6000), 6000u);
  ASSERT_NE(file.Open(FALSE, 1, TRUE, TRUE, 0), 0);
  EXPECT_TRUE(file.IsMemoryMapped());

  const BYTE* p = nullptr;
  ASSERT_TRUE(file.Seek(100, File::Begin));
  ASSERT_EQ(file.GetMemory(&p, 50), 50u);
  EXPECT_EQ(std::memcmp(p, bytes.data() + 100, 50), 0);
  EXPECT_EQ(file.GetPosition(), 150);

  // After growth the new bytes are reachable and the earlier pointer still reads.
  ASSERT_TRUE(file.Seek(0, File::End));
  ASSERT_EQ(file.Write(bytes.data() + 6000, 4000), 4000u);
  ASSERT_TRUE(file.Seek(5990, File::Begin));
  const BYTE* q = nullptr;
  ASSERT_EQ(file.GetMemory(&q, 20), 20u);
  EXPECT_EQ(std::memcmp(q, bytes.data() + 5990, 20), 0);
  EXPECT_EQ(std::memcmp(p, bytes.data() + 100, 50), 0);

  // Near the end only what is there is given.
  ASSERT_TRUE(file.Seek(-5, File::End));
  EXPECT_EQ(file.GetMemory(&q, 20), 5u);
  EXPECT_EQ(file.GetMemory(&q, 20), 0u);

  File plain(PathOf(L"mapped.bin"));
  ASSERT_NE(plain.Open(TRUE, 1, TRUE, FALSE, 0), 0);
  EXPECT_FALSE(plain.IsMemoryMapped());
  EXPECT_EQ(plain.GetMemory(&q, 1), 0u);
}

TEST_F(FileTest, OffsetsBeyondFourGigabytes) {
  File file(PathOf(L"sparse.bin"));
  ASSERT_NE(file.Create(TRUE, 0), 0);
  const LONGLONG far = (LONGLONG{1} << 32) + 12345;
  ASSERT_TRUE(file.SeekEx(far, File::Begin));
  ASSERT_EQ(file.Write("end", 3), 3u);
  EXPECT_EQ(file.GetLengthEx(), far + 3);
  EXPECT_EQ(file.GetLength(), -1);
  ASSERT_TRUE(file.SeekEx(-3, File::End));
  char buffer[3] = {};
  ASSERT_EQ(file.Read(buffer, 3), 3u);
  EXPECT_EQ(std::string(buffer, 3), "end");
  EXPECT_TRUE(file.Delete());
  EXPECT_FALSE(FileExists(PathOf(L"sparse.bin")));
}

TEST(FileSystemPath, Components) {
  struct Case {
    const wchar_t* path;
    const wchar_t* folder;
    const wchar_t* file;
    const wchar_t* base;
    const wchar_t* extension;
  } cases[] = {
      {L"/data/roads.shp", L"/data/", L"roads.shp", L"roads", L".shp"},
      {L"/data/v1.2/roads", L"/data/v1.2/", L"roads", L"roads", L""},
      {L"roads.tar.gz", L"", L"roads.tar.gz", L"roads.tar", L".gz"},
      {L"/home/.profile", L"/home/", L".profile", L".profile", L""},
      {L"/top", L"/", L"top", L"top", L""},
      {L"C:\\gis\\a.dbf", L"C:\\gis\\", L"a.dbf", L"a", L".dbf"},
  };
  for (const auto& c : cases) {
    FileSystemPath p(c.path);
    EXPECT_EQ(p.GetPath(true), c.folder) << c.path;
    EXPECT_EQ(p.GetFile(), c.file) << c.path;
    EXPECT_EQ(p.GetBaseName(), c.base) << c.path;
    EXPECT_EQ(p.GetExtension(), c.extension) << c.path;
  }
  EXPECT_EQ(FileSystemPath(L"/data/roads.shp").GetPath(false), L"/data");
}

TEST(FileSystemPath, Edits) {
  FileSystemPath p(L"/data/roads.shp");
  p.SetExtension(L".dbf");
  EXPECT_EQ(p.GetPathName(), L"/data/roads.dbf");
  p.SetExtension(L"cpg");
  EXPECT_EQ(p.GetPathName(), L"/data/roads.cpg");
  p.SetBaseName(L"rivers");
  EXPECT_EQ(p.GetPathName(), L"/data/rivers.cpg");
  p.SetExtension(L"");
  EXPECT_EQ(p.GetPathName(), L"/data/rivers");
  p += L"_1";
  EXPECT_EQ(p.GetPathName(), L"/data/rivers_1");

  FileSystemPath folder(L"/tmp");
  folder.AppendFile(L"a");
  EXPECT_EQ(folder.GetPathName(), L"/tmp/a");
  FileSystemPath slash(L"/tmp/");
  slash.AppendFile(L"/b");
  EXPECT_EQ(slash.GetPathName(), L"/tmp/b");
}

TEST_F(FileTest, GeneratedNamesAreFreshAndDistinct) {
  const std::wstring dir = folder_.wpath();
  std::set<std::wstring> seen;
  for (int i = 0; i < 20; ++i) {
    const String name = GenerateFileName(dir.c_str(), L"DBF", L"tmp");
    FileSystemPath path(name);
    EXPECT_EQ(path.GetPath(false), dir.c_str());
    EXPECT_EQ(path.GetFile().Left(3), L"DBF");
    EXPECT_EQ(path.GetExtension(), L".tmp");
    EXPECT_FALSE(path.Exists());
    EXPECT_TRUE(seen.insert(name.str()).second);
    File(name).Create(TRUE, 0);  // taken from now on
    EXPECT_TRUE(path.Exists());
  }
  EXPECT_FALSE(FileExists(nullptr));
  EXPECT_FALSE(FileExists(L""));
  EXPECT_TRUE(FileExists(dir.c_str()));
}

TEST(Swap, ReversesEachValue) {
  int32_t ints[] = {0x01020304, -2};
  SwapInt(ints, 2);
  EXPECT_EQ(ints[0], 0x04030201);
  EXPECT_EQ(ints[1], static_cast<int32_t>(0xFEFFFFFFu));
  double doubles[] = {1.5, -2.25};
  SwapDouble(doubles, 2);
  BYTE first[8];
  std::memcpy(first, &doubles[0], 8);
  EXPECT_EQ(first[0], 0x3F);  // big-endian 1.5 starts 3F F8
  EXPECT_EQ(first[1], 0xF8);
  SwapDouble(doubles, 2);
  EXPECT_EQ(doubles[1], -2.25);
  float floats[] = {1.0f};
  SwapFloat(floats, 1);
  BYTE f[4];
  std::memcpy(f, floats, 4);
  EXPECT_EQ(f[0], 0x3F);
  EXPECT_EQ(f[1], 0x80);
}

}  // namespace
