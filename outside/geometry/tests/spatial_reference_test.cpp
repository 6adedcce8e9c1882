#include <geometry/spatial_reference.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "geometry_builders.h"
#include <geometry/shape_ops.h>

using namespace ovix::geometry;
using namespace ovix::geometry::testing;

namespace {

// The projection-file text of a geographic system on the common world datum.
const char* kGeographicText =
    "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],"
    "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]";

TEST(SpatialReference, TextFormsRoundTrip) {
  SpatialReference geo = SpatialReference::FromText(kGeographicText);
  EXPECT_EQ(geo.kind(), CoordSysKind::Geographic);
  EXPECT_EQ(geo.factoryCode(), 4326);
  EXPECT_NEAR(geo.unitFactor(), M_PI / 180, 1e-15);

  SpatialReference utm = SpatialReference::FromCode(32633, CoordSysKind::Projected);
  EXPECT_EQ(utm.kind(), CoordSysKind::Projected);
  EXPECT_EQ(utm.factoryCode(), 32633);
  EXPECT_DOUBLE_EQ(utm.unitFactor(), 1);
  EXPECT_NE(utm.text().find("PROJCS["), std::string::npos);
  EXPECT_NE(utm.text().find("Transverse_Mercator"), std::string::npos);

  for (const SpatialReference* sr : {&geo, &utm}) {
    SpatialReference again = SpatialReference::FromText(sr->text());
    EXPECT_EQ(again.text(), sr->text());
    EXPECT_TRUE(again.isEqual(*sr));
    EXPECT_EQ(again.factoryCode(), sr->factoryCode());
  }
  EXPECT_FALSE(geo.isEqual(utm));
  EXPECT_TRUE(geo.isEqual(SpatialReference::FromCode(4326, CoordSysKind::Geographic)));
}

TEST(SpatialReference, UnreadableTextGivesAnUnknownSystem) {
  // A projected system in a unit of zero metres, whose parameters could only be written as
  // not-a-number.
  const char* zeroUnit =
      "PROJCS[\"UTM_33N\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\","
      "6378137.0,298.257223563]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],"
      "PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"False_Easting\",500000.0],"
      "PARAMETER[\"False_Northing\",0.0],PARAMETER[\"Central_Meridian\",15.0],"
      "PARAMETER[\"Scale_Factor\",0.9996],PARAMETER[\"Latitude_Of_Origin\",0.0],"
      "UNIT[\"Meter\",0.0]]";
  for (const char* text : {"", "not a coordinate system", "GEOGCS[\"broken\"",
                           "LOCAL_CS[\"plant\",UNIT[\"Meter\",1]]", zeroUnit}) {
    SpatialReference sr = SpatialReference::FromText(text);
    EXPECT_EQ(sr.kind(), CoordSysKind::Unknown) << text;
    EXPECT_TRUE(sr.text().empty()) << text;
    EXPECT_TRUE(sr.isEqual(SpatialReference())) << text;
  }
  EXPECT_THROW(SpatialReference::FromCode(4326, CoordSysKind::Projected), GeometryError);
  EXPECT_THROW(SpatialReference::FromCode(999999, CoordSysKind::Geographic), GeometryError);
}

TEST(SpatialReference, ProjectsThereAndBack) {
  SpatialReference geo = SpatialReference::FromText(kGeographicText);
  SpatialReference utm = SpatialReference::FromCode(32633, CoordSysKind::Projected);
  Geometry g = Line({{{15, 52}, {15.5, 52.25}}});
  Geometry original = g;
  Project(g, geo, utm);
  // The central meridian of the zone maps to the false easting.
  EXPECT_NEAR(g.vertices()[0].x, 500000, 1e-3);
  EXPECT_NEAR(g.vertices()[0].y, 5761038.2, 1.0);
  Project(g, utm, geo);
  for (size_t i = 0; i < g.vertices().size(); ++i) {
    EXPECT_NEAR(g.vertices()[i].x, original.vertices()[i].x, 1e-9);
    EXPECT_NEAR(g.vertices()[i].y, original.vertices()[i].y, 1e-9);
  }

  Geometry env = Geometry::MakeEnvelope(14, 50, 16, 54);
  Project(env, geo, utm);
  EXPECT_NEAR(env.envelopeBox().xmin, 428000, 2000);  // the widest parallel bounds the box
  EXPECT_GT(env.envelopeBox().ymax, 5980000);

  Geometry same = original;
  Project(same, geo, geo);
  EXPECT_TRUE(same.identical(original));
  EXPECT_THROW(Project(same, geo, SpatialReference()), GeometryError);
  Geometry far = Geometry::MakePoint(0, 95);  // beyond the pole
  EXPECT_THROW(Project(far, geo, utm), GeometryError);
}

TEST(SpatialReference, DomainsResolutionAndTolerance) {
  SpatialReference geo = SpatialReference::FromText(kGeographicText);
  geo.constructFromHorizon();
  geo.setDefaultXYResolution();
  geo.setDefaultXYTolerance();
  EXPECT_DOUBLE_EQ(geo.xy().origin, -400);
  EXPECT_DOUBLE_EQ(geo.falseY(), -400);
  EXPECT_NEAR(geo.xyResolution(), 8.983e-10, 1e-12);  // a tenth of the tolerance
  EXPECT_NEAR(geo.xyTolerance(), 8.983e-9, 1e-11);
  EXPECT_TRUE(geo.xyToleranceValid());
  EXPECT_GE(geo.domain().xmax, 400);

  SpatialReference low;
  low.setHighPrecision(false);
  low.setDefaultXYResolution();
  // A low-precision grid widens its resolution to cover the horizon.
  EXPECT_GE(low.domain().xmax, 1e8);
  EXPECT_GT(low.xyResolution(), 0.0001);

  SpatialReference sr;
  sr.setDomain(0, 1000, 0, 500);
  EXPECT_DOUBLE_EQ(sr.domain().xmin, 0);
  EXPECT_NEAR(sr.domain().xmax, 1000, 1e-6);
  EXPECT_NEAR(sr.domain().ymax, 1000, 1e-6);  // the larger side decides
  sr.setZDomain(-10, 10);
  EXPECT_NEAR(sr.zDomain().max, 10, 1e-9);
  EXPECT_THROW(sr.setDomain(5, 5, 0, 1), GeometryError);
  EXPECT_THROW(sr.setFalseOriginAndUnits(0, 0, 0), GeometryError);
  EXPECT_THROW(sr.setXYTolerance(-1), GeometryError);
  sr.setFalseOriginAndUnits(0, 0, 10);
  sr.setXYTolerance(0.01);
  EXPECT_FALSE(sr.xyToleranceValid());  // finer than the 0.1 grid
  sr.setDefaultZTolerance();
  EXPECT_DOUBLE_EQ(sr.zTolerance(), 0.001);
}

TEST(SpatialReference, SnapRoundsOntoTheGrid) {
  SpatialReference sr;
  sr.setFalseOriginAndUnits(-0.05, 0, 10);
  sr.setMFalseOriginAndUnits(0, 1);
  Geometry g = Multi({{0.12, 0.26}, {-3.333, 7.77}});
  g.setMAware(true);
  g.vertices()[0].m = 2.6;
  sr.snap(g);
  EXPECT_NEAR(g.vertices()[0].x, 0.15, 1e-12);
  EXPECT_NEAR(g.vertices()[0].y, 0.3, 1e-12);
  EXPECT_NEAR(g.vertices()[1].x, -3.35, 1e-12);
  EXPECT_NEAR(g.vertices()[1].y, 7.8, 1e-12);
  EXPECT_EQ(g.vertices()[0].m, 3);
  EXPECT_TRUE(std::isnan(g.vertices()[1].m));  // no measure stays none
}

TEST(SpatialReference, PersistsAndRefusesDamagedStreams) {
  SpatialReference sr = SpatialReference::FromCode(32633, CoordSysKind::Projected);
  sr.setHighPrecision(false);
  sr.setFalseOriginAndUnits(-5120900, -9998100, 10000);
  sr.setZFalseOriginAndUnits(-100000, 1000);
  sr.setXYTolerance(0.002);
  std::vector<uint8_t> bytes = sr.save();
  size_t used = 0;
  SpatialReference back = SpatialReference::Load(bytes.data(), bytes.size(), &used);
  EXPECT_EQ(used, bytes.size());
  EXPECT_TRUE(back.isEqual(sr));
  EXPECT_TRUE(back.isPrecisionEqual(sr));
  EXPECT_EQ(back.factoryCode(), 32633);
  EXPECT_EQ(back.xyTolerance(), 0.002);
  EXPECT_FALSE(back.m().set);

  SpatialReference other = back;
  other.setHighPrecision(true);
  EXPECT_FALSE(other.isPrecisionEqual(sr));
  EXPECT_TRUE(other.isEqual(sr));

  for (size_t n = 0; n < bytes.size(); n += 7)
    EXPECT_THROW(SpatialReference::Load(bytes.data(), n), GeometryError) << n;
  std::vector<uint8_t> lying = bytes;
  lying[12] = 0xFF;  // a text length far past the end
  lying[13] = 0xFF;
  EXPECT_THROW(SpatialReference::Load(lying.data(), lying.size()), GeometryError);
  // A false Y origin that is not a number, as the false X origin, is damage; it comes before the
  // Z and M precisions (17 bytes each) and the three tolerances.
  std::vector<uint8_t> nanY = bytes;
  const double nan = std::nan("");
  std::memcpy(&nanY[bytes.size() - 2 * 17 - 3 * 8 - 8], &nan, sizeof nan);
  EXPECT_THROW(SpatialReference::Load(nanY.data(), nanY.size()), GeometryError);
}

}  // namespace
