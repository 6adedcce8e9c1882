// The table file header: creating a table from a field set and a configuration keyword, reading
// it back in a fresh object, the flags word, the header versions and the enciphered table GUID.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <platform/guid.h>

#include "storage/standard_datafile.h"
#include "table_schema.h"

namespace folderstore {
namespace {

uint32_t FlagsWord(const std::vector<uint8_t>& header) {
  uint32_t flags = 0;
  if (header.size() >= 8) std::memcpy(&flags, header.data() + 4, 4);
  return flags;
}

using TableHeaderTest = TableTest;

TEST_F(TableHeaderTest, FieldsComeBackAsTheyWereCreated) {
  auto reference = MakeSpatialReference(4326, -400, -400, 1e9);
  ASSERT_TRUE(reference);
  reference->SetZFalseOriginAndUnits(-100000, 10000);
  reference->SetMFalseOriginAndUnits(-5, 1000);
  auto fields = MakeFields({
      MakeField({L"OBJECTID", ovixFieldTypeOID, 4, false}),
      MakeField({L"small", ovixFieldTypeSmallInteger, 2, true, nullptr, Variant(int16_t{-7})}),
      MakeField({L"whole", ovixFieldTypeInteger, 4, false, L"Whole number", Variant(int32_t{42})}),
      MakeField({L"single", ovixFieldTypeSingle, 4, true, nullptr, Variant(1.5f)}),
      MakeField({L"dbl", ovixFieldTypeDouble, 8, true, nullptr, Variant(2.25)}),
      MakeField({L"text", ovixFieldTypeString, 255, true, L"Some text", Variant(L"abc\U0001F600")}),
      MakeField({L"kind", ovixFieldTypeString, 10, true, L"KIND"}),
      MakeField({L"when", ovixFieldTypeDate, 8}),
      MakeField({L"ident", ovixFieldTypeGUID, 38}),
      MakeField({L"global", ovixFieldTypeGlobalID, 38, false}),
      MakeField({L"bytes", ovixFieldTypeBlob, 0}),
      MakeField({L"doc", ovixFieldTypeXML, 0}),
      MakeShapeField(L"SHAPE", ovixGeometryPoint, reference.get(), true, true, {0.5, 2.0}),
  });
  ASSERT_TRUE(fields);
  auto created = Table();
  ASSERT_EQ(S_OK, created->Create(fields.get(), L"DEFAULTS"));
  created->Close();

  auto table = Table();
  ASSERT_EQ(S_OK, table->Open(Datafile::Read));
  EXPECT_EQ(4, table->GetHeaderVersion());
  EXPECT_EQ(0, table->GetOIDFieldIndex());
  EXPECT_EQ(9, table->GetGlobalIDFieldIndex());
  EXPECT_EQ(12, table->GetShapeFieldIndex());
  EXPECT_TRUE(table->HasGeometry() && table->HasZ() && table->HasM());
  EXPECT_EQ(ovixGeometryPoint, table->GetGeometryType());
  ComPtr<IFields> read;
  ASSERT_EQ(S_OK, table->GetFieldSet(read.put()));
  LONG count = 0;
  read->get_FieldCount(&count);
  ASSERT_EQ(13, count);
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IField> want, got;
    fields->get_Field(i, want.put());
    read->get_Field(i, got.put());
    BString wantName, gotName, wantAlias, gotAlias;
    want->get_Name(&wantName);
    got->get_Name(&gotName);
    want->get_AliasName(&wantAlias);
    got->get_AliasName(&gotAlias);
    SCOPED_TRACE(std::wstring(wantName.get()));
    EXPECT_EQ(std::wstring(wantName.get()), std::wstring(gotName.get()));
    // An alias that differs from the name only in case is not kept.
    if (std::wstring(wantName.get()) == L"kind") {
      EXPECT_EQ(L"kind", std::wstring(gotAlias.get()));
    } else {
      EXPECT_EQ(std::wstring(wantAlias.get()), std::wstring(gotAlias.get()));
    }
    ovixFieldType wantType, gotType;
    want->get_Type(&wantType);
    got->get_Type(&gotType);
    EXPECT_EQ(wantType, gotType);
    LONG wantLength = 0, gotLength = 0;
    want->get_Length(&wantLength);
    got->get_Length(&gotLength);
    EXPECT_EQ(wantLength, gotLength);
    VARIANT_BOOL wantNull, gotNull;
    want->get_IsNullable(&wantNull);
    got->get_IsNullable(&gotNull);
    EXPECT_EQ(wantNull, gotNull);
    Variant wantDefault, gotDefault;
    want->get_DefaultValue(&wantDefault);
    got->get_DefaultValue(&gotDefault);
    EXPECT_TRUE(wantDefault == gotDefault);
  }
  ComPtr<IField> shape;
  read->get_Field(12, shape.put());
  ComPtr<IGeometryDef> definition;
  ASSERT_EQ(S_OK, shape->get_GeometryDef(definition.put()));
  LONG grids = 0;
  double size = 0;
  definition->get_GridCount(&grids);
  ASSERT_EQ(2, grids);
  definition->get_GridSize(1, &size);
  EXPECT_EQ(2.0, size);
  ComPtr<ISpatialReference> stored;
  ASSERT_EQ(S_OK, table->GetSpatialReference(stored.put()));
  ASSERT_TRUE(stored);
  double x, y, units, z, zUnits, m, mUnits;
  stored->GetFalseOriginAndUnits(&x, &y, &units);
  stored->GetZFalseOriginAndUnits(&z, &zUnits);
  stored->GetMFalseOriginAndUnits(&m, &mUnits);
  EXPECT_EQ((std::vector<double>{-400, -400, 1e9, -100000, 10000, -5, 1000}),
            (std::vector<double>{x, y, units, z, zUnits, m, mUnits}));
  LONG code = 0;
  stored->get_FactoryCode(&code);
  EXPECT_EQ(4326, code);
}

}  // namespace
}  // namespace folderstore

