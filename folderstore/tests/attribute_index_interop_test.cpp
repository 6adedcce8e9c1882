// Attribute index files both ways with the independent tool: ogr2ogr writes a table and ogrinfo
// indexes one field; this system reads the tool's ".atx" (minimum and maximum), then writes its
// own in its place, and ogrinfo's where-clause counts through it equal its counts without any
// index. A copy of ours with one entry left out loses exactly that row in the tool, so the tool
// reads our file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <interfaces/geodatabase/indexes.h>
#include <test_support/tools.h>

#include "indexes/mtree_ng.h"
#include "table_schema.h"

namespace folderstore {
namespace {

namespace fs = std::filesystem;

constexpr int kRows = 300;

struct FieldCase {
  const char* name;  // the column and the index "ix_<name>"
  const char* csvType;
  ovixFieldType type;
  LONG length;
  std::function<Variant(int)> value;  // the value of row id (1-based)
  std::function<std::string(int)> text;
  std::vector<std::string> where;  // every predicate kind the tool may answer from an index
  Variant min, max;
};

std::vector<FieldCase> Cases() {
  std::vector<FieldCase> cases;
  cases.push_back(
      {"val",
       "Integer",
       ovixFieldTypeInteger,
       0,
       [](int id) { return Variant(static_cast<int32_t>((id * 37) % 101 - 50)); },
       [](int id) { return std::to_string((id * 37) % 101 - 50); },
       {"val = 7", "val < -20", "val <= 0", "val > 33", "val >= 50", "val IN (-50, 3, 49)",
        "val BETWEEN -5 AND 5", "val <> 7", "val IS NULL", "val IS NOT NULL"},
       Variant(-50),
       Variant(50)});
  cases.push_back({"small",
                   "Integer(Int16)",
                   ovixFieldTypeSmallInteger,
                   0,
                   [](int id) { return Variant(static_cast<int16_t>(id % 9 - 4)); },
                   [](int id) { return std::to_string(id % 9 - 4); },
                   {"small = -4", "small < 0", "small >= 3", "small IN (1, 2)"},
                   Variant(int16_t{-4}),
                   Variant(int16_t{4})});
  cases.push_back({"amount",
                   "Real",
                   ovixFieldTypeDouble,
                   0,
                   [](int id) { return Variant((id % 23) * 1.25 - 3.5); },
                   [](int id) {
                     char text[32];
                     std::snprintf(text, sizeof text, "%.2f", (id % 23) * 1.25 - 3.5);
                     return std::string(text);
                   },
                   {"amount = 1.5", "amount < 0", "amount > 20.25", "amount <= 2.75",
                    "amount BETWEEN 1 AND 10"},
                   Variant(-3.5),
                   Variant(24.0)});
  cases.push_back(
      {"name",
       "String(20)",
       ovixFieldTypeString,
       20,
       [](int id) { return Variant((std::wstring(L"Street ") + wchar_t(L'A' + id % 26)).c_str()); },
       [](int id) { return std::string("Street ") + char('A' + id % 26); },
       {"name = 'Street C'", "name < 'Street F'", "name >= 'Street W'",
        "name IN ('Street A', 'Street Z')", "name LIKE 'Street %'", "name > 'Street'"},
       Variant(L"Street A"),
       Variant(L"Street Z")});
  // Dates are keyed as their day numbers (43831 is 1 January 2020).
  cases.push_back({"day",
                   "Date",
                   ovixFieldTypeDate,
                   0,
                   [](int id) {
                     Variant date;
                     date.vt = VT_DATE;
                     date.date = 43831 + id % 28;
                     return date;
                   },
                   [](int id) {
                     char text[16];
                     std::snprintf(text, sizeof text, "2020-01-%02d", 1 + id % 28);
                     return std::string(text);
                   },
                   {"day = '2020/01/05'", "day < '2020/01/10'", "day >= '2020/01/20'"},
                   Variant(43831.0),
                   Variant(43858.0)});
  return cases;
}

class AttributeIndexInteropTest : public TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    if (!test_support::HaveTool("ogr2ogr") || !test_support::HaveTool("ogrinfo"))
      GTEST_SKIP() << "ogr2ogr/ogrinfo not installed";
  }
  // The tool writes kRows rows (an id column and the case's column) and indexes the case's
  // column; answers the folder.
  std::string ToolTable(const FieldCase& c) {
    const std::string source = folder_.path() + "/" + c.name + ".csv";
    {
      std::ofstream csv(source);
      csv << "id," << c.name << "\n";
      for (int id = 1; id <= kRows; ++id) csv << id << "," << c.text(id) << "\n";
      std::ofstream(source + "t") << "\"Integer\",\"" << c.csvType << "\"\n";
    }
    const std::string gdb = folder_.path() + "/" + c.name + ".gdb";
    const std::string made = test_support::RunAll("ogr2ogr '" + gdb + "' '" + source + "' -nln t");
    EXPECT_TRUE(fs::exists(gdb)) << made;
    test_support::Shell("ogrinfo '" + gdb + "' -sql \"CREATE INDEX ix_" + std::string(c.name) +
                        " ON t(" + c.name + ")\"");
    return gdb;
  }
  static int ToolCount(const std::string& gdb, const std::string& where) {
    const std::string out =
        test_support::Shell("ogrinfo -ro -q '" + gdb + "' t -where \"" + where + "\"");
    int count = 0;
    for (size_t at = out.find("OGRFeature("); at != std::string::npos;
         at = out.find("OGRFeature(", at + 1))
      ++count;
    return count;
  }
  std::unique_ptr<MTreeNG> Index(const FieldCase& c, const std::string& gdb,
                                 ComPtr<IField>& field) {
    field = MakeField({Wide(c.name).c_str(), c.type, c.length});
    ComPtr<IIndex> definition =
        MakeIndexDefinition(Wide(std::string("ix_") + c.name).c_str(), {field});
    auto index = std::make_unique<MTreeNG>(nullptr, Wide(gdb + "/a00000009.gdbtable").c_str(),
                                           definition.get(), field.get(), false);
    EXPECT_EQ(S_OK, index->AddField(0, field.get()));
    return index;
  }
  // Builds our file in place of the tool's from every row but `leaveOut`.
  void WriteOurs(MTreeNG& index, const FieldCase& c, int leaveOut) {
    ASSERT_TRUE(SUCCEEDED(index.DeleteIndex()));
    ASSERT_EQ(S_OK, index.StartLoadOnlyMode(IndexInfo::StartEmpty));
    for (int id = 1; id <= kRows; ++id) {
      if (id == leaveOut) continue;
      tagFieldValue slot{};
      VariantInit(&slot.value);
      Variant value = c.value(id);
      ASSERT_EQ(S_OK, VariantCopy(&slot.value, &value));
      EXPECT_EQ(S_OK, index.Insert(id, &slot));
      VariantClear(&slot.value);
    }
    ASSERT_EQ(S_OK, index.EndLoadOnlyMode());
  }
};

