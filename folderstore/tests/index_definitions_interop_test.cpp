// The index definitions file both ways with the independent tool: ogr2ogr writes a table and
// ogrinfo indexes one of its fields; the index manager reads the tool's definitions (names, kinds,
// fields) and its index files, and the definitions file it writes back for them is the tool's byte
// for byte, which the tool then still uses for its where clauses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <test_support/tools.h>

#include "indexes/index_manager.h"
#include "indexes/mtree_ng.h"
#include "table_schema.h"

namespace folderstore {
namespace {

namespace fs = std::filesystem;

class IndexDefinitionsInteropTest : public TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    if (!test_support::HaveTool("ogr2ogr") || !test_support::HaveTool("ogrinfo"))
      GTEST_SKIP() << "ogr2ogr/ogrinfo not installed";
  }
};

TEST_F(IndexDefinitionsInteropTest, TheToolsDefinitionsReadHereAndWriteBackByteForByte) {
  const std::string source = folder_.path() + "/t.csv";
  {
    std::ofstream csv(source);
    csv << "id,name\n3,delta\n1,alpha\n2,charlie\n";
    std::ofstream(source + "t") << "\"Integer\",\"String\"\n";
  }
  const std::string gdb = folder_.path() + "/x.gdb";
  const std::string made = test_support::RunAll("ogr2ogr '" + gdb + "' '" + source + "' -nln t");
  ASSERT_TRUE(fs::exists(gdb)) << made;
  test_support::Shell("ogrinfo '" + gdb + "' -sql \"CREATE INDEX ix_name ON t(name)\"");
  const std::string definitions = gdb + "/a00000009.gdbindexes";
  const std::vector<uint8_t> tools = test_support::ReadAll(definitions);
  ASSERT_FALSE(tools.empty());

  FakeWorkspace workspace(gdb);
  StandardDatafile table(&workspace, String(L"t"), String(L"a00000009.gdbtable"));
  ASSERT_EQ(S_OK, table.Open(Datafile::Read));
  IndexManager manager(&workspace, &table, String(L"t"),
                       String(Wide(gdb + "/a00000009.gdbtable").c_str()));
  ComPtr<IIndexes> indexes;
  ASSERT_EQ(S_OK, manager.GetIndexes(indexes.put()));
  LONG count = 0;
  indexes->get_IndexCount(&count);
  ASSERT_EQ(1, count);
  ComPtr<IIndex> index;
  ComPtr<IFields> fields;
  ComPtr<IField> field;
  BString name, fieldName;
  indexes->get_Index(0, index.put());
  index->get_Name(&name);
  index->get_Fields(fields.put());
  fields->get_Field(0, field.put());
  field->get_Name(&fieldName);
  EXPECT_EQ(std::wstring(L"ix_name"), name.get());
  EXPECT_EQ(std::wstring(L"name"), fieldName.get());
  ASSERT_EQ(1, manager.InfoCount());
  EXPECT_EQ(IndexManager::AttributeIndex, manager.InfoAt(0)->GetType());
  EXPECT_TRUE(manager.HasIndex(2));  // OBJECTID, id, name
  // The tool's index files answer through the manager.
  Variant low, high;
  ASSERT_EQ(S_OK, manager.GetMinValue(L"NAME", low));
  ASSERT_EQ(S_OK, manager.GetMaxValue(L"name", high));
  EXPECT_TRUE(Variant(L"alpha") == low);
  EXPECT_TRUE(Variant(L"delta") == high);
  EXPECT_EQ(E_FAIL, manager.GetMaxValue(L"id", high));

  ASSERT_EQ(S_OK, manager.WriteIndexes(false));
  EXPECT_EQ(tools, test_support::ReadAll(definitions));
  const std::string debug =
      test_support::RunAll("ogrinfo --debug on -ro -q '" + gdb + "' t -where \"name = 'charlie'\"");
  EXPECT_NE(std::string::npos, debug.find("Using index on field name")) << debug;
  EXPECT_NE(std::string::npos, debug.find("OGRFeature(t):3")) << debug;
}

}  // namespace
}  // namespace folderstore
