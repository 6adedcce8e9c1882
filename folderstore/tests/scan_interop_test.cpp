// Scans over tables that GDAL's ogr2ogr writes (run as a black box): for where clauses, spatial
// filters and both, the rows our scans return equal a filter by hand of the rows given to the tool.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <ids/geometry/geometry.h>
#include <test_support/temp_registry.h>
#include <test_support/tools.h>

#include "fake_workspace.h"
#include "row_io.h"
#include "scan_run.h"
#include "value_slots.h"
#include "table_schema.h"

namespace folderstore {
namespace {

using scan_run::Scan;

// One feature given to the tool: its attributes (null where absent) and its vertices (a point, or
// the vertices of a line).
struct Feature {
  std::optional<int> ival;
  std::optional<double> dval;
  std::optional<std::string> sval;
  std::vector<std::pair<double, double>> vertices;
};

struct Window {
  double x0, y0, x1, y1;
};

bool PointIn(const std::pair<double, double>& p, const Window& w) {
  return p.first >= w.x0 && p.first <= w.x1 && p.second >= w.y0 && p.second <= w.y1;
}

// Whether the segment meets the window (Liang-Barsky clipping).
bool SegmentMeets(std::pair<double, double> a, std::pair<double, double> b, const Window& w) {
  double t0 = 0, t1 = 1;
  const double dx = b.first - a.first, dy = b.second - a.second;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.first - w.x0, w.x1 - a.first, a.second - w.y0, w.y1 - a.second};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double r = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, r);
    else
      t1 = std::min(t1, r);
    if (t0 > t1) return false;
  }
  return true;
}

bool Meets(const Feature& f, const Window& w) {
  if (f.vertices.size() == 1) return PointIn(f.vertices[0], w);
  for (size_t i = 0; i + 1 < f.vertices.size(); ++i)
    if (SegmentMeets(f.vertices[i], f.vertices[i + 1], w)) return true;
  return false;
}

bool BoxMeets(const Feature& f, const Window& w) {
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (const auto& [x, y] : f.vertices) {
    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  }
  return !(x1 < w.x0 || w.x1 < x0 || y1 < w.y0 || w.y1 < y0);
}

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

// Random features on a half-unit grid (so that no vertex lies on a window edge at a quarter).
std::vector<Feature> MakeFeatures(int count, bool lines, unsigned seed) {
  std::mt19937 random(seed);
  auto coordinate = [&](int range) {
    return std::uniform_int_distribution<int>(0, range)(random) * 0.5;
  };
  std::vector<Feature> features;
  for (int i = 0; i < count; ++i) {
    Feature f;
    if (i % 17 != 3) f.ival = std::uniform_int_distribution<int>(-20, 120)(random);
    if (i % 13 != 5) f.dval = std::uniform_int_distribution<int>(0, 400)(random) / 400.0;
    if (i % 11 != 7) f.sval = "k" + std::to_string(i % 23);
    const int vertices = lines ? 2 + i % 3 : 1;
    for (int v = 0; v < vertices; ++v) f.vertices.push_back({coordinate(200), coordinate(100)});
    features.push_back(f);
  }
  return features;
}

std::string GeoJson(const std::vector<Feature>& features, bool lines) {
  std::string text = "{\"type\":\"FeatureCollection\",\"features\":[";
  for (size_t i = 0; i < features.size(); ++i) {
    const Feature& f = features[i];
    if (i) text += ",";
    text += "{\"type\":\"Feature\",\"properties\":{\"ival\":";
    text += f.ival ? std::to_string(*f.ival) : "null";
    text += ",\"dval\":" + (f.dval ? Number(*f.dval) : std::string("null"));
    text += ",\"sval\":" + (f.sval ? "\"" + *f.sval + "\"" : std::string("null"));
    text += "},\"geometry\":{\"type\":\"";
    text += lines ? "LineString\",\"coordinates\":[" : "Point\",\"coordinates\":";
    for (size_t v = 0; v < f.vertices.size(); ++v) {
      if (v) text += ",";
      text += "[" + Number(f.vertices[v].first) + "," + Number(f.vertices[v].second) + "]";
    }
    text += lines ? "]}}" : "}}";
  }
  return text + "]}";
}

class ScanInteropTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (!test_support::HaveTool("ogr2ogr")) GTEST_SKIP() << "ogr2ogr is not installed";
    ASSERT_EQ(libraries_.registered(), S_OK);
    lines_ = GetParam();
    features_ = MakeFeatures(400, lines_, lines_ ? 7u : 11u);
    const std::string source = folder_.path() + "/f.geojson";
    std::ofstream(source) << GeoJson(features_, lines_);
    gdb_ = folder_.path() + "/x.gdb";
    test_support::Shell("ogr2ogr '" + gdb_ + "' '" + source + "' -nln t");
    workspace_ = std::make_unique<FakeWorkspace>(gdb_);
    table_ = std::make_unique<StandardDatafile>(workspace_.get(), String(L"t"),
                                                String(L"a00000009.gdbtable"));
    ASSERT_EQ(table_->Open(Datafile::Read), S_OK);
  }

  std::vector<LONG> Expected(const std::function<bool(const Feature&)>& keep) const {
    std::vector<LONG> ids;
    for (size_t i = 0; i < features_.size(); ++i)
      if (keep(features_[i])) ids.push_back(static_cast<LONG>(i + 1));
    return ids;
  }

  ComPtr<IGeometry> Envelope(const Window& w) {
    auto envelope = test_support::CreateObject<IEnvelope>(CLSID_Envelope);
    envelope->PutCoords(w.x0, w.y0, w.x1, w.y1);
    return QueryAs<IGeometry>(envelope.get());
  }

  test_support::RegisteredLibraries libraries_{"ovix_strataform", "ovix_objects", "ovix_xml",
                                               "ovix_geometry", "ovix_recordkit"};
  test_support::TempFolder folder_;
  std::string gdb_;
  bool lines_ = false;
  std::vector<Feature> features_;
  std::unique_ptr<FakeWorkspace> workspace_;
  std::unique_ptr<StandardDatafile> table_;
};