TEST_F(AttributeIndexInteropTest, TheToolsIndexReadsHereAndOursAnswersTheToolsWhereClauses) {
  for (const FieldCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const std::string gdb = ToolTable(c);
    const std::string atx = gdb + "/a00000009.ix_" + c.name + ".atx";
    ASSERT_TRUE(fs::exists(atx)) << test_support::RunAll("ls '" + gdb + "'");
    // Reference counts from a copy without index definitions: the tool scans every row.
    const std::string plain = gdb + ".plain.gdb";
    fs::copy(gdb, plain, fs::copy_options::recursive);
    fs::remove(plain + "/a00000009.gdbindexes");
    std::vector<int> expected;
    for (const std::string& where : c.where) expected.push_back(ToolCount(plain, where));
    EXPECT_GT(expected[0], 0) << "the first predicate of a case finds rows";

    ComPtr<IField> field;
    auto index = Index(c, gdb, field);
    Variant low, high;
    ASSERT_EQ(S_OK, index->GetMinValue(low));
    ASSERT_EQ(S_OK, index->GetMaxValue(high));
    EXPECT_TRUE(low == c.min);
    EXPECT_TRUE(high == c.max);
    ASSERT_EQ(S_OK, index->CloseIndex());

    WriteOurs(*index, c, 0);
    for (size_t i = 0; i < c.where.size(); ++i)
      EXPECT_EQ(expected[i], ToolCount(gdb, c.where[i])) << c.where[i];
    ASSERT_EQ(S_OK, index->GetMinValue(low));
    EXPECT_TRUE(low == c.min);
    ASSERT_EQ(S_OK, index->CloseIndex());

    // Without row 10's entry the tool no longer finds row 10 by its value.
    std::string literal = c.text(10);
    if (c.type == ovixFieldTypeDate) std::replace(literal.begin(), literal.end(), '-', '/');
    if (c.type == ovixFieldTypeString || c.type == ovixFieldTypeDate) literal = "'" + literal + "'";
    const std::string where = std::string(c.name) + " = " + literal;
    const int all = ToolCount(gdb, where);
    ASSERT_GT(all, 0);
    WriteOurs(*index, c, 10);
    EXPECT_EQ(all - 1, ToolCount(gdb, where)) << where;
    EXPECT_EQ(std::string::npos,
              test_support::Shell("ogrinfo -ro -q '" + gdb + "' t -where \"" + where + "\"")
                  .find("OGRFeature(t):10\n"));
  }
}

}  // namespace
}  // namespace folderstore
