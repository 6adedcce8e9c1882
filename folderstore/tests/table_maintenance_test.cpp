// Table file maintenance: adding and deleting fields (rows rewritten through a "_temp" copy where
// their layout changes), emptying, renaming, deleting, load-only mode and the index definitions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <interfaces/geodatabase/result_codes.h>

#include "storage/io_buffer.h"
#include "storage/scan_context.h"
#include "storage/standard_datafile.h"
#include "table_schema.h"

namespace folderstore {
namespace {

namespace fs = std::filesystem;
using Record = std::vector<uint8_t>;

class TableMaintenanceTest : public TableTest {
 protected:
  // OBJECTID and `nullable` nullable small integers n0, n1 ...
  ComPtr<IFields> SmallIntegers(int nullable) {
    auto set = test_support::CreateObject<IFieldsEdit>(CLSID_Fields);
    set->AddField(MakeField({L"OBJECTID", ovixFieldTypeOID, 4, false}).get());
    for (int i = 0; i < nullable; ++i) {
      std::wstring name = L"n" + std::to_wstring(i);
      set->AddField(MakeField({name.c_str(), ovixFieldTypeSmallInteger, 2}).get());
    }
    return QueryAs<IFields>(set.get());
  }
  // Puts rows as record bytes straight into the main record file.
  void PutRows(StandardDatafile& table, const std::map<int, Record>& rows) {
    for (const auto& [id, bytes] : rows) {
      Record copy = bytes;
      ASSERT_TRUE(table.GetRecordFile(0)->InsertRecordWithId(id, copy.data(),
                                                             static_cast<int>(copy.size())));
    }
  }
  std::map<int, Record> Rows(StandardDatafile& table) {
    std::map<int, Record> rows;
    pagestore::VFileNG* file = table.GetRecordFile(0);
    for (int id = 1; id <= file->GetMaxRecordNumber(false); ++id) {
      if (file->IsRecordDeleted(id)) continue;
      Record bytes(static_cast<size_t>(file->GetRecordLength(id)));
      int got = 0;
      file->ReadRecord(id, bytes.data(), static_cast<int>(bytes.size()), &got);
      rows[id] = bytes;
    }
    return rows;
  }
  std::set<std::string> Files() {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_.path()))
      names.insert(entry.path().filename());
    return names;
  }
  LONG FieldCount(Datafile& table) {
    ComPtr<IFields> fields;
    LONG count = -1;
    if (SUCCEEDED(table.GetFieldSet(fields.put()))) fields->get_FieldCount(&count);
    return count;
  }
};

// Rows of a table with eight nullable small integers: a null-flag byte and the values present.
const std::map<int, Record> kEightRows = {
    {1, {0xFE, 7, 0}},                                            // n0 = 7, the others null
    {5, {0x00, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0}},  // all present
    {4096, {0xFF}},                                               // all null
};

TEST_F(TableMaintenanceTest, ANinthNullableFieldAddsANullByteToEveryRowThroughATempCopy) {
  auto table = Table();
  ASSERT_EQ(S_OK, table->Create(SmallIntegers(8).get(), L"DEFAULTS"));
  PutRows(*table, kEightRows);
  // What an interrupted swap left aside earlier is no obstacle.
  std::ofstream(fs::path(folder_.path()) / "a00000009_old.gdbtable") << "stale";
  ASSERT_EQ(S_OK, table->AddField(MakeField({L"n8", ovixFieldTypeSmallInteger, 2}).get()));
  std::map<int, Record> want;
  for (auto [id, bytes] : kEightRows) {
    bytes.insert(bytes.begin() + 1, 0xFF);
    want[id] = bytes;
  }
  EXPECT_EQ(want, Rows(*table));
  EXPECT_EQ(10, FieldCount(*table));
  EXPECT_EQ(0u, Files().count("a00000009_temp.gdbtable"));
  EXPECT_EQ(0u, Files().count("a00000009_temp.gdbtablx"));
  EXPECT_EQ(0u, Files().count("a00000009_old.gdbtable"));
  table->Close();
  // The new layout is what a fresh reader finds.
  auto reopened = Table();
  ASSERT_EQ(S_OK, reopened->Open(Datafile::Read));
  EXPECT_EQ(want, Rows(*reopened));
  EXPECT_EQ(10, FieldCount(*reopened));
}

