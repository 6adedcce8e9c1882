// Row changes on a table that the independent tool wrote: this system inserts, moves and deletes
// points of a ogr2ogr table through the row operations, whose index manager keeps the tool's
// spatial index (".spx") and object-ID index; the tool then lists exactly the rows expected and
// its window searches, which go through the spatial index, find every point at its new place.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <utility>

#include <test_support/tools.h>

#include "row_geometry.h"
#include "row_io.h"
#include "table_schema.h"
#include "tool_rows.h"
#include "value_slots.h"

namespace folderstore {
namespace {

namespace fs = std::filesystem;

constexpr int kToolRows = 100;

class RowIndexInteropTest : public TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    if (!test_support::HaveTool("ogr2ogr") || !test_support::HaveTool("ogrinfo"))
      GTEST_SKIP() << "ogr2ogr/ogrinfo not installed";
  }

  // The tool's table "t" of kToolRows points (a 10 by 10 grid, 10 apart) with their number "n".
  std::string ToolTable() {
    const std::string source = folder_.path() + "/points.geojson";
    {
      std::ofstream json(source);
      json << "{\"type\":\"FeatureCollection\",\"features\":[";
      for (int i = 0; i < kToolRows; ++i) {
        json << (i ? "," : "") << "{\"type\":\"Feature\",\"properties\":{\"n\":" << i + 1
             << "},\"geometry\":{\"type\":\"Point\",\"coordinates\":[" << (i % 10) * 10 + 5 << ","
             << (i / 10) * 10 + 5 << "]}}";
      }
      json << "]}";
    }
    const std::string gdb = folder_.path() + "/t.gdb";
    const std::string made = test_support::RunAll("ogr2ogr '" + gdb + "' '" + source + "' -nln t");
    EXPECT_TRUE(fs::exists(gdb + "/a00000009.spx")) << made;
    return gdb;
  }

  static int ToolWindowCount(const std::string& gdb, double x0, double y0, double x1, double y1) {
    const std::string out = test_support::Shell(
        "ogrinfo -ro -q '" + gdb + "' t -spat " + std::to_string(x0) + " " + std::to_string(y0) +
        " " + std::to_string(x1) + " " + std::to_string(y1));
    int count = 0;
    for (size_t at = out.find("OGRFeature("); at != std::string::npos;
         at = out.find("OGRFeature(", at + 1))
      ++count;
    return count;
  }
};

TEST_F(RowIndexInteropTest, OurInsertsUpdatesAndDeletesKeepTheToolsIndexesAndTheToolReadsThem) {
  const std::string gdb = ToolTable();
  // Object ID -> (number, x, y) of every row the table should end with.
  std::map<LONG, std::tuple<int, double, double>> expected;
  for (int i = 0; i < kToolRows; ++i)
    expected[i + 1] = {i + 1, (i % 10) * 10 + 5.0, (i / 10) * 10 + 5.0};
  {
    FakeWorkspace workspace(gdb);
    RowTable table(&workspace, String(L"t"), String(L"a00000009.gdbtable"));
    ASSERT_EQ(table.Open(Datafile::ReadWrite), S_OK);
    ASSERT_EQ(table.SetupIndexes(), S_OK);
    ComPtr<ISpatialReference> reference;
    ASSERT_EQ(table.GetSpatialReference(reference.put()), S_OK);
    ComPtr<IFields> fields;
    ASSERT_EQ(table.GetFieldSet(fields.put()), S_OK);
    LONG count = 0, numberField = -1;
    fields->get_FieldCount(&count);
    fields->FindField(BString(L"n"), &numberField);
    ASSERT_GE(numberField, 0);
    const LONG shapeField = table.GetShapeFieldIndex();
    auto point = [&](double x, double y) {
      return row_geometry::FromWkb(row_geometry::PointWkb({x, y, NAN, NAN}, false, false),
                                   reference.get());
    };

    // New points beyond the tool's extent, then points moved far away, then deletes; every place
    // lies within the longitudes and latitudes of the tool's geographic coordinate system.
    for (int k = 0; k < 10; ++k) {
      Values row(static_cast<size_t>(count));
      row[numberField].vt = VT_I4;
      row[numberField].lVal = 1000 + k;
      SetObject(row[shapeField], point(100 + 7 * k, -50 - 3 * k).get());
      LONG id = 0;
      ASSERT_EQ(table.InsertRow(row.slots.data(), id, true, false), S_OK);
      expected[id] = {1000 + k, 100 + 7 * k, -50 - 3 * k};
    }
    for (LONG id : {3, 17, 58, 99}) {
      Values row(static_cast<size_t>(count));
      std::vector<LONG> map(static_cast<size_t>(count), -1);
      map[static_cast<size_t>(shapeField)] = shapeField;
      SetObject(row[shapeField], point(-60 - id, 40 + id / 10.0).get());
      row.slots[static_cast<size_t>(shapeField)].status = ovixFieldValueStatusSet;
      ScanContext context(id);
      table.PrepareContext(context);
      ASSERT_EQ(table.UpdateRow(context, row.slots.data(), map.data()), S_OK) << id;
      std::get<1>(expected[id]) = -60.0 - id;
      std::get<2>(expected[id]) = 40 + id / 10.0;
    }
    for (LONG id : {1, 50, 64, 102}) {
      ScanContext context(id);
      table.PrepareContext(context);
      ASSERT_EQ(table.DeleteRow(context), S_OK) << id;
      expected.erase(id);
    }
    table.Close();
  }

  // The tool lists every row with its number and place.
  const auto features = tool_rows::ToolFeatures(gdb);
  ASSERT_EQ(features.size(), expected.size());
  for (const auto& [id, row] : expected) {
    SCOPED_TRACE(id);
    auto found = features.find(id);
    ASSERT_NE(found, features.end());
    EXPECT_EQ(found->second.values.at("n").text, std::to_string(std::get<0>(row)));
    const auto vertices = tool_rows::WktVertices(found->second.geometry);
    ASSERT_EQ(vertices.size(), 1u);
    EXPECT_NEAR(vertices[0][0], std::get<1>(row), 1e-6);
    EXPECT_NEAR(vertices[0][1], std::get<2>(row), 1e-6);
  }

  // Windows through the spatial index: around each changed place, and random ones.
  std::vector<std::array<double, 4>> windows = {
      {95, -80, 170, -45}, {-165, 35, -55, 55}, {0, 0, 10, 10}, {-180, -90, 180, 90}};
  std::mt19937 random(18);
  std::uniform_real_distribution<double> longitude(-170, 120), latitude(-85, 35);
  for (int i = 0; i < 30; ++i) {
    const double x = longitude(random), y = latitude(random);
    windows.push_back({x, y, x + 50, y + 50});
  }
  for (const auto& w : windows) {
    int inside = 0;
    for (const auto& [id, row] : expected) {
      const double x = std::get<1>(row), y = std::get<2>(row);
      inside += x >= w[0] && x <= w[2] && y >= w[1] && y <= w[3];
    }
    EXPECT_EQ(ToolWindowCount(gdb, w[0], w[1], w[2], w[3]), inside)
        << w[0] << " " << w[1] << " " << w[2] << " " << w[3];
  }
}

}  // namespace
}  // namespace folderstore
