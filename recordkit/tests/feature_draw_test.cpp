// Features drawing themselves by phase, style, geometry type and symbol kind, and the feature
// class's invalid area that features hand on and add their shapes to.
#include <interfaces/geodatabase/feature_draw.h>
#include <interfaces/geodatabase/features.h>
#include <interfaces/geometry/operators.h>

#include <cmath>

#include <test_support/debug_capture.h>
#include <test_support/registry_values.h>

#include "row_test_support.h"

namespace recordkit {

namespace {

using Log = std::vector<std::string>;

// The extent of a geometry as "xmin-xmax" in whole units, or "empty".
std::string Span(IGeometry* geometry) {
  ComPtr<IEnvelope> envelope;
  VARIANT_BOOL empty = VARIANT_TRUE;
  if (!geometry || FAILED(geometry->get_Envelope(envelope.put())) ||
      FAILED(envelope->get_IsEmpty(&empty)) || empty) {
    return "empty";
  }
  double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  envelope->QueryCoords(&xmin, &ymin, &xmax, &ymax);
  return std::to_string(std::lround(xmin)) + "-" + std::to_string(std::lround(xmax));
}

// A display that records what it is told: "symbol", "point x,y", "polyline <span>", "draw <type>".
class RecordingDisplay final : public IDisplay, public IDraw {
 public:
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (riid == IID_IUnknown || riid == IID_IDisplay)
      *object = static_cast<IDisplay*>(this);
    else if (riid == IID_IDraw)
      *object = static_cast<IDraw*>(this);
    else
      return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override { return --refs_; }
  HRESULT SetSymbol(ISymbol*) override {
    log.emplace_back("symbol");
    return S_OK;
  }
  HRESULT DrawPoint(IGeometry* point) override {
    double x = 0, y = 0;
    As<IPoint>(point)->QueryCoords(&x, &y);
    log.push_back("point " + std::to_string(std::lround(x)) + "," + std::to_string(std::lround(y)));
    return S_OK;
  }
  HRESULT DrawPolyline(IGeometry* polyline) override {
    log.push_back("polyline " + Span(polyline));
    return S_OK;
  }
  HRESULT Draw(IGeometry* geometry) override {
    ovixGeometryType type = ovixGeometryNull;
    geometry->get_GeometryType(&type);
    log.push_back("draw " + std::to_string(type));
    return S_OK;
  }
  Log log;

 private:
  ULONG refs_ = 1;
};

// A symbol that is a marker or not.
class Symbol final : public ISymbol, public IMarkerSymbol {
 public:
  // `markerFailure` is what a query for IMarkerSymbol answers when it fails.
  explicit Symbol(bool marker, HRESULT markerFailure = E_NOINTERFACE)
      : marker_(marker), markerFailure_(markerFailure) {}
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (riid == IID_IMarkerSymbol && !marker_) return markerFailure_;
    if (riid == IID_IUnknown || riid == IID_ISymbol)
      *object = static_cast<ISymbol*>(this);
    else if (riid == IID_IMarkerSymbol && marker_)
      *object = static_cast<IMarkerSymbol*>(this);
    else
      return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override { return --refs_; }

 private:
  bool marker_;
  HRESULT markerFailure_;
  ULONG refs_ = 1;
};

// An invalid area that records the span of each geometry at the time it is added.
class RecordingInvalidArea final : public IInvalidArea {
 public:
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (riid != IID_IUnknown && riid != IID_IInvalidArea) return E_NOINTERFACE;
    *object = static_cast<IInvalidArea*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override { return --refs_; }
  HRESULT Add(IGeometry* geometry) override {
    added.push_back(Span(geometry));
    return S_OK;
  }
  Log added;