TEST_F(TableMaintenanceTest, FieldsThatNeedNoNewLayoutTouchNoRow) {
  auto table = Table();
  ASSERT_EQ(S_OK, table->Create(SmallIntegers(3).get(), L"DEFAULTS"));
  const std::map<int, Record> rows = {{2, {0xF8, 1, 0, 2, 0, 3, 0}}, {3, {0xFF}}};
  PutRows(*table, rows);
  ASSERT_EQ(S_OK, table->AddField(MakeField({L"n3", ovixFieldTypeSmallInteger, 2}).get()));
  ASSERT_EQ(S_OK, table->AddField(MakeField({L"whole", ovixFieldTypeInteger, 4, false}).get()));
  EXPECT_EQ(rows, Rows(*table));
  EXPECT_EQ(6, FieldCount(*table));
  EXPECT_EQ(4, table->GetHeaderVersion());
}

TEST_F(TableMaintenanceTest, AHeaderOfVersionTwoMarksTheNewFieldNullInPlace) {
  auto created = Table();
  ASSERT_EQ(S_OK, created->Create(SmallIntegers(3).get(), L"DEFAULTS"));
  PutRows(*created, {{1, {0x00, 1, 0, 2, 0, 3, 0}}});
  created->Close();
  std::vector<uint8_t> header = ReadTableHeader(PathOf());
  header[0] = 2;  // written in format 5: no GUID text, which a version 2 header does without
  {
    pagestore::VFileNG file(PathOf().c_str());
    ASSERT_TRUE(file.Open(pagestore::VFileNG::ReadWrite, true, false));
    ASSERT_TRUE(file.WriteUserHeader(header.data(), static_cast<int>(header.size())));
  }
  auto table = Table();
  ASSERT_EQ(S_OK, table->Open(Datafile::ReadWrite));
  ASSERT_EQ(2, table->GetHeaderVersion());
  ASSERT_EQ(S_OK, table->AddField(MakeField({L"n3", ovixFieldTypeSmallInteger, 2}).get()));
  // The fourth nullable field's bit and every bit above it are set.
  EXPECT_EQ((std::map<int, Record>{{1, {0xF8, 1, 0, 2, 0, 3, 0}}}), Rows(*table));
  EXPECT_EQ(3, table->GetHeaderVersion());
}

TEST_F(TableMaintenanceTest, AGlobalIdFieldGivesEveryRowItsOwnGuid) {
  auto table = Table();
  ASSERT_EQ(S_OK, table->Create(SmallIntegers(1).get(), L"DEFAULTS"));
  const std::map<int, Record> rows = {{1, {0xFE, 9, 0}}, {2, {0xFF}}, {7, {0xFE, 1, 1}}};
  PutRows(*table, rows);
  ASSERT_EQ(S_OK, table->AddField(MakeField({L"gid", ovixFieldTypeGlobalID, 38, false}).get()));
  EXPECT_EQ(2, table->GetGlobalIDFieldIndex());
  std::set<Record> guids;
  for (const auto& [id, bytes] : Rows(*table)) {
    const Record& old = rows.at(id);
    ASSERT_EQ(old.size() + 16, bytes.size());
    EXPECT_EQ(old, Record(bytes.begin(), bytes.begin() + static_cast<long>(old.size())));
    guids.insert(Record(bytes.end() - 16, bytes.end()));
  }
  EXPECT_EQ(3u, guids.size());
}

TEST_F(TableMaintenanceTest, AFieldTheFieldSetRefusesLeavesTheRowsAlone) {
  auto table = Table();
  ASSERT_EQ(S_OK, table->Create(SmallIntegers(8).get(), L"DEFAULTS"));
  PutRows(*table, kEightRows);
  std::vector<uint8_t> header = ReadTableHeader(PathOf());
  // A second object-ID field is refused, and a nullable one would have needed a new null byte.
  auto second = test_support::CreateObject<IFieldEdit>(CLSID_Field);
  second->put_Name(BString(L"OTHERID"));
  second->put_Type(ovixFieldTypeOID);
  EXPECT_EQ(GDB_E_SECOND_OBJECT_ID_FIELD, table->AddField(QueryAs<IField>(second.get()).get()));
  EXPECT_EQ(kEightRows, Rows(*table));
  EXPECT_EQ(9, FieldCount(*table));
  EXPECT_EQ(header, ReadTableHeader(PathOf()));
}

