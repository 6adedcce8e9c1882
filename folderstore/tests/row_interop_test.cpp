// Rows exchanged with GDAL's OpenFileGDB driver, run as a black box: every row of tables that
// ogr2ogr writes reads here with the values and shapes that ogrinfo prints (and every compressed
// shape re-encodes to the stored bytes), and a lone table file written here reads in ogrinfo with
// the values and coordinates written, on the table's grid.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <ids/geometry/geometry.h>
#include <ids/objects/memory_blob_stream.h>
#include <interfaces/objects/memory_blob_stream.h>
#include <test_support/temp_registry.h>
#include <test_support/tools.h>

#include "fake_workspace.h"
#include "row_geometry.h"
#include "row_io.h"
#include "tool_rows.h"

namespace folderstore {
namespace {

using row_geometry::Vertex;
using tool_rows::ToolFeature;

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

void SetObject(VARIANT& v, IUnknown* object) {
  VariantClear(&v);
  v.vt = VT_UNKNOWN;
  v.punkVal = object;
  if (object) object->AddRef();
}

struct FieldInfo {
  std::string name;
  ovixFieldType type;
};

std::vector<FieldInfo> FieldsOf(Datafile& table) {
  std::vector<FieldInfo> out;
  ComPtr<IFields> fields;
  if (FAILED(table.GetFieldSet(fields.put()))) return out;
  LONG count = 0;
  fields->get_FieldCount(&count);
  for (LONG f = 0; f < count; ++f) {
    ComPtr<IField> field;
    fields->get_Field(f, field.put());
    BString name;
    field->get_Name(&name);
    ovixFieldType type;
    field->get_Type(&type);
    out.push_back({tool_rows::Utf8(name.get(), name.length()), type});
  }
  return out;
}

class RowInteropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test_support::HaveTool("ogr2ogr") || !test_support::HaveTool("ogrinfo"))
      GTEST_SKIP() << "ogr2ogr/ogrinfo not installed";
    ASSERT_EQ(libraries_.registered(), S_OK);
  }

  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = folder_.path() + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // Makes a geodatabase of the source with ogr2ogr (layer "t") and answers its folder.
  std::string ToolGeodatabase(const std::string& name, const std::string& source,
                              const std::string& options) {
    const std::string gdb = folder_.path() + "/" + name + ".gdb";
    test_support::Shell("ogr2ogr -f OpenFileGDB '" + gdb + "' '" + source + "' -nln t " + options);
    return gdb;
  }

  // Every row of the table reads here as the tool prints it.
  void ExpectRowsAsTheToolPrints(const std::string& gdb) {
    SCOPED_TRACE(gdb);
    FakeWorkspace workspace(gdb);
    RowTable table(&workspace, String(L"t"), String(L"a00000009.gdbtable"));
    ASSERT_EQ(table.Open(Datafile::Read), S_OK);
    const std::map<long, ToolFeature> features = tool_rows::ToolFeatures(gdb);
    ASSERT_FALSE(features.empty());
    EXPECT_EQ(table.GetRowCount(), static_cast<LONG>(features.size()));
    const std::vector<FieldInfo> fields = FieldsOf(table);
    ScanContext context(0);
    table.PrepareContext(context);
    int shapes = 0;
    for (const auto& [id, feature] : features) {
      SCOPED_TRACE("row " + std::to_string(id));
      ASSERT_EQ(table.LoadRow(context, id), S_OK);
      for (LONG f = 0; f < static_cast<LONG>(fields.size()); ++f) {
        SCOPED_TRACE(fields[f].name);
        VARIANT value;
        VariantInit(&value);
        if (fields[f].type == ovixFieldTypeGeometry) {
          ComPtr<IGeometry> geometry = row_geometry::EmptyGeometry(table.GetGeometryType());
          SetObject(value, geometry.get());
          ASSERT_EQ(table.GetValue(context, f, value), S_OK);
          if (feature.geometry.empty()) {
            EXPECT_EQ(value.vt, VT_NULL);
          } else {
            ++shapes;
            EXPECT_TRUE(tool_rows::SameVertices(row_geometry::VerticesOf(geometry.get()),
                                                tool_rows::WktVertices(feature.geometry), 1e-12))
                << feature.geometry
                << "\nours: " << tool_rows::Text(row_geometry::VerticesOf(geometry.get()));
            std::vector<uint8_t> stored, again;
            ASSERT_EQ(table.ReencodeShape(context, stored, again), S_OK);
            EXPECT_EQ(again, stored);
          }
        } else if (fields[f].type != ovixFieldTypeOID) {
          auto found = feature.values.find(fields[f].name);
          ASSERT_NE(found, feature.values.end());
          if (fields[f].type == ovixFieldTypeBlob) {
            auto blob = test_support::CreateObject<IUnknown>(CLSID_MemoryBlobStream);
            SetObject(value, blob.get());
          }
          ASSERT_EQ(table.GetValue(context, f, value), S_OK);
          std::string shown;
          if (fields[f].type == ovixFieldTypeBlob && value.vt == VT_UNKNOWN) {
            ComPtr<IMemoryBlobStream> blob;
            value.punkVal->QueryInterface(IID_IMemoryBlobStream, blob.put_void());
            BYTE* memory = nullptr;
            ULONG size = 0;
            blob->get_Memory(&memory, &size);
            EXPECT_EQ(Hex(std::string(reinterpret_cast<char*>(memory), size)), found->second.text);
          } else {
            EXPECT_TRUE(tool_rows::SameValue(value, found->second, &shown))
                << "ours " << shown << ", the tool's " << found->second.text;
          }
        }
        VariantClear(&value);
      }
    }
    if (table.HasGeometry()) {
      EXPECT_GT(shapes, 0);
    }
  }

  test_support::RegisteredLibraries libraries_{"ovix_strataform", "ovix_objects", "ovix_xml",
                                               "ovix_geometry", "ovix_recordkit"};
  test_support::TempFolder folder_;
};

