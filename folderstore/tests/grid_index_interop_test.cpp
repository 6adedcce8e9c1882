// The grid spatial index exchanged with GDAL's OpenFileGDB driver, run as a black box: an .spx
// built here over a table that ogr2ogr wrote answers the tool's window queries as the tool's own
// did (and an entry left out of it loses that feature in the tool, so the tool does read it); and
// our searches through the tool's own .spx, whose multipoints and lines sit in fewer cells than
// ours, still find every feature once the shapes are filtered.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <ids/geodatabase/indexes.h>
#include <ids/geometry/geometry.h>
#include <interfaces/geometry/operators.h>
#include <test_support/tools.h>

#include "indexes/grid_index_ng.h"
#include "row_geometry.h"
#include "row_io.h"

namespace folderstore {
namespace {

namespace fs = std::filesystem;

struct Feature {
  LONG id;
  WKSEnvelope box;
  ComPtr<IGeometry> shape;
};

// GeoJSON of `count` random features of a kind ("Point", "MultiPoint", "LineString", "Polygon")
// over most of the world, in degrees.
std::string RandomFeatures(const std::string& kind, int count, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> x(-175, 170), y(-85, 80), step(0.05, 4);
  std::ostringstream text;
  text.precision(17);
  text << R"({"type":"FeatureCollection","features":[)";
  for (int i = 0; i < count; ++i) {
    const double x0 = x(random), y0 = y(random);
    auto point = [&](double dx, double dy) {
      std::ostringstream p;
      p.precision(17);
      p << "[" << x0 + dx << "," << y0 + dy << "]";
      return p.str();
    };
    std::string coordinates;
    if (kind == "Point") {
      coordinates = point(0, 0);
    } else if (kind == "MultiPoint" || kind == "LineString") {
      coordinates = "[" + point(0, 0);
      for (int k = 0; k < 4; ++k) coordinates += "," + point(step(random), step(random));
      coordinates += "]";
    } else {
      const double w = step(random), h = step(random);
      coordinates = "[[" + point(0, 0) + "," + point(w, 0) + "," + point(w, h) + "," + point(0, h) +
                    "," + point(0, 0) + "]]";
    }
    text << (i ? "," : "") << R"({"type":"Feature","properties":{"v":)" << i
         << R"(},"geometry":{"type":")" << kind << R"(","coordinates":)" << coordinates << "}}";
  }
  text << "]}";
  return text.str();
}

class GridIndexInteropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test_support::HaveTool("ogr2ogr") || !test_support::HaveTool("ogrinfo"))
      GTEST_SKIP() << "ogr2ogr/ogrinfo not installed";
    ASSERT_EQ(libraries_.registered(), S_OK);
  }

  // A geodatabase that the tool writes from the features (layer "t"); its folder.
  std::string ToolGeodatabase(const std::string& name, const std::string& geojson) {
    const std::string source = folder_.path() + "/" + name + ".geojson";
    std::ofstream(source, std::ios::binary) << geojson;
    const std::string gdb = folder_.path() + "/" + name + ".gdb";
    test_support::Shell("ogr2ogr '" + gdb + "' '" + source + "' -nln t");
    return gdb;
  }

  // The object IDs that the tool lists for a window.
  static std::set<LONG> ToolWindow(const std::string& gdb, const WKSEnvelope& w) {
    std::ostringstream command;
    command.precision(17);
    command << "ogrinfo -ro -q '" << gdb << "' t -spat " << w.XMin << " " << w.YMin << " " << w.XMax
            << " " << w.YMax;
    std::set<LONG> ids;
    std::istringstream lines(test_support::Shell(command.str()));
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("OGRFeature(t):", 0) == 0) ids.insert(std::stol(line.substr(14)));
    }
    return ids;
  }

  // Every row of the table: its object ID, the extent stored with its shape and the shape.
  static std::vector<Feature> ReadFeatures(RowTable& table) {
    std::vector<Feature> features;
    ScanContext context(0);
    table.PrepareContext(context);
    const LONG shapeField = table.GetShapeFieldIndex();
    for (LONG id = 1; id <= table.GetMaxRowID(); ++id) {
      if (table.IsRowDeleted(id) || FAILED(table.LoadRow(context, id))) continue;
      Feature feature{id, {}, row_geometry::EmptyGeometry(table.GetGeometryType())};
      auto envelope = test_support::CreateObject<IEnvelope>(CLSID_Envelope);
      if (table.GetFeatureExtent(context, envelope.get()) != S_OK) continue;
      envelope->QueryCoords(&feature.box.XMin, &feature.box.YMin, &feature.box.XMax,
                            &feature.box.YMax);
      VARIANT value;
      VariantInit(&value);
      value.vt = VT_UNKNOWN;
      value.punkVal = feature.shape.get();
      feature.shape.get()->AddRef();
      EXPECT_EQ(S_OK, table.GetValue(context, shapeField, value));
      VariantClear(&value);
      features.push_back(std::move(feature));
    }
    return features;
  }

  // The index over the table's shape field, of version 2.
  static std::unique_ptr<GridIndexNG> IndexOver(RowTable& table, const std::string& gdb) {
    ComPtr<IFields> fields;
    ComPtr<IField> shape;
    EXPECT_EQ(S_OK, table.GetFieldSet(fields.put()));
    EXPECT_EQ(S_OK, fields->get_Field(table.GetShapeFieldIndex(), shape.put()));
    auto definitionFields = test_support::CreateObject<IFieldsEdit>(CLSID_Fields);
    auto definition = test_support::CreateObject<IIndexEdit>(CLSID_Index);
    definitionFields->AddField(shape.get());
    definition->putref_Fields(QueryAs<IFields>(definitionFields.get()).get());
    const std::wstring path = test_support::Widen(gdb) + L"/a00000009.gdbtable";
    auto index = std::make_unique<GridIndexNG>(FileSystemPath(path.c_str()),
                                               QueryAs<IIndex>(definition.get()).get(), &table, 2);
    EXPECT_EQ(S_OK, index->AddField(table.GetShapeFieldIndex(), shape.get()));
    return index;
  }

  // Replaces the table's .spx with one built here from the features, leaving out `skip`.
  static void BuildIndex(RowTable& table, const std::string& gdb,
                         const std::vector<Feature>& features, LONG skip = 0) {
    fs::remove(gdb + "/a00000009.spx");
    auto index = IndexOver(table, gdb);
    ASSERT_FALSE(index->IsEmbryonic());
    ASSERT_EQ(S_OK, index->StartLoadOnlyMode(IndexInfo::StartEmpty));
    for (const Feature& f : features) {
      if (f.id == skip) continue;
      tagFieldValue values[8] = {};
      const LONG shapeField = table.GetShapeFieldIndex();
      ComPtr<IEnvelope> envelope = test_support::CreateObject<IEnvelope>(CLSID_Envelope);
      envelope->PutCoords(f.box.XMin, f.box.YMin, f.box.XMax, f.box.YMax);
      values[shapeField].value.vt = VT_UNKNOWN;
      values[shapeField].value.punkVal = envelope.get();
      ASSERT_EQ(S_OK, index->Insert(f.id, values));
    }
    ASSERT_EQ(S_OK, index->EndLoadOnlyMode());
    index->CloseIndex();
  }

  // Our answer for a window: the index's candidates whose shapes meet the window.
  static std::set<LONG> OurWindow(GridIndexNG& index, const std::vector<Feature>& features,
                                  const WKSEnvelope& w) {
    auto window = test_support::CreateObject<IEnvelope>(CLSID_Envelope);
    window->PutCoords(w.XMin, w.YMin, w.XMax, w.YMax);
    ComPtr<IFIDSet> candidates;
    EXPECT_EQ(S_OK, index.Search(window.get(), candidates.put()));
    std::set<LONG> ids;
    if (!candidates) return ids;
    candidates->Reset();
    for (LONG id = 0; candidates->Next(&id) == S_OK;) {
      if (Meets(features[static_cast<size_t>(id - 1)], window.get())) ids.insert(id);
    }
    return ids;
  }

  // The features whose shapes meet the window, by looking at every one.
  static std::set<LONG> BruteForce(const std::vector<Feature>& features, const WKSEnvelope& w) {
    auto window = test_support::CreateObject<IEnvelope>(CLSID_Envelope);
    window->PutCoords(w.XMin, w.YMin, w.XMax, w.YMax);
    std::set<LONG> ids;
    for (const Feature& f : features)
      if (Meets(f, window.get())) ids.insert(f.id);
    return ids;
  }

  static bool Meets(const Feature& f, IEnvelope* window) {
    auto relation = QueryAs<IRelationalOperator>(f.shape.get());
    VARIANT_BOOL disjoint = VARIANT_TRUE;
    EXPECT_EQ(S_OK, relation->Disjoint(window, &disjoint));
    return disjoint == VARIANT_FALSE;
  }

  static std::vector<WKSEnvelope> RandomWindows(int count, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> x(-180, 175), y(-90, 85), size(0.1, 25);
    std::vector<WKSEnvelope> windows;
    for (int i = 0; i < count; ++i) {
      const double x0 = x(random), y0 = y(random);
      windows.push_back({x0, y0, x0 + size(random), y0 + size(random)});
    }
    return windows;
  }

  test_support::RegisteredLibraries libraries_{"ovix_strataform", "ovix_objects", "ovix_xml",
                                               "ovix_geometry", "ovix_recordkit"};
  test_support::TempFolder folder_;
};