TEST_F(TableMaintenanceTest, AnOutOfLineFieldComesAndGoesWithItsCompanionFile) {
  workspace_.SetKeyword(L"BLOB_OUTOFLINE", L"BLOB_STORAGE", L"OutOfLine");
  auto table = Table();
  ASSERT_EQ(S_OK, table->Create(SmallIntegers(1).get(), L"BLOB_OUTOFLINE"));
  ASSERT_EQ(S_OK, table->AddField(MakeField({L"pic", ovixFieldTypeBlob}).get()));
  EXPECT_EQ(2, table->GetRecordFileCount());
  EXPECT_EQ(1u, Files().count("a00000009.pic.subfile"));
  ASSERT_EQ(S_OK, table->DeleteField(L"PIC"));
  EXPECT_EQ(1, table->GetRecordFileCount());
  EXPECT_EQ(0u, Files().count("a00000009.pic.subfile"));
  EXPECT_EQ(2, FieldCount(*table));
}

TEST_F(TableMaintenanceTest, DeletingAFieldNeedsAnotherAndAKnownName) {
  auto table = Table();
  ASSERT_EQ(S_OK, table->Create(SmallIntegers(0).get(), L"DEFAULTS"));
  EXPECT_EQ(E_FAIL, table->DeleteField(L"OBJECTID"));
  ASSERT_EQ(S_OK, table->AddField(MakeField({L"n0", ovixFieldTypeSmallInteger, 2}).get()));
  EXPECT_EQ(GDB_E_FIELD_INDEX_OUT_OF_RANGE, table->DeleteField(L"absent"));
  ASSERT_EQ(S_OK, table->DeleteField(L"n0"));
  EXPECT_EQ(1, FieldCount(*table));
  table->Close();
  auto reopened = Table();
  ASSERT_EQ(S_OK, reopened->Open(Datafile::Read));
  EXPECT_EQ(1, FieldCount(*reopened));
}

TEST_F(TableMaintenanceTest, TruncateEmptiesRowsAndExtents) {
  auto reference = MakeSpatialReference(4326);
  auto fields = MakeFields({MakeField({L"OBJECTID", ovixFieldTypeOID, 4, false}),
                            MakeShapeField(L"SHAPE", ovixGeometryPoint, reference.get(), true)});
  auto table = Table();
  ASSERT_EQ(S_OK, table->Create(fields.get(), L"DEFAULTS"));
  PutRows(*table, {{1, {1, 2, 3}}, {2, {4}}});
  WKSEnvelope extent{1, 2, 3, 4};
  table->PutExtent(extent);
  table->PutZExtent(5, 6);
  ASSERT_EQ(S_OK, table->Truncate());
  EXPECT_TRUE(table->IsOpen());
  EXPECT_EQ(0, table->GetRowCount());
  table->Close();
  auto reopened = Table();
  ASSERT_EQ(S_OK, reopened->Open(Datafile::Read));
  EXPECT_EQ(0, reopened->GetRowCount());
  WKSEnvelope got;
  ASSERT_EQ(S_OK, reopened->GetExtent(got));
  EXPECT_TRUE(std::isnan(got.XMin) && std::isnan(got.YMax));
  double low = 0, high = 0;
  ASSERT_EQ(S_OK, reopened->GetZExtent(low, high));
  EXPECT_TRUE(std::isnan(low) && std::isnan(high));
}

