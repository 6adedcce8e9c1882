// The table file's lifecycle: configuration keywords, header versions and the table GUID, damaged
// headers, opening modes, refreshing, extents and the companion files of out-of-line fields.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <interfaces/geodatabase/result_codes.h>
#include <platform/guid.h>

#include "storage/standard_datafile.h"
#include "table_schema.h"

namespace folderstore {
namespace {

namespace fs = std::filesystem;
using pagestore::VFileNG;

class TableLifecycleTest : public TableTest {
 protected:
  ComPtr<IFields> PointFields(bool hasZ = true, bool hasM = true) {
    reference_ = MakeSpatialReference(4326);
    return MakeFields(
        {MakeField({L"OBJECTID", ovixFieldTypeOID, 4, false}),
         MakeField({L"name", ovixFieldTypeString, 20}),
         MakeShapeField(L"SHAPE", ovixGeometryPoint, reference_.get(), hasZ, hasM, {0.5, 4.0})});
  }
  std::vector<uint8_t> Header() { return ReadTableHeader(PathOf()); }
  bool PutHeader(const std::vector<uint8_t>& bytes) {
    VFileNG file(PathOf().c_str());
    return file.Open(VFileNG::ReadWrite, true, false) &&
           file.WriteUserHeader(const_cast<uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
  }
  static LONG FieldCountOf(Datafile& table) {
    ComPtr<IFields> fields;
    LONG count = -1;
    if (SUCCEEDED(table.GetFieldSet(fields.put()))) fields->get_FieldCount(&count);
    return count;
  }
  ComPtr<ISpatialReference> reference_;
};

TEST_F(TableLifecycleTest, KeywordConfigurationsChooseTheOptions) {
  struct Case {
    const char* name;
    int32_t catalogFormat;
    const wchar_t* values[5];
    CharacterFormat character;
    GeometryFormat geometry;
    StorageType storage;
    int width;
  } cases[] = {
      {"all given",
       5,
       {L"utf8", L"COMPRESSED", L"inline", L"Inline", L"4gb"},
       CharacterFormatUTF8,
       GeometryFormatCompressed,
       StorageInline,
       4},
      {"all empty",
       5,
       {L"", L"", L"", L"", L""},
       CharacterFormatUTF16,
       GeometryFormatPlain,
       StorageOutOfLine,
       5},
      {"all empty in format 2",
       2,
       {L"", L"", L"", L"", L""},
       CharacterFormatUTF16,
       GeometryFormatPlain,
       StorageInline,
       5},
      {"256 TB, unknown texts",
       4,
       {L"UTF16", L"Plain", L"OutOfLine", L"x", L"256TB"},
       CharacterFormatUTF16,
       GeometryFormatPlain,
       StorageOutOfLine,
       6},
  };
  const wchar_t* parameters[5] = {L"CHARACTER_FORMAT", L"GEOMETRY_FORMAT", L"GEOMETRY_STORAGE",
                                  L"BLOB_STORAGE", L"MAX_FILE_SIZE"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    workspace_.SetDatabaseVersion(c.catalogFormat);
    for (int i = 0; i < 5; ++i) {
      workspace_.SetKeyword(L"DEFAULTS", parameters[i], L"");
      workspace_.SetKeyword(L"K", parameters[i], c.values[i]);
    }
    auto table = Table();
    ASSERT_EQ(S_OK, table->Create(PointFields().get(), L"k"));
    EXPECT_EQ(c.character, table->GetCharacterFormat());
    EXPECT_EQ(c.geometry, table->GetGeometryFormat());
    EXPECT_EQ(c.storage, table->GetGeometryStorage());
    EXPECT_EQ(c.storage, table->GetBlobStorage());
    EXPECT_EQ(c.width, table->GetRecordFile(0)->GetFilePointerLength());
    EXPECT_EQ(c.storage == StorageOutOfLine ? 2 : 1, table->GetRecordFileCount());
  }
}

TEST_F(TableLifecycleTest, CatalogFormatThreeKeepsTheTableGuidUntilTheUpgrade) {
  workspace_.SetDatabaseVersion(3);
  auto created = Table();
  ASSERT_EQ(S_OK, created->Create(PointFields().get(), L"DEFAULTS"));
  GUID guid = created->GetTableGuid();
  EXPECT_FALSE(IsEqualGUID(guid, GUID_NULL));
  EXPECT_EQ(3, created->GetHeaderVersion());
  created->Close();
  size_t withGuid = Header().size();

  auto reopened = Table();
  ASSERT_EQ(S_OK, reopened->Open(Datafile::ReadWrite));
  EXPECT_EQ(3, reopened->GetHeaderVersion());
  EXPECT_TRUE(IsEqualGUID(guid, reopened->GetTableGuid()));
  // The upgrade to format 4 drops the GUID text: 2 bytes of length and 76 enciphered bytes.
  ASSERT_EQ(S_OK, reopened->UpgradeFormat(4));
  reopened->Close();
  EXPECT_EQ(withGuid - 78, Header().size());
  auto upgraded = Table();
  ASSERT_EQ(S_OK, upgraded->Open(Datafile::Read));
  EXPECT_EQ(4, upgraded->GetHeaderVersion());
  // In format 4 the upgrade rewrites nothing.
  workspace_.SetDatabaseVersion(4);
  std::vector<uint8_t> before = Header();
  ASSERT_EQ(S_OK, upgraded->UpgradeFormat(4));
  EXPECT_EQ(before, Header());
}

TEST_F(TableLifecycleTest, AGuidTextThatCannotBeReadLeavesTheGuidNull) {
  workspace_.SetDatabaseVersion(3);
  ASSERT_EQ(S_OK, Table()->Create(PointFields().get(), L"DEFAULTS"));
  const std::vector<uint8_t> good = Header();
  struct Case {
    const char* name;
    std::vector<uint8_t> header;
  } cases[] = {
      {"another writer's cipher", good},
      {"cut short", std::vector<uint8_t>(good.begin(), good.end() - 10)},
      {"missing", std::vector<uint8_t>(good.begin(), good.end() - 78)},
      {"filler in its place", std::vector<uint8_t>(good.begin(), good.end() - 78)},
  };
  cases[0].header.back() ^= 0x55;
  cases[3].header.insert(cases[3].header.end(), {0xDE, 0xAD, 0xBE, 0xEF});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(PutHeader(c.header));
    auto table = Table();
    ASSERT_EQ(S_OK, table->Open(Datafile::Read));
    EXPECT_TRUE(IsEqualGUID(GUID_NULL, table->GetTableGuid()));
    EXPECT_EQ(3, FieldCountOf(*table));
  }
}

TEST_F(TableLifecycleTest, CreatingNeedsAKnownCatalogFormatAndAFieldSet) {
  workspace_.SetDatabaseVersion(6);
  EXPECT_EQ(E_UNEXPECTED, Table()->Create(PointFields().get(), L"DEFAULTS"));
  workspace_.SetDatabaseVersion(0);
  EXPECT_EQ(static_cast<HRESULT>(0x80040251), Table()->Create(PointFields().get(), L"DEFAULTS"));
  workspace_.SetDatabaseVersion(5);
  EXPECT_EQ(E_POINTER, Table()->Create(nullptr, L"DEFAULTS"));
}

// Every way of cutting a header short or spoiling a count gives an error, and the table stays as
// it was: closed after a first open, with its fields and extent after a refresh.
TEST_F(TableLifecycleTest, DamagedHeadersAreRefusedAndChangeNothing) {
  auto created = Table();
  ASSERT_EQ(S_OK, created->Create(PointFields().get(), L"DEFAULTS"));
  WKSEnvelope extent{1, 2, 3, 4};
  ASSERT_EQ(S_OK, created->PutExtent(extent));
  created->Close();
  const std::vector<uint8_t> good = Header();

  for (size_t length = 1; length < good.size(); ++length) {
    SCOPED_TRACE(length);
    ASSERT_TRUE(PutHeader(std::vector<uint8_t>(good.begin(), good.begin() + length)));
    auto table = Table();
    EXPECT_TRUE(FAILED(table->Open(Datafile::Read)));
    EXPECT_FALSE(table->IsOpen());
    ComPtr<IFields> none;
    EXPECT_EQ(E_FAIL, table->GetFieldSet(none.put()));
  }

  struct Spoil {
    const char* name;
    size_t at;
    std::vector<uint8_t> bytes;
    HRESULT result;
  } spoils[] = {
      {"version 5", 0, {5, 0, 0, 0}, E_FAIL},
      {"version 0", 0, {0, 0, 0, 0}, E_FAIL},
      {"a field count beyond the definitions", 8, {0xFF, 0x00}, E_FAIL},
      {"a name of 65 characters", 10, {65}, GDB_E_FIELD_NAME_TOO_LONG},
      {"a name running past the end", 10, {64}, E_FAIL},
  };
  // The refresh of an open table reads the spoiled header without building fields.
  ASSERT_TRUE(PutHeader(good));
  auto open = Table();
  ASSERT_EQ(S_OK, open->Open(Datafile::Read));
  for (const Spoil& s : spoils) {
    SCOPED_TRACE(s.name);
    std::vector<uint8_t> header = good;
    std::memcpy(header.data() + s.at, s.bytes.data(), s.bytes.size());
    ASSERT_TRUE(PutHeader(header));
    auto table = Table();
    EXPECT_EQ(s.result, table->Open(Datafile::Read));
    EXPECT_FALSE(table->IsOpen());
    EXPECT_EQ(s.result, open->Open(Datafile::Read));
    WKSEnvelope kept;
    ASSERT_EQ(S_OK, open->GetExtent(kept));
    EXPECT_EQ((std::vector<double>{1, 2, 3, 4}),
              (std::vector<double>{kept.XMin, kept.YMin, kept.XMax, kept.YMax}));
    EXPECT_EQ(2, open->GetShapeFieldIndex());
    EXPECT_EQ(4, open->GetHeaderVersion());
  }
  ASSERT_TRUE(PutHeader({}));
  EXPECT_EQ(E_UNEXPECTED, Table()->Open(Datafile::Read));
}

TEST_F(TableLifecycleTest, AHeaderOfVersionOneGivesOneGridOfMinusTwo) {
  ASSERT_EQ(S_OK, Table()->Create(PointFields(false, false).get(), L"DEFAULTS"));
  std::vector<uint8_t> header = Header();
  // The shape field is the last: drop its grid count and two sizes and call the header version 1
  // (without a GUID text, which leaves the table GUID null).
  header.resize(header.size() - 4 - 16);
  header[0] = 1;
  ASSERT_TRUE(PutHeader(header));
  auto table = Table();
  ASSERT_EQ(S_OK, table->Open(Datafile::Read));
  ComPtr<IFields> fields;
  ComPtr<IField> shape;
  ComPtr<IGeometryDef> definition;
  ASSERT_EQ(S_OK, table->GetFieldSet(fields.put()));
  ASSERT_EQ(S_OK, fields->get_Field(2, shape.put()));
  ASSERT_EQ(S_OK, shape->get_GeometryDef(definition.put()));
  LONG count = 0;
  double size = 0;
  definition->get_GridCount(&count);
  definition->get_GridSize(0, &size);
  EXPECT_EQ(1, count);
  EXPECT_EQ(-2.0, size);
}

TEST_F(TableLifecycleTest, WritingTheHeaderOfATableOpenForReadingOpensItForWriting) {
  ASSERT_EQ(S_OK, Table()->Create(PointFields().get(), L"DEFAULTS"));
  auto table = Table();
  ASSERT_EQ(S_OK, table->Open(Datafile::Read));
  WKSEnvelope extent{0, 0, 1, 1};
  ASSERT_EQ(S_OK, table->PutExtent(extent));
  EXPECT_EQ(S_OK, table->FlushHeader());
  EXPECT_EQ(Datafile::ReadWrite, table->GetAccessMode());
}

TEST_F(TableLifecycleTest, OpeningInALowerModeRefreshesAndInAHigherOneReopens) {
  ASSERT_EQ(S_OK, Table()->Create(PointFields().get(), L"DEFAULTS"));
  auto table = Table();
  ASSERT_EQ(S_OK, table->Open(Datafile::Read));
  EXPECT_EQ(Datafile::Read, table->GetAccessMode());
  WKSEnvelope extent{0, 0, 1, 1};
  ASSERT_EQ(S_OK, table->PutExtent(extent));
  ASSERT_EQ(S_OK, table->Open(Datafile::ReadWrite));
  EXPECT_EQ(Datafile::ReadWrite, table->GetAccessMode());
  EXPECT_EQ(S_OK, table->FlushHeader());
  ASSERT_EQ(S_OK, table->Open(Datafile::Read));
  EXPECT_EQ(Datafile::ReadWrite, table->GetAccessMode());
  EXPECT_TRUE(table->IsOpen());
}

TEST_F(TableLifecycleTest, ExtentsReachTheFileAtFlushAndOtherReadersAtRefresh) {
  ASSERT_EQ(S_OK, Table()->Create(PointFields(true, false).get(), L"DEFAULTS"));
  auto writer = Table();
  auto reader = Table();
  ASSERT_EQ(S_OK, writer->Open(Datafile::ReadWrite));
  ASSERT_EQ(S_OK, reader->Open(Datafile::Read));
  double low = 0, high = 0;
  EXPECT_EQ(S_FALSE, writer->GetMExtent(low, high));
  EXPECT_TRUE(std::isnan(low) && std::isnan(high));
  std::vector<uint8_t> before = Header();
  EXPECT_EQ(S_FALSE, writer->PutMExtent(1, 2));
  EXPECT_FALSE(writer->ExtentChanged());
  EXPECT_EQ(S_OK, writer->FlushHeader());
  EXPECT_EQ(before, Header());

  WKSEnvelope extent{-1, -2, 5, 6};
  ASSERT_EQ(S_OK, writer->PutExtent(extent));
  ASSERT_EQ(S_OK, writer->PutZExtent(-10, 10));
  EXPECT_TRUE(writer->ExtentChanged());
  ASSERT_EQ(S_OK, writer->FlushHeader());
  ASSERT_EQ(S_OK, writer->Flush());
  EXPECT_FALSE(writer->ExtentChanged());

  // A reader with a change of its own keeps it; one without sees the writer's.
  auto local = Table();
  ASSERT_EQ(S_OK, local->Open(Datafile::Read));
  WKSEnvelope mine{100, 100, 101, 101};
  ASSERT_EQ(S_OK, local->PutExtent(mine));
  ASSERT_EQ(S_OK, local->Open(Datafile::Read));
  WKSEnvelope got;
  local->GetExtent(got);
  EXPECT_EQ(100, got.XMin);

  ASSERT_EQ(S_OK, reader->Open(Datafile::Read));
  reader->GetExtent(got);
  EXPECT_EQ((std::vector<double>{-1, -2, 5, 6}),
            (std::vector<double>{got.XMin, got.YMin, got.XMax, got.YMax}));
  EXPECT_EQ(S_OK, reader->GetZExtent(low, high));
  EXPECT_EQ((std::vector<double>{-10, 10}), (std::vector<double>{low, high}));

  auto table =
      std::make_unique<StandardDatafile>(&workspace_, String(L"t"), String(L"a0000000a.gdbtable"));
  ASSERT_EQ(S_OK,
            table->Create(MakeFields({MakeField({L"OBJECTID", ovixFieldTypeOID, 4, false})}).get(),
                          L"DEFAULTS"));
  EXPECT_EQ(E_FAIL, table->GetExtent(got));
  EXPECT_EQ(E_FAIL, table->PutExtent(got));
  EXPECT_EQ(E_FAIL, table->GetMExtent(low, high));
  EXPECT_EQ(E_FAIL, table->PutZExtent(low, high));
}

TEST_F(TableLifecycleTest, ARefreshFollowsGridSizesAnotherWriterChanged) {
  ASSERT_EQ(S_OK, Table()->Create(PointFields().get(), L"DEFAULTS"));
  auto writer = Table();
  auto reader = Table();
  ASSERT_EQ(S_OK, writer->Open(Datafile::ReadWrite));
  ASSERT_EQ(S_OK, reader->Open(Datafile::Read));
  auto definitionOf = [](Datafile& table) {
    ComPtr<IFields> fields;
    ComPtr<IField> shape;
    ComPtr<IGeometryDef> definition;
    table.GetFieldSet(fields.put());
    fields->get_Field(2, shape.put());
    shape->get_GeometryDef(definition.put());
    return QueryAs<IGeometryDefEdit>(definition.get());
  };
  auto edit = definitionOf(*writer);
  ASSERT_TRUE(edit);
  edit->put_GridCount(3);
  edit->put_GridSize(0, 7.0);
  edit->put_GridSize(1, 70.0);
  edit->put_GridSize(2, 700.0);
  writer->FieldSetModified();
  ASSERT_EQ(S_OK, writer->FlushHeader());
  ASSERT_EQ(S_OK, writer->Flush());

  EXPECT_FALSE(reader->FieldDefinitionsChanged());
  ASSERT_EQ(S_OK, reader->Refresh());
  EXPECT_TRUE(reader->FieldDefinitionsChanged());
  auto seen = definitionOf(*reader);
  LONG count = 0;
  double last = 0;
  seen->get_GridCount(&count);
  seen->get_GridSize(2, &last);
  EXPECT_EQ(3, count);
  EXPECT_EQ(700.0, last);
}

TEST_F(TableLifecycleTest, OutOfLineBlobsEachGetACompanionRecordFile) {
  workspace_.SetKeyword(L"BLOB_OUTOFLINE", L"BLOB_STORAGE", L"OutOfLine");
  auto fields = MakeFields(
      {MakeField({L"OBJECTID", ovixFieldTypeOID, 4, false}), MakeField({L"A", ovixFieldTypeBlob}),
       MakeField({L"n", ovixFieldTypeInteger, 4}), MakeField({L"B", ovixFieldTypeBlob})});
  ASSERT_EQ(S_OK, Table()->Create(fields.get(), L"BLOB_OUTOFLINE"));
  auto table = Table();
  ASSERT_EQ(S_OK, table->Open(Datafile::Read));
  ASSERT_EQ(3, table->GetRecordFileCount());
  EXPECT_EQ(PathOf(), table->GetRecordFile(0)->GetName());
  EXPECT_EQ(PathOf(L"a00000009.A.subfile"), table->GetRecordFile(1)->GetName());
  EXPECT_EQ(PathOf(L"a00000009.B.subfile"), table->GetRecordFile(2)->GetName());
  EXPECT_TRUE(fs::exists(PathOf(L"a00000009.B.subfile")));
}

TEST_F(TableLifecycleTest, ACompanionFileNameNeverLeavesTheFolder) {
  workspace_.SetKeyword(L"BLOB_OUTOFLINE", L"BLOB_STORAGE", L"OutOfLine");
  auto fields = MakeFields(
      {MakeField({L"OBJECTID", ovixFieldTypeOID, 4, false}), MakeField({L"x", ovixFieldTypeBlob})});
  ASSERT_EQ(S_OK, Table()->Create(fields.get(), L"BLOB_OUTOFLINE"));
  std::vector<uint8_t> header = Header();
  // The blob field's name "x" becomes "/": its companion would be named outside the table's.
  auto at = std::find(header.begin() + 10, header.end(), static_cast<uint8_t>('x'));
  ASSERT_NE(header.end(), at);
  *at = '/';
  ASSERT_TRUE(PutHeader(header));
  EXPECT_EQ(E_FAIL, Table()->Open(Datafile::Read));
}

TEST(ExtractFileNameTest, TakesTheFilePartOfARasterReference) {
  struct Case {
    const wchar_t* text;
    const wchar_t* name;
  } cases[] = {
      {L"raster:\"/data/one.tif\" more", L"/data/one.tif"},
      {L"prefix:C:/images/two.tif", L"/images/two.tif"},
      {L"prefix:plain.tif", L"plain.tif"},
      {L"plain.tif", L"plain.tif"},
      {L"x:\"", L"x:\""},
      {L"x:\"abc", L"x:\"abc"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(std::wstring(c.name), StandardDatafile::ExtractFileName(c.text).str()) << c.text;
}

}  // namespace
}  // namespace folderstore
