// Table headers and field definitions exchanged with GDAL's OpenFileGDB driver, run as a black box:
// tables that ogr2ogr writes open here with the schema the tool reports, and a lone table file
// created here opens in ogrinfo with the fields, defaults, shape kind and spatial reference given.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <test_support/tools.h>

#include "storage/standard_datafile.h"
#include "table_schema.h"

namespace folderstore {
namespace {

namespace fs = std::filesystem;
using test_support::RunAll;

// The "name: Type (width.precision)" lines of ogrinfo -so, in order, and its other facts.
struct ToolSchema {
  std::vector<std::pair<std::string, std::string>> fields;
  std::string geometry;
  std::string fidColumn;
  std::string geometryColumn;
  std::string extent;
  std::string text;
};

ToolSchema ReadToolSchema(const std::string& command) {
  ToolSchema schema;
  schema.text = RunAll(command);
  std::istringstream lines(schema.text);
  std::string line;
  bool inFields = false;
  while (std::getline(lines, line)) {
    auto after = [&](const char* prefix) -> std::string {
      return line.rfind(prefix, 0) == 0 ? line.substr(std::strlen(prefix)) : std::string();
    };
    if (!after("Geometry: ").empty()) schema.geometry = after("Geometry: ");
    if (!after("Extent: ").empty()) schema.extent = after("Extent: ");
    if (!after("FID Column = ").empty()) {
      schema.fidColumn = after("FID Column = ");
      inFields = true;
      continue;
    }
    if (!after("Geometry Column = ").empty()) {
      schema.geometryColumn = after("Geometry Column = ");
      continue;
    }
    size_t colon = line.find(": ");
    if (inFields && colon != std::string::npos && line[0] != ' ')
      schema.fields.emplace_back(line.substr(0, colon), line.substr(colon + 2));
  }
  return schema;
}

std::string Narrow(const wchar_t* text) { return test_support::Narrow(text ? text : L""); }

class TableHeaderInteropTest : public TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    if (!test_support::HaveTool("ogr2ogr") || !test_support::HaveTool("ogrinfo"))
      GTEST_SKIP() << "ogr2ogr/ogrinfo not installed";
  }
  std::string Path(const std::string& name) const { return folder_.path() + "/" + name; }
};

// The tool's type for each field type of ours that it reads.
std::string ToolType(IField* field) {
  ovixFieldType type;
  LONG length = 0;
  field->get_Type(&type);
  field->get_Length(&length);
  switch (type) {
    case ovixFieldTypeSmallInteger: return "Integer(Int16) (0.0)";
    case ovixFieldTypeInteger: return "Integer (0.0)";
    case ovixFieldTypeSingle: return "Real(Float32) (0.0)";
    case ovixFieldTypeDouble: return "Real (0.0)";
    // The tool shows texts of 65,536 characters and more as of no set width.
    case ovixFieldTypeString:
      return "String (" + std::to_string(length >= 65536 ? 0 : length) + ".0)";
    case ovixFieldTypeDate: return "DateTime (0.0)";
    case ovixFieldTypeGUID:
    case ovixFieldTypeGlobalID: return "String (0.0)";
    case ovixFieldTypeBlob: return "Binary (0.0)";
    case ovixFieldTypeXML: return "String (0.0)";
    default: return "?";
  }
}

