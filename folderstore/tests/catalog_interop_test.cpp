// The geodatabase folder against the independent tools: a folder that ogr2ogr writes opens here
// with its tables found by name, and folders that the catalog creates open in ogrinfo.
#include <fstream>

#include "catalog_fixture.h"
#include "storage/scan_context.h"

namespace folderstore {
namespace {

namespace fs = std::filesystem;
using test_support::HaveTool;
using test_support::RunAll;
using test_support::Shell;

TEST_F(CatalogTest, AFolderThatTheToolWroteOpensWithItsTablesFoundByName) {
  if (!HaveTool("ogr2ogr")) GTEST_SKIP() << "ogr2ogr is not installed";
  const std::string csv = folder_.path() + "/parcels.csv";
  std::ofstream(csv) << "id,name,area\n1,north,12.5\n2,south,7.25\n3,,0\n";
  int status = -1;
  const std::string output =
      Shell("ogr2ogr -f OpenFileGDB '" + Gdb() + "' '" + csv + "' -nln Parcels", &status, true);
  ASSERT_EQ(status, 0) << output;

  ASSERT_EQ(S_OK, catalog_->OpenDatabase());
  fgdbVersion format = 0;
  catalog_->DatabaseVersion(&format);
  EXPECT_EQ(format, 5);
  EXPECT_EQ(catalog_->SystemTableNumber(L"GDB_Items"), 5);  // the item-catalog schema
  EXPECT_EQ(S_OK, catalog_->TableExists(L"GDB_Items"));
  EXPECT_EQ(S_OK, catalog_->TableExists(L"parcels"));
  EXPECT_EQ(S_FALSE, catalog_->TableExists(L"Parcel"));
  const LONG number = Number(L"Parcels");
  ASSERT_GT(number, 1);
  String file;
  catalog_->GetFileName(number, false, file);
  EXPECT_TRUE(Exists(file.ToMultiByte()));

  Datafile* parcels = nullptr;
  ASSERT_EQ(S_OK, catalog_->GetDatafile(L"PARCELS", Catalog::AccessRead, &parcels));
  EXPECT_EQ(parcels->GetRowCount(), 3);
  ComPtr<IFields> fields;
  ASSERT_EQ(S_OK, parcels->GetFieldSet(fields.put()));
  LONG position = -1;
  EXPECT_EQ(S_OK, fields->FindField(BString(L"name"), &position));
  EXPECT_GE(position, 0);
  // The data file is shared: a second holder takes the same object, and it stays open until the
  // last holder gives it back.
  Datafile* again = nullptr;
  ASSERT_EQ(S_OK, catalog_->GetDatafile(L"parcels", Catalog::AccessRead, &again));
  EXPECT_EQ(again, parcels);
  EXPECT_EQ(S_OK, catalog_->ReleaseDatafile(L"Parcels"));
  EXPECT_TRUE(catalog_->DatafileValid(L"parcels", parcels));
  EXPECT_EQ(S_OK, catalog_->ReleaseDatafile(L"Parcels"));
  EXPECT_FALSE(catalog_->DatafileValid(L"parcels", parcels));
  EXPECT_EQ(S_FALSE, catalog_->ReleaseDatafile(L"Parcels"));
}

TEST_F(CatalogTest, FoldersThatTheCatalogCreatedOpenInTheTool) {
  if (!HaveTool("ogrinfo")) GTEST_SKIP() << "ogrinfo is not installed";
  struct Case {
    LONG major, minor, bugfix;
  };
  const Case cases[] = {{2, 3, 0}, {2, 2, 0}, {3, 0, 0}};
  int index = 0;
  for (const Case& c : cases) {
    const std::string path = folder_.path() + "/made" + std::to_string(index++) + ".gdb";
    FakeWorkspace workspace(path);
    Catalog catalog(&workspace, test_support::Widen(path).c_str());
    workspace.catalog = &catalog;
    ASSERT_EQ(S_OK, catalog.CreateDatabase(c.major, c.minor, c.bugfix));
    int status = -1;
    const std::string output = Shell("ogrinfo -ro '" + path + "'", &status, true);
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    EXPECT_EQ(output.find("Warning"), std::string::npos) << output;
    EXPECT_EQ(output.find("1:"), std::string::npos) << output;  // no layers yet
  }
}

}  // namespace
}  // namespace folderstore