TEST_F(TableMaintenanceTest, RenameMovesEveryFileButLockFiles) {
  workspace_.SetKeyword(L"BLOB_OUTOFLINE", L"BLOB_STORAGE", L"OutOfLine");
  auto fields = MakeFields({MakeField({L"OBJECTID", ovixFieldTypeOID, 4, false}),
                            MakeField({L"pic", ovixFieldTypeBlob})});
  auto table = Table();
  ASSERT_EQ(S_OK, table->Create(fields.get(), L"BLOB_OUTOFLINE"));
  PutRows(*table, {{3, {1, 2}}});
  for (const char* name :
       {"a00000009.gdbindexes", "a00000009.FDO_x.atx", "a00000009.sr.lock", "a00000009.ed.Lock"})
    std::ofstream(fs::path(folder_.path()) / name) << "x";
  ASSERT_EQ(S_OK, table->Rename(String(L"a0000000b.gdbtable")));
  EXPECT_TRUE(table->IsOpen());
  EXPECT_EQ(PathOf(L"a0000000b.gdbtable"), table->GetPath().GetPathName().str());
  EXPECT_EQ(
      (std::set<std::string>{"a0000000b.gdbtable", "a0000000b.gdbtablx", "a0000000b.pic.subfile",
                             "a0000000b.pic.subfilx", "a0000000b.gdbindexes", "a0000000b.FDO_x.atx",
                             "a00000009.sr.lock", "a00000009.ed.Lock"}),
      Files());
  EXPECT_EQ((std::map<int, Record>{{3, {1, 2}}}), Rows(*table));
  EXPECT_EQ(E_INVALIDARG, table->Rename(String(L"../elsewhere.gdbtable")));
}

TEST_F(TableMaintenanceTest, DeleteRemovesEveryFileButLockFiles) {
  auto table = Table();
  ASSERT_EQ(S_OK, table->Create(SmallIntegers(1).get(), L"DEFAULTS"));
  for (const char* name : {"a00000009.gdbindexes", "a00000009.sr.LOCK", "a0000000a.gdbtable"})
    std::ofstream(fs::path(folder_.path()) / name) << "x";
  EXPECT_EQ(S_OK, table->Delete(true));
  EXPECT_FALSE(table->IsOpen());
  EXPECT_EQ((std::set<std::string>{"a00000009.sr.LOCK", "a0000000a.gdbtable"}), Files());
}

TEST_F(TableMaintenanceTest, LoadOnlyModeReportsChangedDefinitionsOnlyWhenItSwitches) {
  auto table = Table();
  ASSERT_EQ(S_OK, table->Create(SmallIntegers(1).get(), L"DEFAULTS"));
  bool changed = true;
  EXPECT_TRUE(table->PutLoadOnlyMode(false, &changed));
  EXPECT_TRUE(changed);  // the same mode: the out value is left alone
  table->FieldSetModified();
  EXPECT_TRUE(table->PutLoadOnlyMode(true, &changed));
  EXPECT_TRUE(changed);
  EXPECT_TRUE(table->GetLoadOnlyMode());
  EXPECT_FALSE(table->FieldDefinitionsChanged());  // the header was flushed
  EXPECT_TRUE(table->PutLoadOnlyMode(false, &changed));
  EXPECT_FALSE(changed);
  EXPECT_EQ(S_OK, table->CompactFile());
}

TEST_F(TableMaintenanceTest, ANewTableIndexesItsObjectIdShapeAndGlobalId) {
  auto reference = MakeSpatialReference(4326);
  auto fields = MakeFields({MakeField({L"OBJECTID", ovixFieldTypeOID, 4, false}),
                            MakeField({L"gid", ovixFieldTypeGlobalID, 38, false}),
                            MakeShapeField(L"SHAPE", ovixGeometryPolygon, reference.get())});
  auto table = Table();
  ASSERT_EQ(S_OK, table->Create(fields.get(), L"DEFAULTS"));
  EXPECT_EQ(1, workspace_.lastSpatialReferenceId);
  EXPECT_EQ(1, table->GetSpatialReferenceId());
  ComPtr<IIndexes> indexes;
  ASSERT_EQ(S_OK, table->GetIndexSet(indexes.put()));
  LONG count = 0;
  indexes->get_IndexCount(&count);
  ASSERT_EQ(3, count);
  std::map<std::wstring, bool> uniqueByField;
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IIndex> index;
    ComPtr<IFields> indexFields;
    ComPtr<IField> field;
    indexes->get_Index(i, index.put());
    index->get_Fields(indexFields.put());
    indexFields->get_Field(0, field.put());
    BString name;
    field->get_Name(&name);
    VARIANT_BOOL unique = VARIANT_FALSE;
    index->get_IsUnique(&unique);
    uniqueByField[name.get()] = unique != VARIANT_FALSE;
  }
  // The global ID's attribute index admits equal keys, as every attribute index does.
  EXPECT_EQ((std::map<std::wstring, bool>{{L"OBJECTID", true}, {L"gid", false}, {L"SHAPE", false}}),
            uniqueByField);
  // A delta table's shape gets no index.
  auto delta = Table(L"a0000000a.gdbtable");
  ASSERT_EQ(S_OK, delta->Create(fields.get(), L"DELTA"));
  ComPtr<IIndexes> deltaIndexes;
  ASSERT_EQ(S_OK, delta->GetIndexSet(deltaIndexes.put()));
  deltaIndexes->get_IndexCount(&count);
  EXPECT_EQ(2, count);
}

}  // namespace
}  // namespace folderstore