TEST_F(TableHeaderInteropTest, TablesTheToolWritesReadHereWithTheirSchema) {
  std::ofstream(Path("in.csv"))
      << "WKT,small,whole,single,dbl,txt,stamp\n"
         "\"POINT ZM (10 20 30 40)\",1,2,1.5,2.5,abc,2020-01-02 03:04:05\n"
         "\"POINT ZM (-5 7 -1 2)\",,,,,,\n";
  std::ofstream(Path("in.csvt"))
      << "WKT,Integer(Int16),Integer,Real(Float32),Real,String(25),DateTime\n";
  struct Case {
    const char* keyword;
    CharacterFormat characterFormat;
    int width;
  } cases[] = {
      {"DEFAULTS", CharacterFormatUTF8, 5},
      {"TEXT_UTF16", CharacterFormatUTF16, 5},
      {"MAX_FILE_SIZE_4GB", CharacterFormatUTF8, 4},
      {"MAX_FILE_SIZE_256TB", CharacterFormatUTF8, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyword);
    std::string gdb = Path(std::string(c.keyword) + ".gdb");
    RunAll("ogr2ogr -f OpenFileGDB '" + gdb + "' '" + Path("in.csv") +
           "' -nln t -nlt POINTZM -a_srs EPSG:32633 -lco XYSCALE=2000 -lco ZORIGIN=-500 "
           "-lco ZSCALE=100 -lco MORIGIN=-50 -lco MSCALE=20 -lco CONFIGURATION_KEYWORD=" +
           c.keyword);
    ToolSchema tool = ReadToolSchema("ogrinfo -ro -so '" + gdb + "' t");
    ASSERT_EQ("3D Measured Point", tool.geometry) << tool.text;

    FakeWorkspace workspace(gdb);
    StandardDatafile table(&workspace, String(L"t"), String(L"a00000009.gdbtable"));
    ASSERT_EQ(S_OK, table.Open(Datafile::Read));
    EXPECT_EQ(c.characterFormat, table.GetCharacterFormat());
    EXPECT_EQ(c.width, table.GetRecordFile(0)->GetFilePointerLength());
    EXPECT_EQ(ovixGeometryPoint, table.GetGeometryType());
    EXPECT_TRUE(table.HasZ() && table.HasM());
    EXPECT_EQ(GeometryFormatCompressed, table.GetGeometryFormat());

    ComPtr<IFields> fields;
    ASSERT_EQ(S_OK, table.GetFieldSet(fields.put()));
    LONG count = 0;
    fields->get_FieldCount(&count);
    std::vector<std::pair<std::string, std::string>> ours;
    for (LONG i = 0; i < count; ++i) {
      ComPtr<IField> field;
      fields->get_Field(i, field.put());
      BString name;
      field->get_Name(&name);
      ovixFieldType type;
      field->get_Type(&type);
      if (type == ovixFieldTypeOID) {
        EXPECT_EQ(tool.fidColumn, Narrow(name));
        EXPECT_EQ(i, table.GetOIDFieldIndex());
      } else if (type == ovixFieldTypeGeometry) {
        EXPECT_EQ(tool.geometryColumn, Narrow(name));
        EXPECT_EQ(i, table.GetShapeFieldIndex());
      } else {
        ours.emplace_back(Narrow(name), ToolType(field.get()));
      }
    }
    EXPECT_EQ(tool.fields, ours);

    ComPtr<ISpatialReference> reference;
    ASSERT_EQ(S_OK, table.GetSpatialReference(reference.put()));
    ASSERT_TRUE(reference);
    LONG code = 0;
    reference->get_FactoryCode(&code);
    EXPECT_EQ(32633, code);
    double x, y, xy, z, zUnits, m, mUnits;
    reference->GetFalseOriginAndUnits(&x, &y, &xy);
    reference->GetZFalseOriginAndUnits(&z, &zUnits);
    reference->GetMFalseOriginAndUnits(&m, &mUnits);
    EXPECT_EQ((std::vector<double>{2000, -500, 100, -50, 20}),
              (std::vector<double>{xy, z, zUnits, m, mUnits}));
    WKSEnvelope extent;
    ASSERT_EQ(S_OK, table.GetExtent(extent));
    EXPECT_EQ("(-5.000000, 7.000000) - (10.000000, 20.000000)", tool.extent);
    EXPECT_EQ((std::vector<double>{-5, 7, 10, 20}),
              (std::vector<double>{extent.XMin, extent.YMin, extent.XMax, extent.YMax}));
    double low = 0, high = 0;
    EXPECT_EQ(S_OK, table.GetZExtent(low, high));
    EXPECT_EQ((std::vector<double>{-1, 30}), (std::vector<double>{low, high}));
    // The tool keeps no M range (it stores NaN); the table has M values all the same.
    EXPECT_EQ(S_OK, table.GetMExtent(low, high));
  }
}

}  // namespace
}  // namespace folderstore