 private:
  ULONG refs_ = 1;
};

class FeatureDrawTest : public RowTest {
 protected:
  static ComPtr<IGeometry> Polyline(std::vector<WKSPoint> points) {
    ComPtr<IPointCollection> line = test_support::CreateObject<IPointCollection>(CLSID_Polyline);
    EXPECT_EQ(line->AddWKSPoints(static_cast<LONG>(points.size()), points.data()), S_OK);
    return As<IGeometry>(line.get());
  }
  static ComPtr<IGeometry> Point(double x, double y) {
    ComPtr<IPoint> point = test_support::CreateObject<IPoint>(CLSID_Point);
    EXPECT_EQ(point->PutCoords(x, y), S_OK);
    return As<IGeometry>(point.get());
  }
};

}  // namespace

TEST_F(FeatureDrawTest, WhatIsDrawnFollowsThePhaseTheStyleTheGeometryAndTheSymbol) {
  ComPtr<test_support::RecordingTable> roads = NewClass(ovixGeometryPolyline);
  ComPtr<IFeature> road = NewStoredFeature(roads.get(), {{0, 0}, {10, 0}}, CLSID_Polyline);
  ComPtr<test_support::RecordingTable> parcels = NewClass(ovixGeometryPolygon);
  ComPtr<IFeature> parcel = NewStoredFeature(parcels.get(), SquareRing(0, 0, 10));
  ComPtr<IFeature> bare = As<IFeature>(parcels->NewRow(CLSID_Feature, kShape).get());
  ComPtr<IFeature> noShapeField = As<IFeature>(parcels->NewRow(CLSID_Feature, -1).get());
  Symbol line(false), marker(true);
  struct Case {
    const char* what;
    IFeature* feature;
    ovixDrawPhase phase;
    ISymbol* symbol;
    VARIANT_BOOL installed;
    ComPtr<IGeometry> geometry;
    ovixDrawStyle style;
    HRESULT expected;
    Log drawn;
  };
  const Case cases[] = {
      {"another phase: the symbol is set all the same",
       road.get(),
       static_cast<ovixDrawPhase>(8),
       &line,
       VARIANT_FALSE,
       nullptr,
       ovixDSNormal,
       E_NOTIMPL,
       {"symbol"}},
      {"an installed symbol is not set again",
       road.get(),
       ovixDPGeography,
       &line,
       VARIANT_TRUE,
       nullptr,
       ovixDSNormal,
       S_OK,
       {"polyline 0-10"}},
      {"a line with a line symbol",
       road.get(),
       ovixDPSelection,
       &line,
       VARIANT_FALSE,
       nullptr,
       ovixDSNormal,
       S_OK,
       {"symbol", "polyline 0-10"}},
      {"a line with a marker: its middle and the line",
       road.get(),
       ovixDPAnnotation,
       &marker,
       VARIANT_FALSE,
       nullptr,
       ovixDSNormal,
       S_OK,
       {"symbol", "point 5,0", "polyline 0-10"}},
      {"an area with a marker: its centre only",
       parcel.get(),
       ovixDPGeography,
       &marker,
       VARIANT_TRUE,
       nullptr,
       ovixDSNormal,
       S_OK,
       {"point 5,5"}},
      {"an area with a line symbol",
       parcel.get(),
       ovixDPGeography,
       &line,
       VARIANT_TRUE,
       nullptr,
       ovixDSNormal,
       S_OK,
       {"draw 4"}},
      {"a geometry given in place of the shape",
       parcel.get(),
       ovixDPGeography,
       &marker,
       VARIANT_TRUE,
       Point(3, 4),
       ovixDSNormal,
       S_OK,
       {"draw 1"}},
      {"another style",
       parcel.get(),
       ovixDPGeography,
       &line,
       VARIANT_TRUE,
       nullptr,
       static_cast<ovixDrawStyle>(2),
       E_NOTIMPL,
       {}},
      {"no shape and no geometry",
       bare.get(),
       ovixDPGeography,
       &line,
       VARIANT_TRUE,
       nullptr,
       ovixDSNormal,
       S_OK,
       {}},
      {"no shape field, even with a geometry",
       noShapeField.get(),
       ovixDPGeography,
       &line,
       VARIANT_TRUE,
       Polyline({{0, 0}, {1, 1}}),
       ovixDSNormal,
       S_OK,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingDisplay display;
    EXPECT_EQ(As<IFeatureDraw>(c.feature)->Draw(c.phase, &display, c.symbol, c.installed,
                                                c.geometry.get(), c.style),
              c.expected);
    EXPECT_EQ(display.log, c.drawn);
  }
  EXPECT_EQ(As<IFeatureDraw>(road.get())
                ->Draw(ovixDPGeography, nullptr, &line, VARIANT_FALSE, nullptr, ovixDSNormal),
            E_UNEXPECTED);
  // Only features draw.
  EXPECT_FALSE(As<IFeatureDraw>(parcels->NewRow(CLSID_Object).get()));
}

TEST_F(FeatureDrawTest, TheClassKeepsTheInvalidAreaThatFeaturesAddTheirShapesTo) {
  table_ = NewClass();
  ComPtr<IFeature> feature = NewStoredFeature(table_.get(), SquareRing(0, 0, 10));
  ComPtr<IFeatureDraw> draw = As<IFeatureDraw>(feature.get());
  ComPtr<IInvalidArea> area;
  EXPECT_EQ(draw->get_InvalidArea(area.put()), S_OK);
  EXPECT_FALSE(area);
  EXPECT_EQ(draw->get_InvalidArea(nullptr), E_POINTER);

  // Handing the area over adds the feature's shape; every new shape is added too.
  RecordingInvalidArea invalid;
  ASSERT_EQ(draw->putref_InvalidArea(&invalid), S_OK);
  EXPECT_EQ(table_->invalidArea.get(), static_cast<IInvalidArea*>(&invalid));
  ASSERT_EQ(draw->get_InvalidArea(area.put()), S_OK);
  EXPECT_EQ(area.get(), static_cast<IInvalidArea*>(&invalid));
  ComPtr<IGeometry> moved;
  ASSERT_EQ(feature->get_ShapeCopy(moved.put()), S_OK);
  ASSERT_EQ(As<ITransform2D>(moved.get())->MoveVector(Line(20, 0).get()), S_OK);
  ASSERT_EQ(feature->putref_Shape(moved.get()), S_OK);
  ASSERT_EQ(feature->putref_Shape(nullptr), S_OK);  // no shape: nothing to add
  EXPECT_EQ(invalid.added, (Log{"0-10", "20-30"}));

  // A null area clears the class's and adds nothing.
  invalid.added.clear();
  ASSERT_EQ(draw->putref_InvalidArea(nullptr), S_OK);
  EXPECT_FALSE(table_->invalidArea);
  area = nullptr;
  EXPECT_EQ(draw->get_InvalidArea(area.put()), S_OK);
  EXPECT_FALSE(area);
  EXPECT_TRUE(invalid.added.empty());

  // A table that keeps no invalid area.
  table_->featureClass = false;
  EXPECT_EQ(draw->putref_InvalidArea(&invalid), E_FAIL);
  EXPECT_EQ(draw->get_InvalidArea(area.put()), S_OK);
  EXPECT_FALSE(area);
  EXPECT_TRUE(invalid.added.empty());
}

TEST_F(FeatureDrawTest, MovedAndRotatedShapesMarkWhereTheyWereAndWhereTheyGo) {
  table_ = NewClass();
  ComPtr<IFeature> feature = NewStoredFeature(table_.get(), SquareRing(0, 0, 10));
  RecordingInvalidArea invalid;
  table_->invalidArea = ComPtr<IInvalidArea>(&invalid);
  ComPtr<IFeatureEdit> edit = As<IFeatureEdit>(feature.get());
  // Before and after the move, then once more as the moved shape is stored.
  ASSERT_EQ(edit->MoveSet(SetOf({feature.get()}).get(), Line(5, 0).get()), S_OK);
  EXPECT_EQ(invalid.added, (Log{"0-10", "5-15", "5-15"}));
  // A half turn about (15, 0): before, as stored, and after the store.
  invalid.added.clear();
  ComPtr<IPoint> origin = test_support::CreateObject<IPoint>(CLSID_Point);
  ASSERT_EQ(origin->PutCoords(15, 0), S_OK);
  ASSERT_EQ(edit->RotateSet(SetOf({feature.get()}).get(), origin.get(), std::acos(-1.0)), S_OK);
  EXPECT_EQ(invalid.added, (Log{"5-15", "15-25", "15-25"}));
  table_->invalidArea = nullptr;
}

TEST_F(FeatureDrawTest, ASymbolThatFailsToAnswerIsReportedAndTakenForNoMarker) {
  ComPtr<test_support::RecordingTable> roads = NewClass(ovixGeometryPolyline);
  ComPtr<IFeature> road = NewStoredFeature(roads.get(), {{0, 0}, {10, 0}}, CLSID_Polyline);
  for (HRESULT failure : {E_UNEXPECTED, E_NOINTERFACE}) {
    Symbol broken(false, failure);
    RecordingDisplay display;
    test_support::DebugCapture debug;
    EXPECT_EQ(As<IFeatureDraw>(road.get())
                  ->Draw(ovixDPGeography, &display, &broken, VARIANT_TRUE, nullptr, ovixDSNormal),
              S_OK);
    EXPECT_EQ(display.log, (Log{"polyline 0-10"}));
    // Only a failure other than a missing interface is reported.
    const std::wstring reported =
        L"QueryInterface on " + test_support::BracedId(IID_IMarkerSymbol) + L" failed: 8000FFFF\n";
    const std::vector<std::wstring> expected = failure == E_NOINTERFACE
                                                   ? std::vector<std::wstring>{}
                                                   : std::vector<std::wstring>{reported};
    EXPECT_EQ(debug.lines(), expected);
  }
}

}  // namespace recordkit