const char* const kKeywords[] = {"", "-lco CONFIGURATION_KEYWORD=TEXT_UTF16"};

TEST_F(RowInteropTest, EveryValueTypeTheToolWritesReadsAsItPrints) {
  const std::string csv =
      Write("v.csv",
            "a,b,c,d,e,f\n"
            "1,2,1.5,2.25,x,2024/01/02 03:04:05\n"
            "-32768,2147483647,-3.4e38,1e-300,\"h\xC3\xA9llo, world\",1900/01/01 "
            "12:00:00\n"
            ",,,,,\n"
            "7,-1,0.1,0.1,\"\xE2\x82\xAC 12\",2100/12/31 23:59:59\n");
  Write("v.csvt",
        "\"Integer(Int16)\",\"Integer\",\"Real(Float32)\",\"Real\",\"String\",\"DateTime\"\n");
  // Nulls and empty texts, accented text, and bytes through the SQL of the tool.
  const std::string json = Write(
      "n.geojson",
      "{\"type\":\"FeatureCollection\",\"features\":["
      "{\"type\":\"Feature\",\"properties\":{\"i\":1,\"s\":\"h\\u00e9\",\"e\":\"\"},\"geometry\":"
      "null},"
      "{\"type\":\"Feature\",\"properties\":{\"i\":null,\"s\":null,\"e\":\"\"},\"geometry\":null},"
      "{\"type\":\"Feature\",\"properties\":{\"i\":3,\"s\":\"\",\"e\":null},\"geometry\":null}]}");
  int k = 0;
  for (const char* keyword : kKeywords) {
    ExpectRowsAsTheToolPrints(ToolGeodatabase("values" + std::to_string(k), csv, keyword));
    ExpectRowsAsTheToolPrints(ToolGeodatabase(
        "nulls" + std::to_string(k), json,
        std::string(keyword) +
            " -dialect SQLite -sql \"SELECT i, s, e, X'0001FF' AS b FROM n\" -nlt NONE"));
    ++k;
  }
}