namespace folderstore {
namespace {

TEST_F(TableHeaderInteropTest, ALoneTableCreatedHereOpensInTheTool) {
  auto reference = MakeSpatialReference(32633, -5120900, -9998100, 10000);
  ASSERT_TRUE(reference);
  reference->SetZFalseOriginAndUnits(-500, 100);
  reference->SetMFalseOriginAndUnits(-50, 20);
  for (const wchar_t* keyword : {L"DEFAULTS", L"TEXT_UTF16"}) {
    SCOPED_TRACE(Narrow(keyword));
    fs::remove_all(Path("lone"));
    fs::create_directory(Path("lone"));
    FakeWorkspace workspace(Path("lone"));
    auto fields = MakeFields({
        MakeField({L"OBJECTID", ovixFieldTypeOID, 4, false}),
        MakeField({L"small", ovixFieldTypeSmallInteger, 2, true, nullptr, Variant(int16_t{-7})}),
        MakeField({L"whole", ovixFieldTypeInteger, 4, false, nullptr, Variant(int32_t{42})}),
        MakeField({L"single", ovixFieldTypeSingle, 4}),
        MakeField({L"dbl", ovixFieldTypeDouble, 8, true, nullptr, Variant(2.25)}),
        MakeField({L"txt", ovixFieldTypeString, 50, true, nullptr, Variant(L"h\u00e9llo")}),
        MakeField({L"stamp", ovixFieldTypeDate, 8}),
        MakeField({L"ident", ovixFieldTypeGUID, 38}),
        MakeField({L"global", ovixFieldTypeGlobalID, 38, false}),
        MakeField({L"bytes", ovixFieldTypeBlob, 0}),
        MakeField({L"doc", ovixFieldTypeXML, 0}),
        MakeShapeField(L"SHAPE", ovixGeometryPolygon, reference.get(), true, true, {120.0}),
    });
    StandardDatafile table(&workspace, String(L"t"), String(L"a00000009.gdbtable"));
    ASSERT_EQ(S_OK, table.Create(fields.get(), keyword));
    table.Close();

    ToolSchema tool =
        ReadToolSchema("ogrinfo -ro -so '" + Path("lone/a00000009.gdbtable") + "' a00000009");
    EXPECT_EQ("3D Measured Multi Polygon", tool.geometry) << tool.text;
    EXPECT_EQ("OBJECTID", tool.fidColumn);
    EXPECT_EQ("SHAPE", tool.geometryColumn);
    EXPECT_NE(std::string::npos, tool.text.find("32633")) << tool.text;
    // A lone table shows the defaults of texts and dates only; numeric defaults are compared byte
    // for byte with the tool's own in the next test.
    std::vector<std::pair<std::string, std::string>> want = {
        {"small", "Integer(Int16) (0.0)"},
        {"whole", "Integer (0.0) NOT NULL"},
        {"single", "Real(Float32) (0.0)"},
        {"dbl", "Real (0.0)"},
        {"txt", "String (50.0) DEFAULT 'h\xc3\xa9llo'"},
        {"stamp", "DateTime (0.0)"},
        {"ident", "String (0.0)"},
        {"global", "String (0.0) NOT NULL"},
        {"bytes", "Binary (0.0)"},
        {"doc", "String (0.0)"},
    };
    EXPECT_EQ(want, tool.fields) << tool.text;
  }
}

TEST_F(TableHeaderInteropTest, TheToolsFieldDefinitionsAreWrittenBackByteForByte) {
  if (!test_support::HaveTool("sqlite3")) GTEST_SKIP() << "sqlite3 not installed";
  RunAll("sqlite3 '" + Path("d.sqlite") +
         "' \"CREATE TABLE t(ogc_fid INTEGER PRIMARY KEY, a INTEGER DEFAULT -7, c REAL DEFAULT "
         "2.25, s VARCHAR(20) DEFAULT 'xy', n VARCHAR(5) NOT NULL, dt DATETIME DEFAULT "
         "'2020-01-02 03:04:05'); INSERT INTO t(n) VALUES ('v');\"");
  for (const char* keyword : {"DEFAULTS", "TEXT_UTF16"}) {
    SCOPED_TRACE(keyword);
    std::string gdb = Path(std::string(keyword) + ".gdb");
    RunAll("ogr2ogr -f OpenFileGDB '" + gdb + "' '" + Path("d.sqlite") +
           "' t -nln t -lco CONFIGURATION_KEYWORD=" + keyword);
    ASSERT_NE(std::string::npos,
              RunAll("ogrinfo -ro -so '" + gdb + "' t").find("c: Real (0.0) DEFAULT 2.25"));
    std::vector<uint8_t> theirs = ReadTableHeader(Wide(gdb + "/a00000009.gdbtable"));
    ASSERT_GT(theirs.size(), 10u);

    FakeWorkspace tool(gdb);
    StandardDatafile source(&tool, String(L"t"), String(L"a00000009.gdbtable"));
    ASSERT_EQ(S_OK, source.Open(Datafile::Read));
    ComPtr<IFields> fields;
    ASSERT_EQ(S_OK, source.GetFieldSet(fields.put()));

    fs::create_directory(Path(keyword));
    FakeWorkspace here(Path(keyword));
    StandardDatafile copy(&here, String(L"t"), String(L"a00000009.gdbtable"));
    ASSERT_EQ(S_OK, copy.Create(fields.get(), test_support::Widen(keyword).c_str()));
    copy.Close();
    std::vector<uint8_t> ours = ReadTableHeader(Wide(Path(keyword) + "/a00000009.gdbtable"));
    // The tool leaves filler after the last definition; everything before it is the same.
    ASSERT_LE(ours.size(), theirs.size());
    EXPECT_EQ(ours, std::vector<uint8_t>(theirs.begin(), theirs.begin() + ours.size()));
  }
}

}  // namespace
}  // namespace folderstore