namespace folderstore {
namespace {

TEST_F(TableMaintenanceTest, TheBaseAnswersTheObjectIdBoundsAndNothingElse) {
  auto table = Table();
  ASSERT_EQ(S_OK, table->Create(SmallIntegers(1).get(), L"DEFAULTS"));
  Variant value;
  EXPECT_EQ(E_NOTIMPL, table->GetMaxFieldValue(L"OBJECTID", value));  // an empty table
  PutRows(*table, {{3, {0xFF}}, {9, {0xFF}}});
  EXPECT_EQ(E_NOTIMPL, table->GetMaxFieldValue(L"n0", value));
  ASSERT_EQ(S_OK, table->GetMinFieldValue(L"objectid", value));
  EXPECT_TRUE(Variant(int32_t{3}) == value);
  ASSERT_EQ(S_OK, table->GetMaxFieldValue(L"OBJECTID", value));
  EXPECT_TRUE(Variant(int32_t{9}) == value);
}

// A scan context whose data file the catalog has dropped frees only its own buffers (the leak
// checker holds the test to that).
TEST_F(TableMaintenanceTest, AScanContextOutlivingItsDataFileFreesOnlyItsOwnBuffers) {
  auto table = Table();
  ASSERT_EQ(S_OK, table->Create(SmallIntegers(1).get(), L"DEFAULTS"));
  IOBuffer borrowed;
  ASSERT_TRUE(borrowed.Allocate(10, AllocateFresh));
  {
    ScanContext context(0);
    auto* part = new StandardContext(&workspace_, table.get(), String(L"t"));
    context.formatPart = part;
    part->fileCount = 2;
    part->oldRecords = new IOBuffer* [2] { &borrowed, new IOBuffer };
    part->oldRecords[1]->Allocate(100, AllocateFresh);
    part->ownBuffers = new uint8_t[2]{0, 1};
    part->needed = new uint8_t[2]{1, 1};
    part->shapeBuffer = new IOBuffer;
    part->shapeBuffer->Allocate(5, AllocateFresh);
    table.reset();
  }
  EXPECT_EQ(1024, borrowed.capacity);
}

}  // namespace
}  // namespace folderstore