TEST_F(RowInteropTest, EveryShapeKindTheToolWritesReadsAndReencodesToItsBytes) {
  struct Case {
    const char* name;
    const char* type;
    std::vector<std::string> shapes;
  };
  const std::vector<Case> cases = {
      {"points", "POINT", {"POINT (1 2)", "POINT (-123.456 78.9)", ""}},
      {"pointszm", "POINTZM", {"POINT ZM (1 2 3 4)", "POINT ZM (-1.5 2.25 -30 0.5)"}},
      {"multipoints", "MULTIPOINTZ", {"MULTIPOINT Z ((0 0 1),(10 5 2),(3 4 -7))"}},
      {"lines",
       "MULTILINESTRINGM",
       {"MULTILINESTRING M ((0 0 1,10 10 2,20 0 3),(5 5 0,6 6 0))", "LINESTRING M (1 1 1,2 2 2)"}},
      {"polygons",
       "MULTIPOLYGONZM",
       {"MULTIPOLYGON ZM (((0 0 1 5,0 10 2 6,10 10 3 7,10 0 4 8,0 0 1 5),(2 2 1 1,4 2 1 1,4 4 1 "
        "1,2 4 1 1,2 2 1 1)),((20 20 0 0,20 30 0 0,30 30 0 0,20 20 0 0)))",
        "", "POLYGON ZM ((100 100 1 1,100 200 1 1,200 200 1 1,100 100 1 1))"}},
      {"polygons2d",
       "MULTIPOLYGON",
       {"POLYGON ((0 0,0 1000,1000 1000,1000 0,0 0),(100 100,200 100,200 200,100 200,100 100),(300 "
        "300,400 300,400 400,300 400,300 300))"}},
  };
  // Grids: distinct origins and scales for XY, Z and M.
  const std::string grid =
      " -lco XYSCALE=1000 -lco XORIGIN=-5000 -lco YORIGIN=-6000 -lco ZORIGIN=-100 -lco ZSCALE=100"
      " -lco MORIGIN=-50 -lco MSCALE=10";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string csv = "id,WKT\n";
    for (size_t i = 0; i < c.shapes.size(); ++i)
      csv += std::to_string(i + 1) + ",\"" + c.shapes[i] + "\"\n";
    const std::string source = Write(std::string(c.name) + ".csv", csv);
    ExpectRowsAsTheToolPrints(
        ToolGeodatabase(c.name, source, std::string("-nlt ") + c.type + grid));
  }
}

