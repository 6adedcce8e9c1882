// B-tree index files exchanged with GDAL's OpenFileGDB driver, run as a black box: indexes the
// tool writes are read and rebuilt here byte for byte, searches agree with the tool's, and the
// tool reads an index written here.
#include <pagestore/mt_index.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <platform/oleauto.h>
#include <recordkitlib/rec_num_set.h>
#include <test_support/temp_registry.h>
#include <test_support/tools.h>

#include "ng_files.h"

namespace pagestore {
namespace {

bool HaveTool() { return test_support::HaveTool("ogr2ogr") && test_support::HaveTool("ogrinfo"); }

std::string RunTool(const std::string& command) { return test_support::RunAll(command); }

constexpr int kRows = 2000;
int KeyV(int r) { return (r * 7919) % 1500; }
double KeyD(int r) { return ((r * 31) % 700) * 0.25 - 20; }
std::string KeyS(int r) {
  char text[16];
  std::snprintf(text, sizeof text, "k%04d", (r * 13) % 900);
  return text;
}

// A date and time: years 2000 to 2029, 10:00 in the morning.
std::string KeyT(int r) {
  char text[32];
  std::snprintf(text, sizeof text, "20%02d-%02d-%02dT10:00:00", r % 30, 1 + r % 9, 10 + r % 10);
  return text;
}

struct Entry {
  MTKey key;
  int32_t value;
};

class BTreeInteropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveTool()) GTEST_SKIP() << "ogr2ogr/ogrinfo not installed";
    std::string json = folder_.path() + "/in.geojson";
    {
      std::ofstream out(json);
      out << "{\"type\":\"FeatureCollection\",\"features\":[";
      for (int r = 1; r <= kRows; ++r) {
        out << (r > 1 ? "," : "") << "{\"type\":\"Feature\",\"properties\":{\"v\":" << KeyV(r)
            << ",\"d\":" << KeyD(r) << ",\"s\":\"" << KeyS(r) << "\",\"t\":\"" << KeyT(r)
            << "\"},\"geometry\":{\"type\":\"Point\",\"coordinates\":[" << (r % 50) << ","
            << (r / 50) << "]}}";
      }
      out << "]}";
    }
    gdb_ = folder_.path() + "/t.gdb";
    RunTool("ogr2ogr -f OpenFileGDB '" + gdb_ + "' '" + json + "' -nln t");
    // Each index created registers only itself with the table, so the last one made, on v, is
    // the one that the tool's searches use.
    for (const char* field : {"d", "s", "t", "v"})
      RunTool(std::string("ogrinfo '") + gdb_ + "' -sql 'CREATE INDEX idx_" + field + " ON t(" +
              field + ")'");
  }
  std::string IndexPath(const std::string& name) const { return gdb_ + "/a00000009." + name; }
  int ToolCount(const std::string& where) {
    std::string out = RunTool("ogrinfo -ro -so -al -where \"" + where + "\" '" + gdb_ + "'");
    size_t at = out.find("Feature Count: ");
    return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + 15);
  }
  // Every entry of an index the tool wrote, in index order.
  std::vector<Entry> ReadAllEntries(MTIndexNG& index) {
    std::vector<Entry> out;
    MTSearch s;
    EXPECT_EQ(0, index.SearchFirst(s));
    Entry e;
    while (s.Next(e.key, e.value) == S_OK) out.push_back(e);
    return out;
  }
  test_support::TempFolder folder_;
  std::string gdb_;
};

