// The index definitions file and the manager's set-up, adding, deleting and rebuilding of
// indexes: the file's bytes, definitions that are dropped when read, functional fields, grid sizes,
// unique names, load-only mode and the upgrade of older kinds.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <zyqcore/memory_stream.h>

#include "index_manager_fixture.h"
#include "indexes/index_definitions_file.h"

namespace folderstore {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

void Put32(Bytes& bytes, int32_t value) {
  uint8_t raw[4];
  std::memcpy(raw, &value, 4);
  bytes.insert(bytes.end(), raw, raw + 4);
}
void Put16(Bytes& bytes, int16_t value) {
  bytes.push_back(static_cast<uint8_t>(value & 0xFF));
  bytes.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}
void PutText(Bytes& bytes, const std::string& text) {
  Put32(bytes, static_cast<int32_t>(text.size()));
  for (char c : text) Put16(bytes, c);
  Put16(bytes, 0);
}
// One record of the current layout.
void PutRecord(Bytes& bytes, const std::string& name, int32_t kind, int16_t unique,
               std::vector<std::string> fields) {
  PutText(bytes, name);
  Put32(bytes, kind);
  Put16(bytes, unique);
  Put32(bytes, static_cast<int32_t>(fields.size()));
  for (const std::string& field : fields) PutText(bytes, field);
  if (kind == 5) {
    Put32(bytes, 1);
    Put32(bytes, -1);  // a null description
  }
}

class IndexDefinitionsTest : public IndexManagerTest {
 protected:
  Bytes FileBytes() {
    std::ifstream in(DefinitionsFile(), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  void WriteFile(const Bytes& bytes) {
    std::ofstream out(DefinitionsFile(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  // The kinds of the file's records, read back through the record reader.
  std::vector<LONG> StoredKinds() {
    Bytes bytes = FileBytes();
    ComPtr<IStream> stream;
    CreateMemoryStream(stream.put());
    stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), nullptr);
    stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
    LONG count = 0;
    EXPECT_EQ(S_OK, ReadDefinitionCount(stream.get(), count));
    std::vector<LONG> kinds;
    for (LONG i = 0; i < count; ++i) {
      IndexDefinitionRecord record;
      EXPECT_EQ(S_OK, ReadDefinitionRecord(stream.get(), record));
      kinds.push_back(record.kind);
    }
    return kinds;
  }
};

TEST_F(IndexDefinitionsTest, AnAttributeIndexOverTwoFieldsIsWrittenByteForByte) {
  auto manager = Manager();
  ASSERT_EQ(S_OK, manager->AddIndex(Definition(L"ab", {L"A", L"N"}).get()));
  Bytes expected;
  Put32(expected, 1);
  PutRecord(expected, "ab", 2, 0, {"A", "N"});
  EXPECT_EQ(expected, FileBytes());
  // Each field has its own object, registered under its own name.
  EXPECT_EQ(2, manager->InfoCount());
  EXPECT_EQ(manager->InfoAt(0), manager->FindInfo(L"a"));
  EXPECT_EQ(manager->InfoAt(1), manager->FindInfo(L"n"));
  EXPECT_EQ(std::vector<LONG>{kA}, manager->InfoAt(0)->GetFieldIndexes());
}

TEST_F(IndexDefinitionsTest, ObjectIdXmlAndSpatialRecordsReadAndWriteBackTheSame) {
  Bytes bytes;
  Put32(bytes, 3);
  PutRecord(bytes, "FDO_OBJECTID", 16, -1, {"OBJECTID"});
  PutRecord(bytes, "XML_NAME", 5, 0, {"NAME"});
  PutRecord(bytes, "FDO_SHAPE", 4, 0, {"SHAPE"});
  WriteFile(bytes);
  auto manager = Manager();
  EXPECT_EQ((std::vector<std::wstring>{L"FDO_OBJECTID", L"XML_NAME", L"FDO_SHAPE"}),
            Names(*manager));
  ASSERT_EQ(3, manager->InfoCount());
  EXPECT_EQ(5, manager->InfoAt(1)->GetType());
  EXPECT_EQ(S_OK, manager->WriteIndexes(false));
  EXPECT_EQ(bytes, FileBytes());
}

TEST_F(IndexDefinitionsTest, TheRecordAfterATwoFieldIndexTakesTheKindOfTheNextObject) {
  auto manager = Manager();
  ASSERT_EQ(S_OK, manager->AddIndex(Definition(L"ab", {L"A", L"B"}).get()));
  ASSERT_EQ(S_OK, manager->AddIndex(Definition(L"nm", {L"NAME"}).get()));
  EXPECT_EQ((std::vector<LONG>{6, 2}), StoredKinds());
  // One object for the pair, registered under its first field only.
  EXPECT_EQ(2, manager->InfoCount());
  EXPECT_TRUE(manager->FindInfo(L"a"));
  EXPECT_FALSE(manager->FindInfo(L"b"));
  EXPECT_EQ(1, manager->UseCount(kB));
}

TEST_F(IndexDefinitionsTest, DeletingTheLastIndexDeletesTheFile) {
  auto manager = Manager();
  auto index = Definition(L"nm", {L"NAME"});
  ASSERT_EQ(S_OK, manager->AddIndex(index.get()));
  ASSERT_TRUE(fs::exists(DefinitionsFile()));
  ASSERT_EQ(S_OK, manager->DeleteIndex(index.get()));
  EXPECT_FALSE(fs::exists(DefinitionsFile()));
  EXPECT_EQ("DeleteIndex", manager->made[0]->calls.back());
  EXPECT_TRUE(manager->made[0]->destroyed);
  EXPECT_EQ(0, manager->UseCount(kName));
  EXPECT_EQ(E_FAIL, manager->ReadIndexes());
  EXPECT_TRUE(Names(*manager).empty());
}

TEST_F(IndexDefinitionsTest, DefinitionsThatCannotBeSetUpAreDroppedAndTheRestLoad) {
  struct Case {
    int32_t kind;
    std::vector<std::string> fields;
  };
  for (const Case& c :
       {Case{0x1010, {"NAME"}}, Case{1, {"NAME"}}, Case{0x1001, {"SHAPE"}}, Case{99, {"NAME"}},
        Case{2, {"MISSING"}}, Case{2, {}}, Case{16, {"OBJECTID", "A"}}, Case{6, {"A"}}}) {
    Bytes bytes;
    Put32(bytes, 3);
    PutRecord(bytes, "first", 2, 0, {"A"});
    PutRecord(bytes, "dropped", c.kind, 0, c.fields);
    PutRecord(bytes, "last", 2, 0, {"N"});
    WriteFile(bytes);
    auto manager = Manager();
    EXPECT_EQ((std::vector<std::wstring>{L"first", L"last"}), Names(*manager)) << c.kind;
    EXPECT_EQ(2, manager->InfoCount());
    EXPECT_EQ(0, manager->UseCount(kName));
  }
}

TEST_F(IndexDefinitionsTest, AFileCutShortKeepsTheDefinitionsBeforeTheCut) {
  Bytes whole;
  Put32(whole, 2);
  PutRecord(whole, "first", 2, 0, {"A"});
  const size_t firstEnd = whole.size();
  PutRecord(whole, "second", 2, 0, {"N"});
  for (size_t cut : {size_t{2}, firstEnd, firstEnd + 3, firstEnd + 14, whole.size() - 1}) {
    WriteFile(Bytes(whole.begin(), whole.begin() + static_cast<long>(cut)));
    auto manager = Manager();
    EXPECT_EQ(E_FAIL, manager->ReadIndexes()) << cut;
    EXPECT_EQ(cut > firstEnd - 1 ? 1u : 0u, Names(*manager).size()) << cut;
  }
  // A field count far beyond the bytes that remain is refused before anything is made of it.
  Bytes huge;
  Put32(huge, 1);
  PutText(huge, "x");
  Put32(huge, 2);
  Put16(huge, 0);
  Put32(huge, 0x7FFFFFFF);
  WriteFile(huge);
  auto manager = Manager();
  EXPECT_EQ(E_FAIL, manager->ReadIndexes());
  EXPECT_TRUE(Names(*manager).empty());
}

TEST_F(IndexDefinitionsTest, TheOlderLayoutReadsAndUpgradesToTheCurrentOne) {
  workspace_.SetDatabaseVersion(2);
  {
    auto manager = Manager();
    ASSERT_EQ(S_OK, manager->AddIndex(Definition(L"FDO_OBJECTID", {L"OBJECTID"}, true).get()));
    ASSERT_EQ(S_OK, manager->AddIndex(Definition(L"an", {L"A", L"N"}).get()));
  }
  auto manager = Manager();
  EXPECT_EQ((std::vector<std::wstring>{L"FDO_OBJECTID", L"an"}), Names(*manager));
  EXPECT_EQ(3, manager->InfoCount());
  ASSERT_EQ(S_OK, manager->UpgradeIndexesFile());
  workspace_.SetDatabaseVersion(5);
  EXPECT_EQ((std::vector<LONG>{16, 2}), StoredKinds());
  auto reread = Manager();
  EXPECT_EQ((std::vector<std::wstring>{L"FDO_OBJECTID", L"an"}), Names(*reread));
  EXPECT_EQ(3, reread->InfoCount());
}

TEST_F(IndexDefinitionsTest, AFunctionalFieldIsACloneUnderItsStoredTextAndDeletesCleanly) {
  auto manager = Manager();
  auto index = Definition(L"lower_name", {L"LOWER(NAME)"});
  ASSERT_EQ(S_OK, manager->AddIndex(index.get()));
  EXPECT_EQ(1, manager->UseCount(kName));
  EXPECT_TRUE(manager->FindInfo(L"lower(name)"));
  EXPECT_FALSE(manager->FindInfo(L"name"));
  ComPtr<IFields> fields;
  ComPtr<IField> field;
  index->get_Fields(fields.put());
  fields->get_Field(0, field.put());
  BString name;
  field->get_Name(&name);
  EXPECT_EQ(std::wstring(L"LOWER(NAME)"), name.get());
  // Read back from the file, the same.
  auto reread = Manager();
  EXPECT_TRUE(reread->FindInfo(L"lower(name)"));
  EXPECT_EQ(1, reread->UseCount(kName));
  ASSERT_EQ(S_OK, manager->DeleteIndex(index.get()));
  EXPECT_EQ("DeleteIndex", manager->made[0]->calls.back());
  EXPECT_EQ(0, manager->InfoCount());
  EXPECT_EQ(0, manager->UseCount(kName));
}

TEST_F(IndexDefinitionsTest, IndexesSharingAFieldStayFoundWhenOneGoes) {
  auto manager = Manager();
  auto first = Definition(L"one", {L"NAME"});
  auto second = Definition(L"two", {L"NAME"});
  ASSERT_EQ(S_OK, manager->AddIndex(first.get()));
  ASSERT_EQ(S_OK, manager->AddIndex(second.get()));
  EXPECT_EQ(2, manager->UseCount(kName));
  EXPECT_EQ(manager->InfoAt(1), manager->FindInfo(L"name"));  // the one set up last
  ASSERT_EQ(S_OK, manager->DeleteIndex(second.get()));
  ASSERT_EQ(1, manager->InfoCount());
  EXPECT_EQ(manager->InfoAt(0), manager->FindInfo(L"name"));
  EXPECT_FALSE(manager->made[0]->destroyed);
  EXPECT_TRUE(manager->made[1]->destroyed);
  EXPECT_EQ(1, manager->UseCount(kName));
}

TEST_F(IndexDefinitionsTest, AddingKeepsOneIndexPerSystemFieldAndMakesNamesUnique) {
  auto manager = Manager();
  ASSERT_EQ(S_OK, manager->AddIndex(Definition(L"FDO_OBJECTID", {L"OBJECTID"}, true).get()));
  ASSERT_EQ(S_OK, manager->AddIndex(Definition(L"again", {L"OBJECTID"}, true).get()));
  ASSERT_EQ(S_OK, manager->AddIndex(Definition(L"FDO_SHAPE", {L"SHAPE"}).get()));
  ASSERT_EQ(S_OK, manager->AddIndex(Definition(L"again", {L"SHAPE"}).get()));
  for (const wchar_t* name : {L"IDX", L"IDX", L"IDX", L"IDX_7", L"idx_7"})
    ASSERT_EQ(S_OK, manager->AddIndex(Definition(name, {L"NAME"}).get()));
  EXPECT_EQ((std::vector<std::wstring>{L"FDO_OBJECTID", L"FDO_SHAPE", L"IDX", L"IDX_1", L"IDX_2",
                                       L"IDX_7", L"idx_8"}),
            Names(*manager));
}

TEST_F(IndexDefinitionsTest, GridSizesMustGrowByTwoPointNineAndReachTheTable) {
  auto shapeWithGrids = [&](std::initializer_list<double> grids) {
    return MakeShapeField(L"SHAPE", ovixGeometryPoint, reference_.get(), false, false, grids);
  };
  auto tableGrids = [&] {
    ComPtr<IField> field = TableField(L"SHAPE");
    ComPtr<IGeometryDef> definition;
    field->get_GeometryDef(definition.put());
    LONG count = 0;
    definition->get_GridCount(&count);
    std::vector<double> sizes(static_cast<size_t>(count));
    for (LONG i = 0; i < count; ++i) definition->get_GridSize(i, &sizes[i]);
    return sizes;
  };
  auto manager = Manager();
  EXPECT_EQ(kInvalidGridSize,
            manager->AddIndex(DefinitionOf(L"s", {shapeWithGrids({10, 20})}).get()));
  EXPECT_EQ(0, manager->UseCount(kShape));
  EXPECT_EQ(0, manager->InfoCount());
  EXPECT_TRUE(Names(*manager).empty());
  ASSERT_EQ(S_OK, manager->AddIndex(DefinitionOf(L"s", {shapeWithGrids({10, 30, 90})}).get()));
  EXPECT_EQ((std::vector<double>{10, 30, 90}), tableGrids());
  EXPECT_EQ(1, manager->UseCount(kShape));
  ASSERT_EQ(S_OK, manager->DeleteIndex(manager->made.back()->definition));
  ASSERT_EQ(S_OK, manager->AddIndex(DefinitionOf(L"s", {shapeWithGrids({0, 5, 7})}).get()));
  EXPECT_EQ((std::vector<double>{0}), tableGrids());
}

TEST_F(IndexDefinitionsTest, ADeletedFieldTakesItsIndexesWithIt) {
  auto manager = Manager();
  ASSERT_EQ(S_OK, manager->AddIndex(Definition(L"ab", {L"A", L"B"}).get()));
  ASSERT_EQ(S_OK, manager->AddIndex(Definition(L"nm", {L"NAME"}).get()));
  EXPECT_EQ(S_OK, manager->FieldDeleted(L"B"));
  EXPECT_EQ((std::vector<std::wstring>{L"nm"}), Names(*manager));
  EXPECT_EQ(0, manager->UseCount(kA));
  EXPECT_EQ(S_OK, manager->FieldAdded(nullptr));
  EXPECT_EQ(1, manager->UseCount(kName));
}

TEST_F(IndexDefinitionsTest, RebuildingUpgradesOlderKindsAndFeedsEveryIndexTheRows) {
  Bytes bytes;
  Put32(bytes, 4);
  PutRecord(bytes, "FDO_OBJECTID", 16, -1, {"OBJECTID"});
  PutRecord(bytes, "FDO_SHAPE", 3, 0, {"SHAPE"});
  PutRecord(bytes, "again", 16, -1, {"OBJECTID"});
  PutRecord(bytes, "nm", 2, 0, {"NAME"});
  WriteFile(bytes);
  auto manager = Manager();
  EXPECT_TRUE(manager->IndexesNeedUpgrade());
  EXPECT_EQ(1, manager->SpatialIndexVersion());
  // Nothing happens while loading.
  ASSERT_EQ(S_OK, manager->SetLoadOnlyMode(true));
  const size_t made = manager->made.size();
  EXPECT_EQ(S_OK, manager->RebuildIndexes());
  EXPECT_EQ(made, manager->made.size());
  ASSERT_EQ(S_OK, manager->SetLoadOnlyMode(false));
  manager->rows = {{2, {{kName, Variant(L"two")}}, {0, 0, 2, 2}},
                   {5, {{kName, Variant(L"five")}}, {5, 5, 6, 6}}};
  ASSERT_EQ(S_OK, manager->RebuildIndexes());
  EXPECT_EQ((std::vector<std::wstring>{L"FDO_OBJECTID", L"FDO_SHAPE", L"nm"}), Names(*manager));
  EXPECT_EQ((std::vector<LONG>{16, 4, 2}), StoredKinds());
  EXPECT_EQ(2, manager->SpatialIndexVersion());
  FakeIndexState* names = manager->Of(L"nm");
  ASSERT_TRUE(names);
  EXPECT_TRUE(Variant(L"five") == names->entries[5]);
  EXPECT_EQ(2u, manager->Of(L"FDO_SHAPE")->entries.size());
  EXPECT_EQ("End", names->calls.back());
}

TEST_F(IndexDefinitionsTest, LeavingLoadOnlyModeRebuildsAGridThatOverflowed) {
  auto manager = Manager();
  ASSERT_EQ(S_OK, manager->AddIndex(Definition(L"FDO_SHAPE", {L"SHAPE"}).get()));
  FakeIndexState* grid = manager->Of(L"FDO_SHAPE");
  ASSERT_EQ(S_OK, manager->SetLoadOnlyMode(true));
  grid->endResult = kGridTooManyCells;
  grid->calls.clear();
  ASSERT_EQ(S_OK, manager->SetLoadOnlyMode(false));
  EXPECT_TRUE(grid->embryonic);
  EXPECT_EQ((std::vector<std::string>{"End", "Start empty", "End"}), grid->calls);
}

TEST_F(IndexDefinitionsTest, TheSpatialIndexIsBuiltAfterEditsOnlyWhenItsGridIsUnsized) {
  auto manager = Manager();
  ASSERT_EQ(S_OK, manager->AddIndex(Definition(L"FDO_SHAPE", {L"SHAPE"}).get()));
  FakeIndexState* grid = manager->Of(L"FDO_SHAPE");
  grid->calls.clear();
  EXPECT_EQ(S_OK, manager->BuildSpatialIndexIfNeeded());  // no rows
  EXPECT_TRUE(grid->calls.empty());
  uint8_t row[] = {0x00};
  ASSERT_TRUE(table_->GetRecordFile(0)->InsertRecordWithId(1, row, 1));
  EXPECT_EQ(S_OK, manager->BuildSpatialIndexIfNeeded());  // sized
  EXPECT_TRUE(grid->calls.empty());
  ComPtr<IGeometryDef> definition;
  TableField(L"SHAPE")->get_GeometryDef(definition.put());
  QueryAs<IGeometryDefEdit>(definition.get())->put_GridSize(0, 0);
  EXPECT_EQ(S_OK, manager->BuildSpatialIndexIfNeeded());
  EXPECT_EQ((std::vector<std::string>{"Start empty", "End"}), grid->calls);
}

}  // namespace
}  // namespace folderstore