namespace folderstore {
namespace {

TEST_F(TableHeaderTest, ASmallIntegerDefinitionIsStoredByteForByte) {
  auto fields = MakeFields({MakeField({L"abcd", ovixFieldTypeSmallInteger, 2, true}),
                            MakeField({L"OBJECTID", ovixFieldTypeOID, 4, false})});
  ASSERT_EQ(S_OK, Table()->Create(fields.get(), L"DEFAULTS"));
  std::vector<uint8_t> header = ReadTableHeader(PathOf());
  ASSERT_GE(header.size(), 10u + 13u);
  const uint8_t want[] = {4, 'a', 0, 'b', 0, 'c', 0, 'd', 0, 0, 0, 2, 5, 0};
  EXPECT_EQ(std::vector<uint8_t>(want, want + sizeof want),
            std::vector<uint8_t>(header.begin() + 10, header.begin() + 10 + sizeof want));
  int32_t version = 0;
  uint16_t count = 0;
  std::memcpy(&version, header.data(), 4);
  std::memcpy(&count, header.data() + 8, 2);
  EXPECT_EQ(4, version);
  EXPECT_EQ(2, count);
}

TEST_F(TableHeaderTest, TheFlagsWordCarriesTheOptionsAndTheShapeKind) {
  auto reference = MakeSpatialReference(4326);
  struct Case {
    const char* name;
    ComPtr<IFields> fields;
    const wchar_t* keyword;
    uint32_t flags;
  } cases[] = {
      {"table, options out of line",
       MakeFields({MakeField({L"OBJECTID", ovixFieldTypeOID, 4, false})}), L"BLOB_OUTOFLINE",
       0x00000900},
      {"points with Z and M, UTF-8, compressed, in line",
       MakeFields({MakeField({L"OBJECTID", ovixFieldTypeOID, 4, false}),
                   MakeShapeField(L"SHAPE", ovixGeometryPoint, reference.get(), true, true)}),
       L"DEFAULTS", 0xC0000301},
      {"polygons, UTF-16, geometry out of line",
       MakeFields({MakeField({L"OBJECTID", ovixFieldTypeOID, 4, false}),
                   MakeShapeField(L"SHAPE", ovixGeometryPolygon, reference.get())}),
       L"GEOMETRY_OUTOFLINE", 0x00000604},
  };
  workspace_.SetKeyword(L"GEOMETRY_OUTOFLINE", L"CHARACTER_FORMAT", L"UTF16");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto table = Table();
    ASSERT_EQ(S_OK, table->Create(c.fields.get(), c.keyword));
    table->Close();
    EXPECT_EQ(c.flags, FlagsWord(ReadTableHeader(PathOf())));
  }
}

}  // namespace
}  // namespace folderstore