TEST_F(GridIndexInteropTest, TheToolAnswersWindowsThroughAnIndexBuiltHere) {
  const char* const kinds[] = {"Point", "LineString", "Polygon"};
  unsigned seed = 1;
  for (const std::string kind : kinds) {
    SCOPED_TRACE(kind);
    const std::string gdb = ToolGeodatabase(kind, RandomFeatures(kind, 300, seed++));
    FakeWorkspace workspace(gdb);
    RowTable table(&workspace, String(L"t"), String(L"a00000009.gdbtable"));
    ASSERT_EQ(S_OK, table.Open(Datafile::Read));
    const std::vector<Feature> features = ReadFeatures(table);
    ASSERT_EQ(300u, features.size());
    BuildIndex(table, gdb, features);
    auto index = IndexOver(table, gdb);
    for (const WKSEnvelope& window : RandomWindows(200, seed++)) {
      const std::set<LONG> ours = OurWindow(*index, features, window);
      EXPECT_EQ(BruteForce(features, window), ours);
      EXPECT_EQ(ToolWindow(gdb, window), ours)
          << window.XMin << " " << window.YMin << " " << window.XMax << " " << window.YMax;
    }

    // A copy whose index lacks one feature's entries: the tool no longer finds that feature.
    const std::string copy = folder_.path() + "/" + kind + "-copy.gdb";
    fs::copy(gdb, copy);
    const Feature& left = features[150];
    BuildIndex(table, copy, features, left.id);
    const WKSEnvelope around{left.box.XMin - 0.5, left.box.YMin - 0.5, left.box.XMax + 0.5,
                             left.box.YMax + 0.5};
    std::set<LONG> expected = ToolWindow(gdb, around);
    ASSERT_TRUE(expected.count(left.id));
    expected.erase(left.id);
    EXPECT_EQ(expected, ToolWindow(copy, around));
  }
}

TEST_F(GridIndexInteropTest, SearchesThroughTheToolsIndexFindEveryShape) {
  const char* const kinds[] = {"MultiPoint", "LineString", "Polygon", "Point"};
  unsigned seed = 40;
  for (const std::string kind : kinds) {
    SCOPED_TRACE(kind);
    const std::string gdb = ToolGeodatabase(kind, RandomFeatures(kind, 300, seed++));
    FakeWorkspace workspace(gdb);
    RowTable table(&workspace, String(L"t"), String(L"a00000009.gdbtable"));
    ASSERT_EQ(S_OK, table.Open(Datafile::Read));
    const std::vector<Feature> features = ReadFeatures(table);
    ASSERT_EQ(300u, features.size());
    ASSERT_TRUE(fs::exists(gdb + "/a00000009.spx"));
    auto index = IndexOver(table, gdb);
    for (const WKSEnvelope& window : RandomWindows(200, seed++)) {
      EXPECT_EQ(BruteForce(features, window), OurWindow(*index, features, window))
          << window.XMin << " " << window.YMin << " " << window.XMax << " " << window.YMax;
    }
  }
}

}  // namespace
}  // namespace folderstore
