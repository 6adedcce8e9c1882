// Geographic transformations by number, and projection through them: the points that ProjectEx
// and ProjectEx5 give, forward and in reverse, are the ones PROJ's cs2cs gives for the same
// transformation between the same datums.
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <interfaces/geometry/transformation.h>
#include <platform/bstring.h>
#include <test_support/tools.h>

#include "geometry_library.h"

namespace {

// The datum shift of registry number 1173 (NAD27 to WGS 84 by three translations) as cs2cs
// spells the two systems.
const char* const kNad27 = "+proj=longlat +ellps=clrk66 +towgs84=-8,160,176 +no_defs";
const char* const kWgs84 = "+proj=longlat +datum=WGS84 +no_defs";
const char* const kNad27Utm = "+proj=utm +zone=14 +ellps=clrk66 +towgs84=-8,160,176 +no_defs";
const char* const kWgs84Utm = "+proj=utm +zone=14 +datum=WGS84 +no_defs";

class GeoTransformations : public GeometryLibraryTest {
 protected:
  void SetUp() override {
    GeometryLibraryTest::SetUp();
    factory_ = Create<ISpatialReferenceFactory3>(CLSID_SpatialReferenceEnvironment);
    ASSERT_EQ(factory_->CreateGeoTransformation(1173, shift_.put()), S_OK);
  }
  ComPtr<ISpatialReference> Reference(LONG code) {
    ComPtr<ISpatialReference> reference;
    EXPECT_EQ(factory_->CreateSpatialReference(code, reference.put()), S_OK);
    return reference;
  }
  // A polyline through the points in the system of that number.
  ComPtr<IGeometry> Line(const std::vector<WKSPoint>& points, LONG code) {
    auto line = Create<IPointCollection>(CLSID_Polyline);
    EXPECT_EQ(line->AddWKSPoints(static_cast<LONG>(points.size()), points.data()), S_OK);
    ComPtr<IGeometry> geometry = QueryAs<IGeometry>(line.get());
    EXPECT_EQ(geometry->putref_SpatialReference(Reference(code).get()), S_OK);
    return geometry;
  }
  static std::vector<WKSPoint> Points(IGeometry* geometry) {
    ComPtr<IPointCollection> points = QueryAs<IPointCollection>(geometry);
    LONG count = 0;
    EXPECT_EQ(points->get_PointCount(&count), S_OK);
    std::vector<WKSPoint> out(static_cast<size_t>(count));
    if (count > 0) {
      EXPECT_EQ(points->QueryWKSPoints(0, count, out.data()), S_OK);
    }
    return out;
  }
  // What cs2cs makes of the points between two systems.
  static std::vector<WKSPoint> Tool(const std::vector<WKSPoint>& points, const char* from,
                                    const char* to) {
    std::ostringstream input;
    input.precision(17);
    for (const WKSPoint& p : points) input << p.X << ' ' << p.Y << '\n';
    const std::string command =
        "printf -- '" + input.str() + "' | cs2cs -f %.12f " + from + " +to " + to;
    std::istringstream output(test_support::Shell(command));
    std::vector<WKSPoint> out;
    WKSPoint p{};
    double z = 0;
    while (output >> p.X >> p.Y >> z) out.push_back(p);
    return out;
  }
  static void ExpectNear(const std::vector<WKSPoint>& got, const std::vector<WKSPoint>& want,
                         double tolerance) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].X, want[i].X, tolerance) << i;
      EXPECT_NEAR(got[i].Y, want[i].Y, tolerance) << i;
    }
  }

  ComPtr<ISpatialReferenceFactory3> factory_;
  ComPtr<IGeoTransformation> shift_;
};

TEST_F(GeoTransformations, ANumberNamesATransformationBetweenTwoGeographicSystems) {
  BString name;
  ASSERT_EQ(shift_->get_Name(&name), S_OK);
  EXPECT_STREQ(name.get(), L"NAD27 to WGS 84 (4)");
  ComPtr<ISpatialReference> from, to;
  ASSERT_EQ(shift_->GetSpatialReferences(from.put(), to.put()), S_OK);
  LONG code = 0;
  ASSERT_EQ(from->get_FactoryCode(&code), S_OK);
  EXPECT_EQ(code, 4267);
  ASSERT_EQ(to->get_FactoryCode(&code), S_OK);
  EXPECT_EQ(code, 4326);
  EXPECT_TRUE(QueryAs<IGeographicCoordinateSystem>(from.get()));
  EXPECT_TRUE(QueryAs<ITransformation>(shift_.get()));

  // A coordinate system's number, or no number at all, names no transformation.
  for (LONG wrong : {4326, 0, 99999999}) {
    ComPtr<IGeoTransformation> none;
    EXPECT_TRUE(FAILED(factory_->CreateGeoTransformation(wrong, none.put()))) << wrong;
    EXPECT_FALSE(none);
  }
  EXPECT_EQ(factory_->CreateGeoTransformation(1173, nullptr), E_POINTER);
}

