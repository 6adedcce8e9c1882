// The tables of the catalog: creating, finding, renaming and deleting tables, delta names, change
// counters and table statistics, and the system tables that start virtual.
#include <interfaces/geodatabase/result_codes.h>
#include <recordkitlib/system_table_names.h>

#include <sys/stat.h>

#include <fstream>

#include "catalog_fixture.h"
#include "storage/fgdb_system_tables.h"
#include "storage/scan_context.h"
#include "table_schema.h"

namespace folderstore {
namespace {

namespace fs = std::filesystem;

ComPtr<IFields> PlainFields() {
  return MakeFields(
      {MakeField({L"OBJECTID", ovixFieldTypeOID}), MakeField({L"label", ovixFieldTypeString, 40})});
}

TEST_F(CatalogTest, ANewTableTakesTheNumberAfterTheLastRowAndIsFoundByName) {
  ASSERT_EQ(S_OK, catalog_->CreateDatabase(3, 0, 0));
  ComPtr<IFields> fields = PlainFields();
  ASSERT_EQ(S_OK, catalog_->CreateTable(L"Roads", fields.get(), L"", nullptr));
  EXPECT_EQ(Number(L"roads"), 9);
  EXPECT_TRUE(Exists("a00000009.gdbtable"));
  EXPECT_EQ(GDB_E_TABLE_EXISTS, catalog_->CreateTable(L"ROADS", fields.get(), L"", nullptr));
  // A name with a quote is looked up literally.
  EXPECT_EQ(S_FALSE, catalog_->TableExists(L"Roads' OR 'a'='a"));
  Datafile::DatafileFormat format = Datafile::Virtual;
  EXPECT_EQ(S_OK, catalog_->GetFormat(L"Roads", format));
  EXPECT_EQ(format, Datafile::Standard);
  EXPECT_EQ(S_FALSE, catalog_->GetFormat(L"Rivers", format));
  Datafile* rivers = nullptr;
  EXPECT_EQ(GDB_E_DATASET_NOT_FOUND,
            catalog_->GetDatafile(L"Rivers", Catalog::AccessRead, &rivers));

  // Another workspace sees the table.
  FakeWorkspace other(Gdb());
  auto reopened = Reopen(other);
  ASSERT_EQ(S_OK, reopened->OpenDatabase());
  EXPECT_EQ(S_OK, reopened->TableExists(L"roads"));
}

TEST_F(CatalogTest, ADeltaNameTakesItsBaseTablesNumberAndItsOwnFile) {
  ASSERT_EQ(S_OK, catalog_->CreateDatabase(3, 0, 0));
  ComPtr<IFields> fields = PlainFields();
  ASSERT_EQ(S_OK, catalog_->CreateTable(L"Roads", fields.get(), L"", nullptr));
  LONG number = -1;
  Datafile::DatafileFormat format = Datafile::Virtual;
  bool delta = false;
  EXPECT_EQ(S_FALSE, catalog_->FindTableID(L"delta_Roads", number, format, delta));
  EXPECT_TRUE(delta);
  EXPECT_EQ(number, 9);
  EXPECT_EQ(E_FAIL, catalog_->FindTableID(L"DELTA_Rivers", number, format, delta));
  EXPECT_EQ(E_FAIL, catalog_->FindTableID(L"DELTA_DELTA_Roads", number, format, delta));

  Datafile* deltaTable = nullptr;
  ASSERT_EQ(S_OK, catalog_->CreateTable(L"DELTA_Roads", fields.get(), L"", &deltaTable));
  EXPECT_TRUE(Exists("d00000009.gdbtable"));
  EXPECT_EQ(S_OK, catalog_->FindTableID(L"DELTA_ROADS", number, format, delta));
  EXPECT_EQ(S_OK, catalog_->ReleaseDatafile(L"DELTA_Roads"));
  // A delta table has no catalog row: the catalog keeps its rows.
  Datafile* systemCatalog = nullptr;
  ASSERT_EQ(S_OK, catalog_->GetDatafile(L"GDB_SystemCatalog", Catalog::AccessRead, &systemCatalog));
  EXPECT_EQ(systemCatalog->GetRowCount(), 9);
  catalog_->ReleaseDatafile(L"GDB_SystemCatalog");
  // Deleting the delta table removes its file and leaves the base table.
  EXPECT_EQ(S_OK, catalog_->DeleteTable(L"DELTA_Roads"));
  EXPECT_FALSE(Exists("d00000009.gdbtable"));
  EXPECT_EQ(Number(L"Roads"), 9);
}

TEST_F(CatalogTest, RenamingKeepsTheFileAndRefusesATakenName) {
  ASSERT_EQ(S_OK, catalog_->CreateDatabase(3, 0, 0));
  ComPtr<IFields> fields = PlainFields();
  ASSERT_EQ(S_OK, catalog_->CreateTable(L"Roads", fields.get(), L"", nullptr));
  ASSERT_EQ(S_OK, catalog_->CreateTable(L"Rivers", fields.get(), L"", nullptr));
  Datafile* roads = nullptr;
  ASSERT_EQ(S_OK, catalog_->GetDatafile(L"Roads", Catalog::AccessRead, &roads));
  EXPECT_EQ(GDB_E_TABLE_EXISTS, catalog_->RenameTable(L"Roads", L"rivers"));
  EXPECT_EQ(GDB_E_DATASET_NOT_FOUND, catalog_->RenameTable(L"Lakes", L"Ponds"));
  EXPECT_EQ(Number(L"Roads"), 9);
  ASSERT_EQ(S_OK, catalog_->RenameTable(L"Roads", L"Streets"));
  EXPECT_EQ(Number(L"Roads"), -1);
  EXPECT_EQ(Number(L"Streets"), 9);
  EXPECT_TRUE(Exists("a00000009.gdbtable"));
  // The open data file moved with its name.
  EXPECT_TRUE(catalog_->DatafileValid(L"streets", roads));
  EXPECT_EQ(std::wstring(roads->GetTableName().c_str()), L"Streets");
  EXPECT_EQ(S_OK, catalog_->ReleaseDatafile(L"Streets"));
}

TEST_F(CatalogTest, DeletingATableRemovesItsFilesAndItsRowWhateverItsHolders) {
  ASSERT_EQ(S_OK, catalog_->CreateDatabase(3, 0, 0));
  ComPtr<IFields> fields = PlainFields();
  ASSERT_EQ(S_OK, catalog_->CreateTable(L"Roads", fields.get(), L"", nullptr));
  std::ofstream(File("a00000009.userlock")) << "x";
  Datafile* roads = nullptr;
  ASSERT_EQ(S_OK, catalog_->GetDatafile(L"Roads", Catalog::AccessRead, &roads));
  ASSERT_EQ(S_OK, catalog_->DeleteTable(L"Roads"));
  EXPECT_FALSE(catalog_->DatafileValid(L"Roads", roads));
  EXPECT_FALSE(Exists("a00000009.gdbtable"));
  EXPECT_TRUE(Exists("a00000009.userlock"));  // other users' locks stay
  EXPECT_EQ(Number(L"Roads"), -1);
  EXPECT_EQ(GDB_E_DATASET_NOT_FOUND, catalog_->DeleteTable(L"Roads"));
  // The number is not given out again while a higher one exists, and is reused as the last.
  ASSERT_EQ(S_OK, catalog_->CreateTable(L"Rivers", fields.get(), L"", nullptr));
  EXPECT_GE(Number(L"Rivers"), 9);
}

TEST_F(CatalogTest, ReleasingAWrittenSystemTableRaisesItsCounterByOne) {
  ASSERT_EQ(S_OK, catalog_->CreateDatabase(3, 0, 0));
  LONG before = 0;
  ASSERT_EQ(S_OK, catalog_->GetTableTimestamp(L"GDB_Items", before));
  EXPECT_EQ(before, -1);
  Datafile* items = nullptr;
  ASSERT_EQ(S_OK, catalog_->GetDatafile(L"GDB_Items", Catalog::AccessWrite, &items));
  ASSERT_EQ(S_OK, catalog_->ReleaseDatafile(L"GDB_Items"));
  LONG after = 0;
  ASSERT_EQ(S_OK, catalog_->GetTableTimestamp(L"GDB_Items", after));
  EXPECT_EQ(after, before + 1);
  const std::vector<uint8_t> stamps = test_support::ReadAll(File("timestamps"));
  ASSERT_EQ(stamps.size(), 400u);
  EXPECT_EQ(stamps[16], 0);  // slot 5 at byte 16 now holds 0
  EXPECT_EQ(stamps[20], 0xFF);
  // Without counters, the table's own file tells when it last changed.
  catalog_->Timestamps().Close();
  LONG fallback = 0;
  ASSERT_EQ(S_OK, catalog_->GetTableTimestamp(L"GDB_Items", fallback));
  struct stat status = {};
  ASSERT_EQ(0, stat(File("a00000004.gdbtable").c_str(), &status));
  EXPECT_EQ(fallback, static_cast<LONG>(status.st_ctime));
  // Not a system table: no counter.
  LONG none = 0;
  EXPECT_EQ(S_OK, catalog_->GetTableTimestamp(L"Roads", none));
  EXPECT_EQ(none, -1);
}

TEST_F(CatalogTest, TableStatisticsSumTheTablesFiles) {
  ASSERT_EQ(S_OK, catalog_->CreateDatabase(3, 0, 0));
  ComPtr<IFields> fields = PlainFields();
  ASSERT_EQ(S_OK, catalog_->CreateTable(L"Roads", fields.get(), L"", nullptr));
  uint64_t size = 0;
  int64_t times[3] = {};
  int32_t mode = -1;
  ASSERT_EQ(S_OK, catalog_->GetTableStats(L"Roads", size, times[0], times[1], times[2], mode));
  uint64_t expected = 0;
  for (const auto& entry : fs::directory_iterator(Gdb())) {
    if (entry.path().stem() == "a00000009") expected += entry.file_size();
  }
  EXPECT_EQ(size, expected);
  EXPECT_GT(size, 0u);
  EXPECT_GT(times[2], 0);
  EXPECT_EQ(mode, 6);
  EXPECT_EQ(S_FALSE, catalog_->GetTableStats(L"Rivers", size, times[0], times[1], times[2], mode));
}

TEST_F(CatalogTest, AVirtualSystemTableReadsEmptyAndBecomesAFileOnItsFirstWrite) {
  ASSERT_EQ(S_OK, catalog_->CreateDatabase(2, 2, 0));
  const LONG number = Number(L"GDB_RelClasses");
  String name;
  catalog_->GetFileName(number, false, name);
  EXPECT_FALSE(Exists(name.ToMultiByte()));

  Datafile* relClasses = nullptr;
  ASSERT_EQ(S_OK, catalog_->GetDatafile(L"GDB_RelClasses", Catalog::AccessRead, &relClasses));
  EXPECT_EQ(relClasses->GetFormat(), Datafile::Virtual);
  EXPECT_EQ(relClasses->GetRowCount(), 0);
  ComPtr<IFields> fields;
  ASSERT_EQ(S_OK, relClasses->GetFieldSet(fields.put()));
  LONG count = 0;
  fields->get_FieldCount(&count);
  EXPECT_EQ(count, geostore::s_tblRelationshipClasses.fieldCount);
  auto row = FieldValues::ForFields(fields.get());
  ScanContext context(0);
  ASSERT_EQ(S_OK, relClasses->InitializeScanContext(context, row->FieldMap()));
  EXPECT_EQ(FGDB_S_END_OF_FILE, relClasses->ReadNextRow(context, row->Values(), row->FieldMap()));
  EXPECT_EQ(E_NOTIMPL, relClasses->DeleteField(L"Name"));
  LONG id = 0;
  EXPECT_EQ(E_NOTIMPL, relClasses->InsertRow(row->Values(), id, true, false));

  // The first write open makes the file under the same number.
  Datafile* written = nullptr;
  ASSERT_EQ(S_OK, catalog_->GetDatafile(L"GDB_RelClasses", Catalog::AccessWrite, &written));
  EXPECT_EQ(written->GetFormat(), Datafile::Standard);
  EXPECT_TRUE(Exists(name.ToMultiByte()));
  EXPECT_EQ(workspace_.reacquired, std::vector<std::wstring>{L"GDB_RelClasses"});
  Datafile::DatafileFormat format = Datafile::Virtual;
  EXPECT_EQ(Number(L"GDB_RelClasses", &format), number);
  EXPECT_EQ(format, Datafile::Standard);
  // The virtual object is gone; the classes that held it take the new one anew, so the count
  // starts again with the writer.
  EXPECT_FALSE(catalog_->DatafileValid(L"GDB_RelClasses", relClasses));
  EXPECT_TRUE(catalog_->DatafileValid(L"GDB_RelClasses", written));
  EXPECT_EQ(S_OK, catalog_->ReleaseDatafile(L"GDB_RelClasses"));
  EXPECT_EQ(S_FALSE, catalog_->ReleaseDatafile(L"GDB_RelClasses"));
}

TEST_F(CatalogTest, SystemTableDefinitionsBuildFieldSetsAndIndexes) {
  ComPtr<IFields> fields;
  ASSERT_EQ(S_OK, CreateFieldSetFromTableDef(&s_tblDBTune, fields.put()));
  ComPtr<IField> config;
  fields->get_Field(2, config.put());
  LONG length = 0;
  VARIANT_BOOL nullable = VARIANT_FALSE;
  config->get_Length(&length);
  config->get_IsNullable(&nullable);
  EXPECT_EQ(length, 2048);
  EXPECT_EQ(nullable, VARIANT_TRUE);

  // A String column of length 0 keeps the field type's default length.
  const geostore::FieldDef columns[] = {{L"OBJECTID", ovixFieldTypeOID, 0, VARIANT_FALSE},
                                        {L"Tag", ovixFieldTypeString, 0, VARIANT_TRUE}};
  const geostore::IndexFieldDef byId[] = {{L"objectid", true}};
  const geostore::IndexDef index = {L"ById", false, false, 1, byId};
  const geostore::TableDef table = {L"Probe", columns, 2, &index, 1};
  ComPtr<IFields> probe;
  ASSERT_EQ(S_OK, CreateFieldSetFromTableDef(&table, probe.put()));
  ComPtr<IField> tag;
  probe->get_Field(1, tag.put());
  ComPtr<IField> plain = MakeField({L"Tag", ovixFieldTypeString});
  LONG tagLength = -1, plainLength = -2;
  tag->get_Length(&tagLength);
  plain->get_Length(&plainLength);
  EXPECT_EQ(tagLength, plainLength);

  // An index on the OID column alone is unique whatever its definition says.
  ComPtr<IIndex> byOid;
  ASSERT_EQ(S_OK, CreateIndexFromIndexDef(&index, &table, true, byOid.put()));
  VARIANT_BOOL unique = VARIANT_FALSE;
  byOid->get_IsUnique(&unique);
  EXPECT_EQ(unique, VARIANT_TRUE);
  // The system catalog's name index over the lower-cased name.
  ComPtr<IIndex> byName;
  ASSERT_EQ(S_OK, CreateIndexFromIndexDef(&s_tblSystemCatalog10.indexes[0], &s_tblSystemCatalog10,
                                          true, byName.put()));
  ComPtr<IFields> keys;
  byName->get_Fields(keys.put());
  ComPtr<IField> key;
  keys->get_Field(0, key.put());
  BString keyName;
  key->get_Name(&keyName);
  EXPECT_EQ(std::wstring(keyName.get()), L"LOWER(Name)");

  ComPtr<IFields> virtualFields;
  EXPECT_EQ(S_OK, catalog_->GetVirtualTableFieldSet(L"gdb_replicalog", virtualFields.put()));
  EXPECT_TRUE(virtualFields);
  ComPtr<IFields> none;
  EXPECT_EQ(E_FAIL, catalog_->GetVirtualTableFieldSet(L"GDB_SystemCatalog", none.put()));
  EXPECT_FALSE(none);
}

TEST_F(CatalogTest, AClosedGeodatabaseAnswersNoTables) {
  EXPECT_EQ(S_FALSE, catalog_->TableExists(L"GDB_Items"));
  ASSERT_EQ(S_OK, catalog_->CreateDatabase(3, 0, 0));
  catalog_->CloseDatabase();
  Datafile* items = nullptr;
  EXPECT_EQ(GDB_E_DATASET_NOT_FOUND,
            catalog_->GetDatafile(L"GDB_Items", Catalog::AccessRead, &items));
}

}  // namespace
}  // namespace folderstore