// A lone table file written here: every field type, every shape kind with Z and M, texts in
// UTF-8 and UTF-16; the tool reads every value, and every vertex on the table's grid.
TEST_F(RowInteropTest, ALoneTableWrittenHereReadsInTheToolWithItsValuesOnItsGrid) {
  enum { kOid, kSmall, kInt, kSingle, kDouble, kText, kDate, kGuid, kGlobal, kXml, kBlob, kShape };
  struct Kind {
    const char* name;
    ovixGeometryType type;
    bool z, m;
    std::vector<uint8_t> wkb;
  };
  const double n = NAN;
  const std::vector<Kind> kinds = {
      {"point", ovixGeometryPoint, true, true,
       row_geometry::PointWkb({12.3456, -7.25, 3.5, 9}, true, true)},
      {"multipoint", ovixGeometryMultipoint, true, false,
       row_geometry::MultiPointWkb({{0, 0, 1, n}, {10.5, 5.25, 2, n}, {-3, 4, -7.75, n}}, true,
                                   false)},
      {"polyline", ovixGeometryPolyline, false, true,
       row_geometry::MultiLineWkb(
           {{{0, 0, n, 1}, {10, 10, n, 2}, {20, 0, n, 3}}, {{5, 5, n, 0}, {6.125, 6, n, 0.5}}},
           false, true)},
      {"polygon", ovixGeometryPolygon, true, true,
       row_geometry::MultiPolygonWkb(
           {{{{0, 0, 1, 5}, {0, 10, 2, 6}, {10, 10, 3, 7}, {10, 0, 4, 8}, {0, 0, 1, 5}},
             {{2, 2, 1, 1}, {4, 2, 1, 1}, {4, 4, 1, 1}, {2, 4, 1, 1}, {2, 2, 1, 1}}},
            {{{20, 20, 0, 0}, {30, 30, 0, 0}, {20, 30, 0, 0}, {20, 20, 0, 0}}}},
           true, true)},
  };
  const std::wstring accented = L"h\u00e9llo \u20ac, w\u00f6rld";
  const std::wstring supplementary = {L'a', 0x1F600, L'b', 0x10348};
  for (CharacterFormat format : {CharacterFormatUTF8, CharacterFormatUTF16}) {
    for (const Kind& kind : kinds) {
      SCOPED_TRACE(std::string(kind.name) + (format == CharacterFormatUTF8 ? " utf8" : " utf16"));
      const std::string dir =
          folder_.path() + "/" + kind.name + (format == CharacterFormatUTF8 ? "8" : "16");
      ASSERT_EQ(std::system(("mkdir -p '" + dir + "'").c_str()), 0);
      FakeWorkspace workspace(dir);
      // A grid of 1/1000 for XY, 1/100 for Z and 1/10 for M, with distinct origins.
      auto reference = row_geometry::Grid(-20000, 1000, -100, 100, -50, 10);
      ASSERT_TRUE(reference);
      ComPtr<IFields2> fields =
          row_geometry::FieldsWithShape({MakeField({L"OBJECTID", ovixFieldTypeOID, 0, false}),
                                         MakeField({L"small", ovixFieldTypeSmallInteger, 0, true}),
                                         MakeField({L"count", ovixFieldTypeInteger, 0, true}),
                                         MakeField({L"single", ovixFieldTypeSingle, 0, true}),
                                         MakeField({L"real", ovixFieldTypeDouble, 0, true}),
                                         MakeField({L"text", ovixFieldTypeString, 40, true}),
                                         MakeField({L"day", ovixFieldTypeDate, 0, true}),
                                         MakeField({L"guid", ovixFieldTypeGUID, 0, true}),
                                         MakeField({L"GlobalID", ovixFieldTypeGlobalID, 0, false}),
                                         MakeField({L"doc", ovixFieldTypeXML, 0, true}),
                                         MakeField({L"data", ovixFieldTypeBlob, 0, true})},
                                        kind.type, kind.z, kind.m, reference.get());
      ASSERT_TRUE(fields);
      RowTable table(&workspace, String(L"t"), String(L"a00000009.gdbtable"));
      ASSERT_EQ(table.Create(fields.get(), format, GeometryFormatCompressed, StorageInline,
                             StorageInline, FilePointer1TB, false),
                S_OK);
      ComPtr<IGeometry> shape = row_geometry::FromWkb(kind.wkb, reference.get());
      ASSERT_TRUE(shape);
      auto blob = test_support::CreateObject<IMemoryBlobStream>(CLSID_MemoryBlobStream);
      blob->ImportFromMemory(reinterpret_cast<const BYTE*>("\x00\x01\xFF"), 3);
      // The tool reads the 16-bit units of UTF-16 tables one by one, so it shows characters above
      // U+FFFF (stored here as surrogate pairs) only from UTF-8 tables; this system reads them
      // whole from both (RowValuesTest).
      const wchar_t* texts[] = {
          accented.c_str(), L"",
          format == CharacterFormatUTF8 ? supplementary.c_str() : L"\u4e2d\u6587"};
      // The values written, cleared whatever way the test ends.
      struct Written : std::vector<std::vector<VARIANT>> {
        ~Written() {
          for (auto& row : *this)
            for (auto& value : row) VariantClear(&value);
        }
      } written;
      for (LONG id = 1; id <= 3; ++id) {
        written.emplace_back(12);
        std::vector<VARIANT>& row = written.back();
        for (auto& value : row) VariantInit(&value);
        auto set = [&](int f, VARTYPE vt) -> VARIANT& {
          row[f].vt = vt;
          return row[f];
        };
        set(kGlobal, VT_BSTR).bstrVal =
            SysAllocString(id == 1   ? L"{0F8FAD5B-D9CB-469F-A165-70867728950E}"
                           : id == 2 ? L"{00000000-0000-0000-0000-000000000000}"
                                     : L"{FFFFFFFF-0000-4000-8000-123456789ABC}");
        set(kText, VT_BSTR).bstrVal = SysAllocString(texts[id - 1]);
        if (id == 2) {
          for (int f : {kSmall, kInt, kSingle, kDouble, kDate, kGuid, kXml, kBlob, kShape})
            set(f, VT_NULL);
        } else {
          set(kSmall, VT_I2).iVal = static_cast<SHORT>(id == 1 ? -32768 : 32767);
          set(kInt, VT_I4).lVal = id == 1 ? -2147483647 : 42;
          set(kSingle, VT_R4).fltVal = id == 1 ? 1.5f : -0.1f;
          set(kDouble, VT_R8).dblVal = id == 1 ? 3.141592653589793 : -1e-300;
          set(kDate, VT_DATE).date =
              id == 1 ? 45000.75 : 2.5;  // 2023-03-15 18:00, 1900-01-01 12:00
          set(kGuid, VT_BSTR).bstrVal = SysAllocString(L"{6B29FC40-CA47-1067-B31D-00DD010662DA}");
          VARIANT& xml = set(kXml, VT_ARRAY | VT_UI1);
          const char doc[] = "<a b=\"c\">d</a>";
          xml.parray = SafeArrayCreateVector(VT_UI1, 0, sizeof doc - 1);
          void* data = nullptr;
          SafeArrayAccessData(xml.parray, &data);
          std::memcpy(data, doc, sizeof doc - 1);
          SafeArrayUnaccessData(xml.parray);
          SetObject(set(kBlob, VT_UNKNOWN), blob.get());
          SetObject(set(kShape, VT_UNKNOWN), shape.get());
        }
        std::vector<tagFieldValue> slots(row.size());
        for (size_t f = 0; f < row.size(); ++f) slots[f].value = row[f];  // lent, not copied
        ASSERT_EQ(table.WriteRow(slots.data(), id), S_OK);
      }
      ASSERT_EQ(table.FlushHeader(), S_OK);
      table.Close();

      const std::map<long, ToolFeature> features =
          tool_rows::ToolFeatures(dir + "/a00000009.gdbtable");
      ASSERT_EQ(features.size(), 3u)
          << test_support::Shell("ogrinfo -ro -al -q '" + dir + "/a00000009.gdbtable' 2>&1");
      const char* names[] = {"OBJECTID", "small", "count",    "single", "real", "text",
                             "day",      "guid",  "GlobalID", "doc",    "data"};
      for (LONG id = 1; id <= 3; ++id) {
        SCOPED_TRACE("row " + std::to_string(id));
        const ToolFeature& feature = features.at(id);
        std::vector<VARIANT>& values = written[static_cast<size_t>(id - 1)];
        for (int f = kSmall; f < kShape; ++f) {
          SCOPED_TRACE(names[f]);
          auto found = feature.values.find(names[f]);
          ASSERT_NE(found, feature.values.end());
          if (f == kBlob && values[f].vt == VT_UNKNOWN) {
            EXPECT_EQ(found->second.text, "0001FF");
          } else if (f == kXml && values[f].vt != VT_NULL) {
            EXPECT_EQ(found->second.text, "<a b=\"c\">d</a>");
          } else {
            std::string shown;
            EXPECT_TRUE(tool_rows::SameValue(values[f], found->second, &shown))
                << "ours " << shown << ", the tool's " << found->second.text;
          }
        }
        if (id == 2) {
          EXPECT_TRUE(feature.geometry.empty()) << feature.geometry;
        } else {
          // Every vertex on the grid: within half a unit of resolution of what was written.
          std::vector<Vertex> wrote = row_geometry::WkbVertices(kind.wkb).vertices;
          std::vector<Vertex> read = tool_rows::WktVertices(feature.geometry);
          ASSERT_EQ(read.size(), wrote.size()) << feature.geometry;
          wrote = row_geometry::Sorted(wrote);
          read = row_geometry::Sorted(read);
          for (size_t i = 0; i < read.size(); ++i) {
            EXPECT_NEAR(read[i][0], wrote[i][0], 0.0005) << feature.geometry;
            EXPECT_NEAR(read[i][1], wrote[i][1], 0.0005) << feature.geometry;
            if (kind.z) {
              EXPECT_NEAR(read[i][2], wrote[i][2], 0.005) << feature.geometry;
            }
            if (kind.m) {
              EXPECT_NEAR(read[i][3], wrote[i][3], 0.05) << feature.geometry;
            }
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace folderstore