TEST_F(GeoTransformations, ProjectionGoesThroughTheTransformationInItsDirection) {
  if (!test_support::HaveTool("cs2cs")) GTEST_SKIP() << "cs2cs (proj-bin) missing";
  const std::vector<WKSPoint> places = {{-100, 40}, {-97.5, 35.25}, {-120.125, 47.5}};

  // Forward, from the first datum into the second.
  ComPtr<IGeometry> line = Line(places, 4267);
  auto geometry5 = QueryAs<IGeometry5>(line.get());
  ASSERT_EQ(geometry5->ProjectEx(Reference(4326).get(), ovixTransformForward, shift_.get(),
                                 VARIANT_FALSE, 0, 0),
            S_OK);
  const std::vector<WKSPoint> shifted = Points(line.get());
  ExpectNear(shifted, Tool(places, kNad27, kWgs84), 1e-9);
  // The shift is real: tens of metres, which a projection that ignored it would not make.
  EXPECT_GT(std::abs(shifted[0].X - places[0].X), 1e-4);

  // In reverse, from the second datum back into the first.
  ComPtr<IGeometry> back = Line(places, 4326);
  ASSERT_EQ(QueryAs<IGeometry5>(back.get())
                ->ProjectEx5(Reference(4267).get(), ovixTransformReverse, shift_.get(),
                             VARIANT_FALSE, 0, 0, 4),
            S_OK);
  ExpectNear(Points(back.get()), Tool(places, kWgs84, kNad27), 1e-9);

  // Between projected systems on the two datums: into the geographic systems, across, and out.
  std::vector<WKSPoint> grid = {{500000, 4400000}, {612345.5, 4123456.25}, {401000, 4950000}};
  ComPtr<IGeometry> metres = Line(grid, 26714);
  ASSERT_EQ(QueryAs<IGeometry5>(metres.get())
                ->ProjectEx5(Reference(32614).get(), ovixTransformForward, shift_.get(),
                             VARIANT_FALSE, 0, 0, 4),
            S_OK);
  ExpectNear(Points(metres.get()), Tool(grid, kNad27Utm, kWgs84Utm), 1e-4);
  ComPtr<ISpatialReference> now;
  ASSERT_EQ(metres->get_SpatialReference(now.put()), S_OK);
  LONG code = 0;
  ASSERT_EQ(now->get_FactoryCode(&code), S_OK);
  EXPECT_EQ(code, 32614);
}

TEST_F(GeoTransformations, WithoutATransformationTheProjectionIsThePlainOne) {
  const std::vector<WKSPoint> places = {{-100, 40}, {-97.5, 35.25}};
  ComPtr<IGeometry> plain = Line(places, 4267);
  ASSERT_EQ(plain->Project(Reference(4326).get()), S_OK);
  ComPtr<IGeometry> none = Line(places, 4267);
  ASSERT_EQ(QueryAs<IGeometry5>(none.get())
                ->ProjectEx5(Reference(4326).get(), ovixTransformForward, nullptr, VARIANT_FALSE, 0,
                             0, 4),
            S_OK);
  ExpectNear(Points(none.get()), Points(plain.get()), 0);

  // A direction that is neither, or a transformation that is not one, is refused and changes
  // nothing.
  ComPtr<IGeometry> line = Line(places, 4267);
  auto geometry5 = QueryAs<IGeometry5>(line.get());
  EXPECT_EQ(geometry5->ProjectEx(Reference(4326).get(), static_cast<ovixTransformDirection>(2),
                                 shift_.get(), VARIANT_FALSE, 0, 0),
            E_INVALIDARG);
  EXPECT_EQ(geometry5->ProjectEx(Reference(4326).get(), ovixTransformForward, line.get(),
                                 VARIANT_FALSE, 0, 0),
            E_INVALIDARG);
  EXPECT_EQ(geometry5->ProjectEx(nullptr, ovixTransformForward, shift_.get(), VARIANT_FALSE, 0, 0),
            E_POINTER);
  ExpectNear(Points(line.get()), places, 0);
}

}  // namespace
