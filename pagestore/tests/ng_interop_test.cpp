// Table files exchanged with GDAL's OpenFileGDB driver, run as a black box: tables that the tool
// writes open here record by record, and tables changed or written here open in the tool.
#include <pagestore/vfile_ng.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <test_support/temp_registry.h>
#include <test_support/tools.h>

#include "ng_files.h"

namespace pagestore {
namespace {

namespace fs = std::filesystem;

bool HaveTool() { return test_support::HaveTool("ogr2ogr") && test_support::HaveTool("ogrinfo"); }

std::string RunTool(const std::string& command) { return test_support::RunAll(command); }

// A layer "t" whose features carry their own id as v and as the text "t<id>" in s.
void WriteFixture(const std::string& path, const std::vector<int>& ids) {
  std::ofstream out(path);
  out << "{\"type\":\"FeatureCollection\",\"features\":[";
  for (size_t i = 0; i < ids.size(); ++i) {
    out << (i ? "," : "") << "{\"type\":\"Feature\",\"id\":" << ids[i]
        << ",\"properties\":{\"v\":" << ids[i] << ",\"s\":\"t" << ids[i]
        << "\"},\"geometry\":null}";
  }
  out << "]}";
}

// Feature id -> the value of s, as the tool reads the lone table.
std::map<int, std::string> ToolRows(const std::string& table) {
  std::map<int, std::string> rows;
  std::string text = RunTool("ogrinfo -ro -al -q '" + table + "'");
  int current = -1;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    size_t f = line.find("OGRFeature(");
    if (f != std::string::npos) {
      current = std::atoi(line.c_str() + line.find("):", f) + 2);
      rows[current] = "";
    } else if (current >= 0 && line.find("s (String) = ") != std::string::npos) {
      rows[current] = line.substr(line.find("= ") + 2);
    }
  }
  return rows;
}

std::string Read(VFileNG& f, int n) {
  int length = f.GetRecordLength(n);
  std::string buffer(static_cast<size_t>(length), '\0');
  int got = -1;
  if (!f.ReadRecord(n, reinterpret_cast<unsigned char*>(buffer.data()), length, &got))
    return "<fail>";
  return buffer;
}

class NgInteropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveTool()) GTEST_SKIP() << "ogr2ogr/ogrinfo not installed";
  }
  // Makes a geodatabase with the layer; answers the path of its table file.
  std::string MakeTable(const std::vector<int>& ids, const std::string& keyword = "DEFAULTS") {
    std::string json = folder_.path() + "/in.geojson";
    std::string gdb = folder_.path() + "/" + keyword + std::to_string(ids.size()) + ".gdb";
    WriteFixture(json, ids);
    RunTool("ogr2ogr -f OpenFileGDB '" + gdb + "' '" + json +
            "' -nln t -preserve_fid -nlt NONE -lco CONFIGURATION_KEYWORD=" + keyword);
    return gdb + "/a00000009.gdbtable";
  }
  test_support::TempFolder folder_;
};

const std::vector<int> kSparse = {1, 2, 3, 2048, 5000, 40 * 1024 + 3, 70 * 1024};

TEST_F(NgInteropTest, EveryRecordOfEveryTableTheToolWritesReadsBack) {
  for (const char* keyword : {"DEFAULTS", "MAX_FILE_SIZE_4GB", "MAX_FILE_SIZE_256TB"}) {
    SCOPED_TRACE(keyword);
    std::string table = MakeTable(kSparse, keyword);
    ASSERT_TRUE(fs::exists(table));
    int tables = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(table).parent_path())) {
      if (entry.path().extension() != ".gdbtable") continue;
      ++tables;
      VFileNG f(ng_files::Wide(entry.path().string()).c_str());
      ASSERT_TRUE(f.Open(VFileNG::ReadOnly, true, false)) << entry.path() << " " << f.lastError;
      int live = 0;
      for (int n = 1; n <= f.GetMaxRecordNumber(false); ++n) {
        if (f.IsRecordDeleted(n)) continue;
        ++live;
        std::string bytes = Read(f, n);
        ASSERT_NE("<fail>", bytes) << entry.path() << " #" << n << " " << f.lastError;
        ASSERT_EQ(static_cast<size_t>(f.GetRecordLength(n)), bytes.size());
      }
      EXPECT_EQ(f.GetRecordCount(), live) << entry.path();
      EXPECT_GT(f.GetUserHeaderLength(), 0);
    }
    EXPECT_GE(tables, 8);
    // The user table: ids present and absent agree with the tool, each record ends with its text.
    VFileNG f(ng_files::Wide(table).c_str());
    ASSERT_TRUE(f.Open(VFileNG::ReadOnly, true, false));
    std::set<int> present;
    for (int n = 1; n <= f.GetMaxRecordNumber(false); ++n)
      if (!f.IsRecordDeleted(n)) present.insert(n);
    EXPECT_EQ(std::set<int>(kSparse.begin(), kSparse.end()), present);
    for (int id : kSparse) {
      std::string text = "t" + std::to_string(id);
      std::string bytes = Read(f, id);
      ASSERT_GE(bytes.size(), text.size());
      EXPECT_EQ(text, bytes.substr(bytes.size() - text.size())) << id;
    }
  }
}