TEST_F(BTreeInteropTest, BulkLoadRebuildsTheToolsIndexesByteForByte) {
  struct Case {
    const char* file;
    MTDataType openAs;
    size_t entries;
  } cases[] = {
      {"idx_v.atx", MTDataTypeNone, kRows}, {"idx_d.atx", MTDataTypeDouble, kRows},
      {"idx_s.atx", MTDataTypeNone, kRows}, {"idx_t.atx", MTDataTypeDate, kRows},
      {"spx", MTDataTypeNone, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string original = IndexPath(c.file);
    ASSERT_FALSE(ng_files::ReadAll(original).empty());
    MTIndexNG tool;
    tool.SetDataType(c.openAs, 0);
    ASSERT_EQ(S_OK, tool.Open(ng_files::Wide(original).c_str(), mtfile::GenericRead,
                              mtfile::ShareRead, nullptr, mtfile::OpenExisting, 0, nullptr));
    EXPECT_TRUE(tool.Validate());
    std::vector<Entry> entries = ReadAllEntries(tool);
    EXPECT_EQ(static_cast<size_t>(tool.EntryCount()), entries.size());
    if (c.entries) {
      EXPECT_EQ(c.entries, entries.size());
    }
    MTDataType kind = tool.DataType();
    int32_t length = kind == MTDataTypeWString  ? tool.KeyLength() / 2
                     : kind == MTDataTypeString ? tool.KeyLength()
                                                : 0;
    tool.Close();

    std::string rebuilt = folder_.path() + "/rebuilt." + c.file;
    MTIndexNG ours;
    ASSERT_EQ(S_OK, ours.Create(ng_files::Wide(rebuilt).c_str(), kind, length));
    ASSERT_EQ(S_OK, ours.StartBulkLoad(static_cast<int32_t>(entries.size())));
    for (const Entry& e : entries) ASSERT_EQ(S_OK, ours.Insert(e.key, e.value));
    ASSERT_EQ(S_OK, ours.FinishBulkLoad(false));
    ASSERT_EQ(S_OK, ours.Close());
    std::vector<uint8_t> expected = ng_files::ReadAll(original);
    std::vector<uint8_t> got = ng_files::ReadAll(rebuilt);
    ASSERT_EQ(expected.size(), got.size());
    if (c.openAs == MTDataTypeDouble || c.openAs == MTDataTypeDate) {
      // The tool describes double and date keys with the integer class; ours writes the
      // floating class.
      size_t description = expected.size() - 21;
      EXPECT_EQ(0x40, expected[description] & 0xE0);
      EXPECT_EQ(0x60, got[description] & 0xE0);
      got[description] = expected[description];
    }
    size_t firstDifference = 0;
    while (firstDifference < got.size() && got[firstDifference] == expected[firstDifference])
      ++firstDifference;
    EXPECT_EQ(got.size(), firstDifference) << "first difference at byte " << firstDifference;
  }
}

TEST_F(BTreeInteropTest, SearchesAgreeWithTheTool) {
  struct Case {
    const char* file;
    MTDataType openAs;
    std::vector<VARIANT> values;
    ovixSQLPredicates predicate;
    const char* where;
  };
  auto l = [](int32_t v) {
    VARIANT out{};
    out.vt = VT_I4;
    out.lVal = v;
    return out;
  };
  auto d = [](double v) {
    VARIANT out{};
    out.vt = VT_R8;
    out.dblVal = v;
    return out;
  };
  auto date = [](double v) {
    VARIANT out{};
    out.vt = VT_DATE;
    out.date = v;
    return out;
  };
  auto s = [](const wchar_t* v) {
    VARIANT out{};
    out.vt = VT_BSTR;
    out.bstrVal = const_cast<wchar_t*>(v);
    return out;
  };
  std::vector<Case> cases = {
      {"idx_v.atx", MTDataTypeNone, {l(7)}, ovixSQLPredicateEQ, "v = 7"},
      {"idx_v.atx", MTDataTypeNone, {l(7)}, ovixSQLPredicateNotEQ, "v <> 7"},
      {"idx_v.atx", MTDataTypeNone, {l(1000)}, ovixSQLPredicateGT, "v > 1000"},
      {"idx_v.atx", MTDataTypeNone, {l(30)}, ovixSQLPredicateLE, "v <= 30"},
      {"idx_v.atx",
       MTDataTypeNone,
       {l(100), l(200)},
       ovixSQLPredicateBetween,
       "v BETWEEN 100 AND 200"},
      {"idx_v.atx", MTDataTypeNone, {l(9), l(1), l(5)}, ovixSQLPredicateIN, "v IN (1, 5, 9)"},
      {"idx_d.atx", MTDataTypeDouble, {d(100.5)}, ovixSQLPredicateGE, "d >= 100.5"},
      {"idx_d.atx", MTDataTypeDouble, {d(-3.25)}, ovixSQLPredicateLT, "d < -3.25"},
      {"idx_s.atx", MTDataTypeNone, {s(L"k0042")}, ovixSQLPredicateEQ, "s = 'k0042'"},
      {"idx_s.atx", MTDataTypeNone, {s(L"k01%")}, ovixSQLPredicateLIKE, "s LIKE 'k01%'"},
      {"idx_s.atx", MTDataTypeNone, {s(L"k0500")}, ovixSQLPredicateGT, "s > 'k0500'"},
      {"idx_t.atx", MTDataTypeDate, {date(42005)}, ovixSQLPredicateGE, "t >= '2015/01/01'"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.where);
    MTIndexNG index;
    index.SetDataType(c.openAs, 0);
    ASSERT_EQ(S_OK, index.Open(ng_files::Wide(IndexPath(c.file)).c_str(), mtfile::GenericRead,
                               mtfile::ShareRead, nullptr, mtfile::OpenExisting, 0, nullptr));
    std::vector<VARIANT*> pointers;
    for (VARIANT& v : c.values) pointers.push_back(&v);
    recordkitlib::RecNumSet ids;
    ASSERT_EQ(S_OK, index.Search(pointers.data(), static_cast<int32_t>(pointers.size()),
                                 c.predicate, &ids));
    int expected = ToolCount(c.where);
    EXPECT_GT(expected, 0);
    EXPECT_EQ(expected, ids.Count());
  }
}

TEST_F(BTreeInteropTest, AnIndexWrittenHereIsTheOneTheToolSearches) {
  const int32_t key = KeyV(1234);
  int rows = ToolCount("v = " + std::to_string(key));
  ASSERT_GT(rows, 0);
  std::vector<Entry> entries;
  {
    MTIndexNG tool;
    ASSERT_EQ(S_OK, tool.Open(ng_files::Wide(IndexPath("idx_v.atx")).c_str(), mtfile::GenericRead,
                              mtfile::ShareRead, nullptr, mtfile::OpenExisting, 0, nullptr));
    entries = ReadAllEntries(tool);
  }
  // Rewrite the index without the entry of row 1234: the tool, searching through the index,
  // loses exactly that row.
  MTIndexNG ours;
  ASSERT_EQ(S_OK, ours.Create(ng_files::Wide(IndexPath("idx_v.atx")).c_str(), MTDataTypeLong, 0));
  ASSERT_EQ(S_OK, ours.StartBulkLoad(0));
  for (const Entry& e : entries) {
    if (e.value == 1234) continue;
    ASSERT_EQ(S_OK, ours.Insert(e.key, e.value));
  }
  ASSERT_EQ(S_OK, ours.FinishBulkLoad(false));
  ASSERT_EQ(S_OK, ours.Close());
  EXPECT_EQ(rows - 1, ToolCount("v = " + std::to_string(key)));
  std::string listing =
      RunTool("ogrinfo -ro -al -q -where \"v = " + std::to_string(key) + "\" '" + gdb_ + "'");
  EXPECT_EQ(std::string::npos, listing.find("OGRFeature(t):1234\n"));
}

}  // namespace
}  // namespace pagestore