namespace folderstore {
namespace {

TEST_F(TableMaintenanceTest, DeletingAFieldTakesItsBytesOutOfEveryRow) {
  auto fields = MakeFields({MakeField({L"OBJECTID", ovixFieldTypeOID, 4, false}),
                            MakeField({L"a", ovixFieldTypeSmallInteger, 2}),
                            MakeField({L"s", ovixFieldTypeString, 10}),
                            MakeField({L"b", ovixFieldTypeInteger, 4, false})});
  auto table = Table();
  ASSERT_EQ(S_OK, table->Create(fields.get(), L"DEFAULTS"));
  PutRows(*table, {{1, {0xFC, 5, 0, 3, 'a', 'b', 'c', 9, 0, 0, 0}},  // a, s and b
                   {2, {0xFD, 3, 'x', 'y', 'z', 8, 0, 0, 0}},        // a null
                   {3, {0xFE, 6, 0, 7, 0, 0, 0}}});                  // s null
  ASSERT_EQ(S_OK, table->DeleteField(L"s"));
  EXPECT_EQ(
      (std::map<int, Record>{
          {1, {0xFE, 5, 0, 9, 0, 0, 0}}, {2, {0xFF, 8, 0, 0, 0}}, {3, {0xFE, 6, 0, 7, 0, 0, 0}}}),
      Rows(*table));
  // The last field, and the first data bytes.
  ASSERT_EQ(S_OK, table->DeleteField(L"b"));
  ASSERT_EQ(S_OK, table->DeleteField(L"a"));
  EXPECT_EQ((std::map<int, Record>{{1, {}}, {2, {}}, {3, {}}}), Rows(*table));
  EXPECT_EQ(0u, Files().count("a00000009_temp.gdbtable"));
}

TEST_F(TableMaintenanceTest, NineNullableFieldsBecomingEightDropANullByte) {
  auto table = Table();
  ASSERT_EQ(S_OK, table->Create(SmallIntegers(9).get(), L"DEFAULTS"));
  Record all = {0x00, 0xFE};
  for (uint8_t i = 0; i < 9; ++i) all.insert(all.end(), {i, 0});
  PutRows(*table, {{1, all}, {2, {0xFF, 0xFF}}, {3, {0xEF, 0xFF, 4, 0}}});  // n4 alone
  ASSERT_EQ(S_OK, table->DeleteField(L"n4"));
  Record rest = {0x00};
  for (uint8_t i = 0; i < 9; ++i) {
    if (i != 4) rest.insert(rest.end(), {i, 0});
  }
  EXPECT_EQ((std::map<int, Record>{{1, rest}, {2, {0xFF}}, {3, {0xFF}}}), Rows(*table));
  table->Close();
  auto reopened = Table();
  ASSERT_EQ(S_OK, reopened->Open(Datafile::Read));
  EXPECT_EQ(9, FieldCount(*reopened));
}

TEST_F(TableMaintenanceTest, ARowThatDoesNotHoldItsFieldsStopsTheDeleteAndChangesNothing) {
  auto table = Table();
  ASSERT_EQ(S_OK, table->Create(SmallIntegers(2).get(), L"DEFAULTS"));
  const std::map<int, Record> rows = {{1, {0xFC, 1, 0, 2, 0}}, {2, {0xFC, 1}}};  // 2 is cut short
  PutRows(*table, rows);
  EXPECT_TRUE(FAILED(table->DeleteField(L"n0")));
  EXPECT_EQ(rows, Rows(*table));
  EXPECT_EQ(3, FieldCount(*table));
}

}  // namespace
}  // namespace folderstore

namespace folderstore {
namespace {

TEST_F(TableMaintenanceTest, TruncatingATableNeverOpenedEmptiesIt) {
  auto created = Table();
  ASSERT_EQ(S_OK, created->Create(SmallIntegers(1).get(), L"DEFAULTS"));
  PutRows(*created, {{1, {0xFF}}, {2, {0xFF}}});
  created->Close();
  auto table = Table();
  ASSERT_EQ(S_OK, table->Truncate());
  table->Close();
  auto reopened = Table();
  ASSERT_EQ(S_OK, reopened->Open(Datafile::Read));
  EXPECT_EQ(0, reopened->GetRowCount());
  EXPECT_EQ(2, FieldCount(*reopened));
}

TEST_F(TableMaintenanceTest, ATableWithoutItsShapeFieldHasNoGeometry) {
  auto reference = MakeSpatialReference(4326);
  auto fields = MakeFields({MakeField({L"OBJECTID", ovixFieldTypeOID, 4, false}),
                            MakeShapeField(L"SHAPE", ovixGeometryPoint, reference.get())});
  auto table = Table();
  ASSERT_EQ(S_OK, table->Create(fields.get(), L"DEFAULTS"));
  ASSERT_EQ(S_OK, table->DeleteField(L"SHAPE"));
  WKSEnvelope extent;
  EXPECT_FALSE(table->HasGeometry());
  EXPECT_EQ(E_FAIL, table->GetExtent(extent));
  EXPECT_EQ(-1, table->GetShapeFieldIndex());
  EXPECT_EQ(0u, ReadTableHeader(PathOf())[4]);  // the flags word's shape kind
}

}  // namespace
}  // namespace folderstore