namespace folderstore {
namespace {

TEST_F(TableHeaderInteropTest, EveryShapeKindCrossesBothWays) {
  struct Case {
    ovixGeometryType type;
    bool hasZ;
    bool hasM;
    const char* toolType;  // -nlt of ogr2ogr
    const char* wkt;
    const char* toolName;  // what ogrinfo calls it
  } cases[] = {
      {ovixGeometryPoint, false, false, "POINT", "POINT (1 2)", "Point"},
      {ovixGeometryMultipoint, true, false, "MULTIPOINTZ", "MULTIPOINT Z ((1 2 3),(4 5 6))",
       "3D Multi Point"},
      {ovixGeometryPolyline, false, true, "MULTILINESTRINGM", "MULTILINESTRING M ((1 2 3,4 5 6))",
       "Measured Multi Line String"},
      {ovixGeometryPolygon, true, true, "MULTIPOLYGONZM",
       "MULTIPOLYGON ZM (((0 0 1 2,0 1 1 2,1 1 1 2,0 0 1 2)))", "3D Measured Multi Polygon"},
      // The tool opens a multipatch table as one of shapes of any kind.
      {ovixGeometryMultiPatch, true, false, nullptr, nullptr, "3D Unknown (any)"},
  };
  auto reference = MakeSpatialReference(4326);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.toolName);
    // The tool writes, ours reads (the tool writes no multipatch table).
    if (c.toolType) {
      std::string csv = Path(std::string(c.toolType) + ".csv");
      std::ofstream(csv) << "WKT,n\n\"" << c.wkt << "\",1\n";
      std::string gdb = Path(std::string(c.toolType) + ".gdb");
      RunAll("ogr2ogr -f OpenFileGDB '" + gdb + "' '" + csv + "' -nln t -nlt " + c.toolType);
      FakeWorkspace tool(gdb);
      StandardDatafile theirs(&tool, String(L"t"), String(L"a00000009.gdbtable"));
      ASSERT_EQ(S_OK, theirs.Open(Datafile::Read));
      EXPECT_EQ(c.type, theirs.GetGeometryType());
      EXPECT_EQ(c.hasZ, theirs.HasZ());
      EXPECT_EQ(c.hasM, theirs.HasM());
    }
    // Ours writes, the tool reads.
    std::string folder = Path(std::to_string(c.type) + ".ours");
    fs::create_directory(folder);
    FakeWorkspace here(folder);
    StandardDatafile ours(&here, String(L"t"), String(L"a00000009.gdbtable"));
    auto fields = MakeFields({MakeField({L"OBJECTID", ovixFieldTypeOID, 4, false}),
                              MakeShapeField(L"SHAPE", c.type, reference.get(), c.hasZ, c.hasM)});
    ASSERT_EQ(S_OK, ours.Create(fields.get(), L"DEFAULTS"));
    ours.Close();
    ToolSchema schema =
        ReadToolSchema("ogrinfo -ro -so '" + folder + "/a00000009.gdbtable' a00000009");
    EXPECT_EQ(c.toolName, schema.geometry) << schema.text;
  }
}

}  // namespace
}  // namespace folderstore