TEST_P(ScanInteropTest, EveryRowReadsWithTheValuesGivenToTheTool) {
  ComPtr<IFields> fields;
  ASSERT_EQ(table_->GetFieldSet(fields.put()), S_OK);
  LONG count = 0, ival = -1, sval = -1;
  fields->get_FieldCount(&count);
  fields->FindField(BString(L"ival").get(), &ival);
  fields->FindField(BString(L"sval").get(), &sval);
  ASSERT_GE(ival, 0);
  ASSERT_GE(sval, 0);
  std::vector<LONG> map(static_cast<size_t>(count), -1);
  map[static_cast<size_t>(table_->GetOIDFieldIndex())] = 0;
  map[static_cast<size_t>(ival)] = 1;
  map[static_cast<size_t>(sval)] = 2;
  ScanContext context(0);
  ASSERT_EQ(table_->ExecuteScan(context, map.data()), S_OK);
  Values values(3);
  size_t read = 0;
  while (table_->ReadNextRow(context, values.slots.data(), map.data()) == S_OK) {
    ASSERT_EQ(values[0].vt, VT_I4);
    const LONG id = values[0].lVal;
    ASSERT_EQ(static_cast<size_t>(id), read + 1);
    const Feature& f = features_[read++];
    if (f.ival) {
      EXPECT_EQ(values[1].vt, VT_I4);
      EXPECT_EQ(values[1].lVal, *f.ival) << id;
    } else {
      EXPECT_EQ(values[1].vt, VT_NULL) << id;
    }
    if (f.sval) {
      ASSERT_EQ(values[2].vt, VT_BSTR);
      EXPECT_EQ(std::wstring(values[2].bstrVal), test_support::Widen(*f.sval)) << id;
    } else {
      EXPECT_EQ(values[2].vt, VT_NULL) << id;
    }
  }
  EXPECT_EQ(read, features_.size());
}

TEST_P(ScanInteropTest, WhereClausesEnvelopesAndBothEqualAFilterByHand) {
  using Keep = std::function<bool(const Feature&)>;
  const Window window{20.25, 10.25, 80.25, 40.25};
  const Window small{3.25, 3.25, 9.25, 48.25};
  struct Case {
    const wchar_t* where;
    std::optional<Window> window;
    ovixSpatialRelEnum relation;
    Keep keep;
  };
  const Keep any = [](const Feature&) { return true; };
  const Case cases[] = {
      {L"ival > 50",
       {},
       ovixSpatialRelUndefined,
       [](const Feature& f) { return f.ival && *f.ival > 50; }},
      {L"dval <= 0.5 AND sval LIKE 'k1%'",
       {},
       ovixSpatialRelUndefined,
       [](const Feature& f) {
         return f.dval && *f.dval <= 0.5 && f.sval && f.sval->rfind("k1", 0) == 0;
       }},
      {L"ival IS NULL OR dval IS NULL",
       {},
       ovixSpatialRelUndefined,
       [](const Feature& f) { return !f.ival || !f.dval; }},
      {L"sval IN ('k3', 'k7') AND NOT ival BETWEEN 0 AND 60",
       {},
       ovixSpatialRelUndefined,
       [](const Feature& f) {
         return f.sval && (*f.sval == "k3" || *f.sval == "k7") && f.ival &&
                !(*f.ival >= 0 && *f.ival <= 60);
       }},
      {L"OBJECTID >= 100 AND OBJECTID < 130 AND sval <> 'k2'",
       {},
       ovixSpatialRelUndefined,
       [this](const Feature& f) {
         const size_t id = static_cast<size_t>(&f - features_.data()) + 1;
         return id >= 100 && id < 130 && f.sval && *f.sval != "k2";
       }},
      {L"", window, ovixSpatialRelIntersects, [&](const Feature& f) { return Meets(f, window); }},
      {L"", small, ovixSpatialRelIntersects, [&](const Feature& f) { return Meets(f, small); }},
      {L"", window, ovixSpatialRelEnvelopeIntersects,
       [&](const Feature& f) { return BoxMeets(f, window); }},
      {L"ival < 40 OR sval = 'k5'", window, ovixSpatialRelIntersects,
       [&](const Feature& f) {
         return Meets(f, window) && ((f.ival && *f.ival < 40) || f.sval == "k5");
       }},
      {L"dval > 0.25", small, ovixSpatialRelEnvelopeIntersects,
       [&](const Feature& f) { return BoxMeets(f, small) && f.dval && *f.dval > 0.25; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.where, c.where + std::wcslen(c.where)) +
                 (c.window ? " with a window" : ""));
    ComPtr<IGeometry> geometry = c.window ? Envelope(*c.window) : nullptr;
    HRESULT hr = S_OK;
    const std::vector<LONG> got = Scan(*table_, {c.where, geometry.get(), c.relation}, &hr);
    EXPECT_EQ(hr, FGDB_S_END_OF_FILE);
    const std::vector<LONG> expected = Expected(c.keep);
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(got, expected);
  }
}

INSTANTIATE_TEST_SUITE_P(PointsAndLines, ScanInteropTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Lines" : "Points"; });

}  // namespace
}  // namespace folderstore