TEST_F(NgInteropTest, ChangesMadeHereShowInTheTool) {
  std::string table = MakeTable({1, 2, 3, 4, 5});
  {
    VFileNG f(ng_files::Wide(table).c_str());
    ASSERT_TRUE(f.Open(VFileNG::ReadWrite, true, false));
    ASSERT_TRUE(f.DeleteRecord(2));
    std::string copy = Read(f, 4);
    int n = 0;
    ASSERT_TRUE(f.InsertRecord(reinterpret_cast<unsigned char*>(copy.data()),
                               static_cast<int>(copy.size()), &n));
    EXPECT_EQ(6, n);
    std::string longer = Read(f, 1);  // rewritten in place with the same bytes
    ASSERT_TRUE(f.UpdateRecord(1, reinterpret_cast<unsigned char*>(longer.data()),
                               static_cast<int>(longer.size())));
    f.Close(false);
  }
  std::map<int, std::string> expected = {{1, "t1"}, {3, "t3"}, {4, "t4"}, {5, "t5"}, {6, "t4"}};
  EXPECT_EQ(expected, ToolRows(table));

  // Reusing the freed block, then compacting: the tool still reads the same rows.
  {
    VFileNG f(ng_files::Wide(table).c_str());
    ASSERT_TRUE(f.Open(VFileNG::ReadWrite, true, false));
    std::string copy = Read(f, 5);
    ASSERT_TRUE(f.InsertRecordWithId(2, reinterpret_cast<unsigned char*>(copy.data()),
                                     static_cast<int>(copy.size())));
    ASSERT_TRUE(f.DeleteRecord(3));
    ASSERT_TRUE(f.CompactFile(false));
    f.Close(false);
  }
  expected = {{1, "t1"}, {2, "t5"}, {4, "t4"}, {5, "t5"}, {6, "t4"}};
  EXPECT_EQ(expected, ToolRows(table));
}

TEST_F(NgInteropTest, TablesWrittenHereWithSparseIdsOpenInTheTool) {
  std::string source = MakeTable({1, 2, 3});
  std::string header, record;
  {
    VFileNG f(ng_files::Wide(source).c_str());
    ASSERT_TRUE(f.Open(VFileNG::ReadOnly, true, false));
    header.resize(static_cast<size_t>(f.GetUserHeaderLength()));
    ASSERT_TRUE(f.ReadUserHeader(reinterpret_cast<unsigned char*>(header.data()),
                                 static_cast<int>(header.size())));
    record = Read(f, 2);
  }
  struct Case {
    const char* name;
    std::vector<int> ids;
    int width;
  } cases[] = {
      {"only id 2048", {2048}, 5},
      {"id 2048 then id 1", {2048, 1}, 5},
      {"gaps beyond 32 blocks", {100 * 1024, 1, 33 * 1024 + 5, 2 * 1024 + 1}, 5},
      {"four-byte positions", {7, 3000}, 4},
      {"six-byte positions", {7, 3000}, 6},
      {"an empty table", {}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      VFileNG f(ng_files::Wide(source).c_str());
      ASSERT_TRUE(f.Create(VFileNG::ReadWrite, false, c.width, false));
      ASSERT_TRUE(f.WriteUserHeader(reinterpret_cast<unsigned char*>(header.data()),
                                    static_cast<int>(header.size())));
      for (int id : c.ids)
        ASSERT_TRUE(f.InsertRecordWithId(id, reinterpret_cast<unsigned char*>(record.data()),
                                         static_cast<int>(record.size())));
      f.Close(false);
    }
    std::map<int, std::string> expected;
    for (int id : c.ids) expected[id] = "t2";
    EXPECT_EQ(expected, ToolRows(source));
    std::string summary = RunTool("ogrinfo -ro -so -al '" + source + "'");
    EXPECT_NE(std::string::npos, summary.find("Feature Count: " + std::to_string(c.ids.size())))
        << summary;
  }
}

}  // namespace
}  // namespace pagestore
