#include <pagestore/vfile.h>

#include <pagestore/file_io.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <test_support/temp_registry.h>

#include <test_support/tools.h>

namespace pagestore {

using test_support::ReadAll;
constexpr auto* W = &test_support::Widen;
using test_support::WriteAll;

namespace {

int32_t BigWord(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<int32_t>((uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) |
                              (uint32_t{b[at + 2]} << 8) | b[at + 3]);
}

// Writes `count` variable-length records; record i holds 2 * (i + 1) bytes of the value i.
void MakeFile(const std::string& path, int count) {
  VFile f(W(path));
  ASSERT_TRUE(f.Create(0, VFile::ReadWrite, false, VFile::Indexed, 0));
  for (int i = 0; i < count; ++i) {
    std::vector<uint8_t> rec(2 * (i + 1), static_cast<uint8_t>(i));
    ASSERT_EQ(f.WriteNextRecord(rec.data(), rec.size()), i);
  }
  f.Close();
}

std::vector<uint8_t> Record(VFile& f, int i) {
  std::vector<uint8_t> rec(f.GetRecordLength(i));
  if (!f.ReadRecord(i, rec.data(), rec.size())) rec.clear();
  return rec;
}

}  // namespace

// Writes held back in the write-behind block land as they would one by one: a write inside or
// right after the pending bytes overwrites or extends them, one elsewhere sends them first, and a
// read sees every byte written before it.
TEST(FileHandle, WritesBehindLandInOrder) {
  test_support::TempFolder dir;
  const std::string path = dir.path() + "/bytes.bin";
  auto f = FileHandle::Create(W(path));
  ASSERT_TRUE(f);
  const struct {
    int64_t at;
    const char* bytes;
  } writes[] = {{0, "abcdef"}, {3, "XY"}, {5, "Z12"}, {8, "!"},   {2, "-"},
                {20, "far"},   {0, "<"},  {22, "RR"}, {9, "...."}};
  std::string expected;
  for (const auto& w : writes) {
    const std::string bytes = w.bytes;
    ASSERT_TRUE(f->Seek(w.at));
    ASSERT_TRUE(f->Write(bytes.data(), static_cast<int64_t>(bytes.size())));
    if (expected.size() < w.at + bytes.size()) expected.resize(w.at + bytes.size(), '\0');
    expected.replace(static_cast<size_t>(w.at), bytes.size(), bytes);
  }
  EXPECT_EQ(f->Length(), static_cast<int64_t>(expected.size()));
  std::string back(expected.size(), '?');
  ASSERT_TRUE(f->Seek(0));
  ASSERT_EQ(f->Read(back.data(), static_cast<int64_t>(back.size())),
            static_cast<int64_t>(back.size()));
  EXPECT_EQ(back, expected);
  ASSERT_TRUE(f->Seek(1));
  ASSERT_TRUE(f->Write("#", 1));
  expected[1] = '#';
  f.reset();
  const auto file = ReadAll(path);
  EXPECT_EQ(std::string(file.begin(), file.end()), expected);
}

TEST(VFile, IndexPathRule) {
  const struct {
    const wchar_t* data;
    const wchar_t* index;
  } cases[] = {{L"/d/arc.adf", L"/d/arx.adf"},
               {L"/d/ARC.ADF", L"/d/ARX.ADF"},
               {L"a.adf", L"a.adx"},
               {L"roads.shp", L"roads.shx"},
               {L"roads.sbn", L"roads.sbx"}};
  for (const auto& c : cases) EXPECT_EQ(VFile::S_IndexPath(c.data), c.index) << c.data;
}

TEST(VFile, NewFileHeadersAndLengthsOnClose) {
  test_support::TempFolder dir;
  const std::string path = dir.path() + "/a.shp";
  {
    VFile f(W(path));
    ASSERT_TRUE(f.Create(0, VFile::ReadWrite, false, VFile::Indexed, 0));
    auto before = ReadAll(path);
    ASSERT_EQ(before.size(), 100u);
    EXPECT_EQ(BigWord(before, 0), 9994);
    EXPECT_EQ(BigWord(before, 24), 0);
  }
  for (const char* name : {"/a.shp", "/a.shx"}) {
    auto bytes = ReadAll(dir.path() + name);
    ASSERT_EQ(bytes.size(), 100u) << name;
    EXPECT_EQ(BigWord(bytes, 0), 9994);
    EXPECT_EQ(BigWord(bytes, 24), 50);
  }
}

TEST(VFile, RecordsRoundTripWithHeadersAndIndex) {
  test_support::TempFolder dir;
  const std::string path = dir.path() + "/r.shp";
  MakeFile(path, 3);
  auto data = ReadAll(path);
  auto index = ReadAll(dir.path() + "/r.shx");
  // 100 + (8 + 2) + (8 + 4) + (8 + 6) bytes.
  ASSERT_EQ(data.size(), 136u);
  EXPECT_EQ(BigWord(data, 24), 68);
  ASSERT_EQ(index.size(), 124u);
  EXPECT_EQ(BigWord(index, 24), 62);
  EXPECT_EQ(BigWord(data, 100), 1);    // record numbers start at 1 on disk
  EXPECT_EQ(BigWord(data, 104), 1);    // content length in words
  EXPECT_EQ(BigWord(index, 108), 55);  // second record at byte 110
  EXPECT_EQ(BigWord(index, 116), 61);  // third at byte 122
  EXPECT_EQ(BigWord(index, 120), 3);

  VFile f(W(path));
  ASSERT_TRUE(f.Open(VFile::ReadOnly, VFile::Indexed, false, false));
  ASSERT_EQ(f.GetNumRecs(), 3);
  EXPECT_EQ(Record(f, 2), std::vector<uint8_t>(6, 2));
  EXPECT_EQ(f.GetRecordLength(3), 0);
  EXPECT_TRUE(f.IsRecordDeleted(3));
  EXPECT_TRUE(f.IsRecordDeleted(-1));
}

TEST(VFile, SequentialVariableFileHasNoCount) {
  test_support::TempFolder dir;
  const std::string path = dir.path() + "/s.shp";
  MakeFile(path, 2);
  VFile f(W(path));
  ASSERT_TRUE(f.Open(VFile::ReadOnly, VFile::Sequential, false, false));
  EXPECT_EQ(f.GetNumRecs(), -1);
  uint8_t b[2];
  EXPECT_FALSE(f.ReadRecord(0, b, 2));
}

TEST(VFile, FixedLengthFileCountsFromHeaderWithoutIndex) {
  test_support::TempFolder dir;
  const std::string path = dir.path() + "/lab.adf";
  {
    VFile f(W(path));
    ASSERT_TRUE(f.Create(7, VFile::ReadWrite, false, VFile::Indexed, 4));
    for (int i = 0; i < 5; ++i) {
      uint8_t rec[8] = {0, 0, 0, static_cast<uint8_t>(i), 1, 2, 3, 4};
      ASSERT_EQ(f.WriteNextRecord(rec, 8), i);
    }
    ASSERT_TRUE(f.DeleteRecord(1));
  }
  EXPECT_EQ(test_support::Shell("ls " + dir.path()),
            "lab.adf\n");  // fixed-length files have no index
  VFile f(W(path));
  ASSERT_TRUE(f.Open(VFile::ReadOnly, VFile::Indexed, false, false));
  EXPECT_EQ(f.GetNumRecs(), 4);
  uint8_t rec[8];
  ASSERT_TRUE(f.ReadRecord(1, rec, 8));
  EXPECT_EQ(rec[3], 2);
}

TEST(VFile, DeleteThenCommitRenumbers) {
  test_support::TempFolder dir;
  const std::string path = dir.path() + "/d.shp";
  MakeFile(path, 5);
  {
    VFile f(W(path));
    ASSERT_TRUE(f.Open(VFile::ReadWrite, VFile::Indexed, false, false));
    ASSERT_TRUE(f.DeleteRecord(1));
    EXPECT_TRUE(f.IsRecordDeleted(1));
    uint8_t b[4];
    EXPECT_FALSE(f.ReadRecord(1, b, 4));
    ASSERT_TRUE(f.CommitChanges());
  }
  auto data = ReadAll(path);
  VFile f(W(path));
  ASSERT_TRUE(f.Open(VFile::ReadOnly, VFile::Indexed, false, false));
  ASSERT_EQ(f.GetNumRecs(), 4);
  EXPECT_EQ(Record(f, 1), std::vector<uint8_t>(6, 2));
  EXPECT_EQ(Record(f, 3), std::vector<uint8_t>(10, 4));
  EXPECT_EQ(BigWord(data, 24) * 2, static_cast<int32_t>(data.size()));
}

TEST(VFile, DeleteMarkerBytesInFileOrder) {
  test_support::TempFolder dir;
  const std::string path = dir.path() + "/m.shp";
  MakeFile(path, 2);
  {
    VFile f(W(path));
    ASSERT_TRUE(f.Open(VFile::ReadWrite, VFile::Indexed, false, false));
    ASSERT_TRUE(f.DeleteRecord(0));
    // Read the marker back before the compaction at Close removes the record.
    f.Flush();
    auto index = ReadAll(dir.path() + "/m.shx");
    const uint8_t big[4] = {0x88, 0xCA, 0x6C, 0x01};
    EXPECT_EQ(std::memcmp(index.data() + 104, big, 4), 0);
    auto data = ReadAll(path);
    EXPECT_EQ(std::memcmp(data.data() + 104, big, 4), 0);
  }
  // A little-endian pair: header at 256, words little-endian.
  std::vector<uint8_t> le(256 + 100 + 8 + 2, 0), lex(256 + 100 + 8, 0);
  for (auto* b : {&le, &lex}) {
    (*b)[256] = 0x0A;
    (*b)[257] = 0x27;  // 9994
    (*b)[256 + 24] = static_cast<uint8_t>(b->size() / 2);
  }
  le[256 + 100] = 1;
  le[256 + 104] = 1;
  lex[256 + 100] = 50;
  lex[256 + 104] = 1;
  WriteAll(dir.path() + "/l.sbn", le);
  WriteAll(dir.path() + "/l.sbx", lex);
  VFile f(W(dir.path() + "/l.sbn"));
  ASSERT_TRUE(f.Open(VFile::ReadWrite, VFile::Indexed, false, false));
  EXPECT_EQ(f.GetFileType(), VFile::FileTypeLittleEndian);
  ASSERT_EQ(f.GetNumRecs(), 1);
  ASSERT_TRUE(f.DeleteRecord(0));
  f.Flush();
  auto index = ReadAll(dir.path() + "/l.sbx");
  const uint8_t little[4] = {0x01, 0x6C, 0xCA, 0x88};
  EXPECT_EQ(std::memcmp(index.data() + 256 + 104, little, 4), 0);
}

TEST(VFile, LongerRewriteAppendsAndCompactsAtClose) {
  test_support::TempFolder dir;
  const std::string path = dir.path() + "/w.shp";
  MakeFile(path, 3);
  {
    VFile f(W(path));
    ASSERT_TRUE(f.Open(VFile::ReadWrite, VFile::Indexed, false, false));
    std::vector<uint8_t> same(4, 9), longer(12, 7);
    ASSERT_TRUE(f.WriteRecord(1, same.data(), same.size()));  // same length: in place
    ASSERT_TRUE(f.WriteRecord(0, longer.data(), longer.size()));
    int64_t position = 0;
    ASSERT_TRUE(f.GetRecordPositionFromIndex(0, position));
    EXPECT_EQ(position, 136);  // appended at the old end of the file
    EXPECT_EQ(Record(f, 0), longer);
    EXPECT_EQ(Record(f, 1), same);
  }
  EXPECT_EQ(ReadAll(path).size(), 100u + 20 + 12 + 14);
  VFile f(W(path));
  ASSERT_TRUE(f.Open(VFile::ReadOnly, VFile::Indexed, false, false));
  ASSERT_EQ(f.GetNumRecs(), 3);
  EXPECT_EQ(Record(f, 0), std::vector<uint8_t>(12, 7));
  EXPECT_EQ(Record(f, 2), std::vector<uint8_t>(6, 2));
}

TEST(VFile, DamagedFilesDoNotOpenOrReadPastTheEnd) {
  test_support::TempFolder dir;
  const std::string path = dir.path() + "/x.shp";
  MakeFile(path, 3);
  const auto good = ReadAll(path);
  const auto goodIndex = ReadAll(dir.path() + "/x.shx");

  // Unknown code, truncated header.
  auto bad = good;
  bad[3] = 0;
  WriteAll(path, bad);
  VFile a(W(path));
  EXPECT_FALSE(a.Open(VFile::ReadOnly, VFile::Indexed, false, false));
  WriteAll(path, std::vector<uint8_t>(good.begin(), good.begin() + 50));
  EXPECT_FALSE(a.Open(VFile::ReadOnly, VFile::Indexed, false, false));

  // An index claiming more entries than it holds is cut to what is there; an entry pointing
  // past the data file gives an unreadable record, not a read past the end.
  WriteAll(path, good);
  auto index = goodIndex;
  index[24] = 0x7F;
  index[108] = 0x7F;
  WriteAll(dir.path() + "/x.shx", index);
  VFile b(W(path));
  ASSERT_TRUE(b.Open(VFile::ReadOnly, VFile::Indexed, false, false));
  EXPECT_EQ(b.GetNumRecs(), 3);
  uint8_t buffer[16];
  EXPECT_FALSE(b.ReadRecord(1, buffer, 4));
  const uint8_t* p = nullptr;
  int64_t n = 0;
  EXPECT_FALSE(b.GetMemory(1, p, n));
  VFile mapped(W(path));
  ASSERT_TRUE(mapped.Open(VFile::ReadOnly, VFile::Indexed, false, true));
  EXPECT_FALSE(mapped.GetMemory(1, p, n));
  EXPECT_TRUE(mapped.GetMemory(2, p, n));
  EXPECT_EQ(n, 6);
  EXPECT_EQ(ReadAll(path), good);  // nothing written by reading
}

// Reading a record into a buffer in one call answers what the deletion test, the length and the
// read answer one after the other: for live, deleted, damaged and missing records.
TEST(VFile, ReadRecordIntoAgreesWithTheChecksOneByOne) {
  test_support::TempFolder dir;
  const std::string path = dir.path() + "/r.shp";
  MakeFile(path, 8);
  {
    VFile f(W(path));
    ASSERT_TRUE(f.Open(VFile::ReadWrite, VFile::Indexed, false, false));
    ASSERT_TRUE(f.DeleteRecord(2));
    f.Flush();
  }
  // Record 4 placed past the data, record 5 before the records, record 6 with no length.
  auto index = ReadAll(dir.path() + "/r.shx");
  index[100 + 4 * 8] = 0x7F;
  index[100 + 5 * 8 + 3] = 2;
  for (int k = 4; k < 8; ++k) index[100 + 6 * 8 + k] = 0;
  WriteAll(dir.path() + "/r.shx", index);
  VFile oneByOne(W(path)), together(W(path));
  ASSERT_TRUE(oneByOne.Open(VFile::ReadOnly, VFile::Indexed, true, false));
  ASSERT_TRUE(together.Open(VFile::ReadOnly, VFile::Indexed, true, false));
  std::vector<uint8_t> buffer;
  for (int record = -1; record <= 9; ++record) {
    std::vector<uint8_t> expected;
    if (!oneByOne.IsRecordDeleted(record)) {
      const int64_t n = oneByOne.GetRecordLength(record);
      expected.resize(static_cast<size_t>(std::max<int64_t>(n, 0)));
      if (n <= 0 || n > 12 || !oneByOne.ReadRecord(record, expected.data(), n)) expected.clear();
    }
    const int64_t n = together.ReadRecordInto(record, buffer, 12);
    EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + n), expected) << record;
    EXPECT_EQ(together.IsCurrentRecordDeleted(), oneByOne.IsCurrentRecordDeleted()) << record;
  }
  EXPECT_EQ(together.ReadRecordInto(1, buffer, 12), 4);
  EXPECT_EQ(buffer[0], 1);
  EXPECT_EQ(together.ReadRecordInto(7, buffer, 12), 0);  // 16 bytes, longer than allowed
}

TEST(VFile, RenameCopyAndDeleteThePair) {
  test_support::TempFolder dir;
  const std::string path = dir.path() + "/p.shp";
  MakeFile(path, 2);
  VFile f(W(path));
  ASSERT_TRUE(f.CopyFileW(W(dir.path() + "/q.shp")));
  EXPECT_EQ(ReadAll(dir.path() + "/q.shx"), ReadAll(dir.path() + "/p.shx"));
  ASSERT_TRUE(f.RenameFile(W(dir.path() + "/r.shp")));
  EXPECT_EQ(f.GetName(), W(dir.path() + "/r.shp"));
  EXPECT_FALSE(test_support::Shell("ls " + dir.path()).find("p.shx") != std::string::npos);
  ASSERT_TRUE(f.DeleteFileW());
  EXPECT_EQ(test_support::Shell("ls " + dir.path()), "q.shp\nq.shx\n");
}

}  // namespace pagestore
