// The geodatabase folder and its lifecycle: the marker file and change counters a new geodatabase
// gets, its system tables by release, opening, closing, renaming and deleting it.
#include <interfaces/geodatabase/result_codes.h>
#include <platform/errorinfo.h>
#include <zyqcore/guid.h>

#include <fstream>

#include "catalog_fixture.h"
#include "storage/marker_file.h"
#include "storage/scan_context.h"

namespace folderstore {
namespace {

namespace fs = std::filesystem;

TEST_F(CatalogTest, ANewGeodatabaseOfTheNewestReleaseHasTheItemCatalogSchema) {
  ASSERT_EQ(S_OK, catalog_->CreateDatabase(3, 0, 0));
  EXPECT_EQ(test_support::ReadAll(File("gdb")), (std::vector<uint8_t>{5, 0, 0, 0}));
  const std::vector<uint8_t> stamps = test_support::ReadAll(File("timestamps"));
  EXPECT_EQ(stamps, std::vector<uint8_t>(400, 0xFF));
  fgdbVersion format = 0;
  ASSERT_EQ(S_OK, catalog_->DatabaseVersion(&format));
  EXPECT_EQ(format, 5);
  struct Expected {
    const wchar_t* name;
    LONG number;
    Datafile::DatafileFormat format;
    LONG slot;  // the system-table number: a slot of the timestamps file
  };
  const Expected tables[] = {
      {L"GDB_SystemCatalog", 1, Datafile::Standard, 2},
      {L"GDB_DBTune", 2, Datafile::Standard, 3},
      {L"GDB_SpatialRefs", 3, Datafile::Standard, 4},
      {L"GDB_Items", 4, Datafile::Standard, 5},
      {L"GDB_ItemRelationships", 5, Datafile::Standard, 6},
      {L"GDB_ItemRelationshipTypes", 6, Datafile::Standard, 7},
      {L"GDB_ItemTypes", 7, Datafile::Standard, 8},
      {L"GDB_ReplicaLog", 8, Datafile::Virtual, 9},
  };
  for (const Expected& table : tables) {
    Datafile::DatafileFormat found = Datafile::Standard;
    EXPECT_EQ(Number(table.name, &found), table.number);
    EXPECT_EQ(found, table.format);
    EXPECT_EQ(catalog_->SystemTableNumber(table.name), table.slot);
    String name;
    catalog_->GetFileName(table.number, false, name);
    EXPECT_EQ(Exists(name.ToMultiByte()), table.format == Datafile::Standard) << name.ToMultiByte();
  }
  EXPECT_EQ(Number(L"gdb_items"), 4);  // names are found whatever their letter case
  EXPECT_EQ(catalog_->SystemTableNumber(L"gdb_items"), -1);  // system-table numbers are exact
  EXPECT_EQ(catalog_->SystemTableNumber(L"GDB_Release"), -1);
}

TEST_F(CatalogTest, ANewGeodatabaseOfAClassicReleaseKeepsItsGuidAndRecordsItsRelease) {
  ASSERT_EQ(S_OK, catalog_->CreateDatabase(2, 2, 0));
  const std::vector<uint8_t> marker = test_support::ReadAll(File("gdb"));
  ASSERT_GT(marker.size(), 4u);
  EXPECT_EQ(std::vector<uint8_t>(marker.begin(), marker.begin() + 4),
            (std::vector<uint8_t>{2, 0, 0, 0}));
  fgdbVersion format = 0;
  GUID guid = GUID_NULL;
  ASSERT_EQ(S_OK, MarkerFile::Parse(marker, format, guid));
  EXPECT_EQ(format, 2);
  EXPECT_NE(guid, GUID_NULL);
  EXPECT_EQ(guid, catalog_->GetDatabaseGuid());
  EXPECT_EQ(Number(L"GDB_Release"), 4);
  EXPECT_EQ(Number(L"GDB_FieldInfo"), 8);
  Datafile::DatafileFormat relClasses = Datafile::Standard;
  EXPECT_EQ(Number(L"GDB_RelClasses", &relClasses), 9);
  EXPECT_EQ(relClasses, Datafile::Virtual);
  EXPECT_EQ(Number(L"GDB_ReplicaLog"), -1);  // from release 2.3.0 on
  EXPECT_EQ(catalog_->SystemTableNumber(L"GDB_Release"), 5);
  EXPECT_EQ(catalog_->SystemTableNumber(L"GDB_ExtensionDatasets"), 37);

  // The release row.
  Datafile* release = nullptr;
  ASSERT_EQ(S_OK, catalog_->GetDatafile(L"GDB_Release", Catalog::AccessRead, &release));
  ComPtr<IFields> fields;
  ASSERT_EQ(S_OK, release->GetFieldSet(fields.put()));
  auto row = FieldValues::ForFields(fields.get());
  ScanContext context(0);
  ASSERT_EQ(S_OK, release->ExecuteScan(context, row->FieldMap()));
  ASSERT_EQ(S_OK, release->ReadNextRow(context, row->Values(), row->FieldMap()));
  EXPECT_EQ((*row)[0].value.lVal, 2);
  EXPECT_EQ((*row)[1].value.lVal, 2);
  EXPECT_EQ((*row)[2].value.lVal, 0);
  EXPECT_EQ(FGDB_S_END_OF_FILE, release->ReadNextRow(context, row->Values(), row->FieldMap()));
  EXPECT_EQ(S_OK, catalog_->ReleaseDatafile(L"GDB_Release"));
}

TEST_F(CatalogTest, TheFormatFollowsTheRelease) {
  struct Case {
    LONG major, minor, bugfix;
    fgdbVersion format;
    bool guid;
  };
  const Case cases[] = {{2, 3, 0, 2, true}, {2, 4, -5, 3, true}, {3, 0, -1, 4, false}};
  int index = 0;
  for (const Case& c : cases) {
    const std::string path = folder_.path() + "/f" + std::to_string(index++) + ".gdb";
    FakeWorkspace workspace(path);
    Catalog catalog(&workspace, test_support::Widen(path).c_str());
    workspace.catalog = &catalog;
    ASSERT_EQ(S_OK, catalog.CreateDatabase(c.major, c.minor, c.bugfix)) << c.format;
    fgdbVersion format = 0;
    catalog.DatabaseVersion(&format);
    EXPECT_EQ(format, c.format);
    EXPECT_EQ(test_support::ReadAll(path + "/gdb").size() > 4, c.guid);
    // The system catalog keeps DatasetGUID up to format 3.
    Datafile* systemCatalog = nullptr;
    ASSERT_EQ(S_OK, catalog.GetDatafile(L"GDB_SystemCatalog", Catalog::AccessRead, &systemCatalog));
    ComPtr<IFields> fields;
    systemCatalog->GetFieldSet(fields.put());
    LONG count = 0;
    fields->get_FieldCount(&count);
    EXPECT_EQ(count, c.guid ? 4 : 3);
    catalog.ReleaseDatafile(L"GDB_SystemCatalog");
  }
}

TEST_F(CatalogTest, AnotherWorkspaceOpensWhatWasCreated) {
  ASSERT_EQ(S_OK, catalog_->CreateDatabase(2, 3, 0));
  const GUID guid = catalog_->GetDatabaseGuid();
  FakeWorkspace other(Gdb());
  auto reopened = Reopen(other);
  ASSERT_EQ(S_OK, reopened->OpenDatabase());
  EXPECT_EQ(reopened->GetDatabaseGuid(), guid);
  EXPECT_EQ(reopened->SystemTableNumber(L"GDB_ReplicaLog"), 38);
  LONG number = -1;
  Datafile::DatafileFormat format = Datafile::Standard;
  bool delta = true;
  EXPECT_EQ(S_OK, reopened->FindTableID(L"gdb_objectclasses", number, format, delta));
  EXPECT_EQ(number, 6);
  EXPECT_FALSE(delta);
  EXPECT_EQ(S_OK, reopened->CloseDatabase());
  EXPECT_EQ(S_FALSE, reopened->TableExists(L"GDB_ObjectClasses"));
}

TEST_F(CatalogTest, AMarkerOfAnUnknownFormatOrAnUnreadableGuidIsHandled) {
  ASSERT_EQ(S_OK, catalog_->CreateDatabase(3, 0, 0));
  catalog_->CloseDatabase();
  std::ofstream(File("gdb"), std::ios::binary | std::ios::trunc).write("\x06\0\0\0", 4);
  FakeWorkspace other(Gdb());
  auto reopened = Reopen(other);
  EXPECT_EQ(E_FAIL, reopened->OpenDatabase());
  EXPECT_EQ(other.schemaLocks[Catalog::gdbLock], 0);  // the shared lock went with the failure
  // Another writer's longer marker of format 5.
  std::ofstream(File("gdb"), std::ios::binary | std::ios::trunc)
      .write("\x05\0\0\0\xDE\xAD\xBE\xEF", 8);
  EXPECT_EQ(S_OK, reopened->OpenDatabase());
  EXPECT_EQ(other.schemaLocks[Catalog::gdbLock], 1);  // held while open
  reopened->CloseDatabase();
  EXPECT_EQ(other.schemaLocks[Catalog::gdbLock], 0);
}

TEST_F(CatalogTest, AGeodatabaseOpenElsewhereIsNeitherRenamedNorDeleted) {
  ASSERT_EQ(S_OK, catalog_->CreateDatabase(3, 0, 0));
  ASSERT_EQ(S_OK, catalog_->CloseDatabase());
  ASSERT_EQ(S_OK, catalog_->OpenDatabase());
  const HRESULT refused = GDB_E_SCHEMA_LOCK_CONFLICT;
  workspace_.exclusiveResult = refused;
  EXPECT_EQ(refused, catalog_->DeleteDatabase());
  EXPECT_EQ(refused, catalog_->RenameDatabase(test_support::Widen(Gdb() + "2").c_str()));
  EXPECT_TRUE(Exists("gdb"));
  EXPECT_EQ(Number(L"GDB_Items"), 4);  // still open
  workspace_.exclusiveResult = S_OK;
  EXPECT_EQ(S_OK, catalog_->DeleteDatabase());
  EXPECT_FALSE(fs::exists(Gdb()));
}

TEST_F(CatalogTest, WithoutAReleaseToCreateNothingIsMadeAndThePropertyIsNamed) {
  LONG major = 0, minor = 0, bugfix = 0;
  EXPECT_EQ(GDB_E_RELEASE_NOT_CREATABLE, Catalog::ReleaseToCreate(nullptr, major, minor, bugfix));
  ComPtr<IErrorInfo> error;
  ASSERT_EQ(S_OK, GetErrorInfo(0, error.put()));
  BString text;
  ASSERT_TRUE(error);
  error->GetDescription(&text);
  EXPECT_NE(std::wstring(text.get() ? text.get() : L"").find(L"VERSIONTOCREATE"),
            std::wstring::npos);
  EXPECT_EQ(GDB_E_RELEASE_NOT_CREATABLE, Catalog::ReleaseToCreate(L"9.1", major, minor, bugfix));
  ASSERT_EQ(S_OK, Catalog::ReleaseToCreate(L"9.3", major, minor, bugfix));
  EXPECT_EQ(major * 100 + minor * 10 + bugfix, 230);
  EXPECT_FALSE(fs::exists(Gdb()));
}

TEST_F(CatalogTest, AFailedCreationLeavesNoHalfMadeFolder) {
  workspace_.insertDefaultsResult = E_ACCESSDENIED;
  EXPECT_EQ(E_ACCESSDENIED, catalog_->CreateDatabase(3, 0, 0));
  EXPECT_FALSE(fs::exists(Gdb()));
  // In a folder that was there already only the geodatabase's own files go.
  fs::create_directory(Gdb());
  std::ofstream(File("keep.txt")) << "x";
  EXPECT_EQ(E_ACCESSDENIED, catalog_->CreateDatabase(3, 0, 0));
  EXPECT_TRUE(Exists("keep.txt"));
  EXPECT_FALSE(Exists("gdb"));
  workspace_.insertDefaultsResult = S_OK;
  EXPECT_EQ(S_OK, catalog_->CreateDatabase(3, 0, 0));
}

TEST_F(CatalogTest, RenamingMovesTheFolderUnlessTheTargetExists) {
  ASSERT_EQ(S_OK, catalog_->CreateDatabase(3, 0, 0));
  const std::string taken = folder_.path() + "/taken.gdb";
  fs::create_directory(taken);
  EXPECT_EQ(GDB_E_TARGET_EXISTS, catalog_->RenameDatabase(test_support::Widen(taken).c_str()));
  EXPECT_EQ(Number(L"GDB_Items"), 4);  // still open at the old path
  const std::string moved = folder_.path() + "/moved.gdb";
  ASSERT_EQ(S_OK, catalog_->RenameDatabase(test_support::Widen(moved).c_str()));
  EXPECT_FALSE(fs::exists(Gdb()));
  EXPECT_TRUE(fs::exists(moved + "/a00000001.gdbtable"));
  EXPECT_EQ(Number(L"GDB_Items"), 4);
  EXPECT_EQ(S_OK, catalog_->DeleteDatabase());
  EXPECT_FALSE(fs::exists(moved));
}

TEST_F(CatalogTest, FormatUpgradesAreNeededBelowTheReleasesFormat) {
  ASSERT_EQ(S_OK, catalog_->CreateDatabase(2, 3, 0));
  workspace_.release[0] = 3;
  workspace_.release[1] = 0;
  workspace_.release[2] = 0;
  EXPECT_TRUE(catalog_->NeedsFormatUpgrade());  // format 2 at release 3.0.0
  workspace_.release[1] = 3;
  workspace_.release[0] = 2;
  EXPECT_FALSE(catalog_->NeedsFormatUpgrade());  // format 2 at 2.3.0
  workspace_.release[1] = 4;
  workspace_.release[2] = -3;
  EXPECT_FALSE(catalog_->NeedsFormatUpgrade());  // a release between the rows
}

TEST(CatalogGuid, XorCombinesEveryByteWithItsCounterpart) {
  const GUID a = {0x01234567, 0x89AB, 0xCDEF, {0, 1, 2, 3, 4, 5, 6, 7}};
  const GUID b = {0xFFFFFFFF, 0x0F0F, 0xF0F0, {0xFF, 0, 0xFF, 0, 0x80, 0x40, 0x20, 0x10}};
  const GUID expected = {0xFEDCBA98, 0x86A4, 0x3D1F, {0xFF, 1, 0xFD, 3, 0x84, 0x45, 0x26, 0x17}};
  EXPECT_EQ(Catalog::XOR_GUID(a, b), expected);
  EXPECT_EQ(Catalog::XOR_GUID(Catalog::XOR_GUID(a, b), b), a);
}

}  // namespace
}  // namespace folderstore
