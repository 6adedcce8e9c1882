#include <geometry/wkb.h>

#include <gtest/gtest.h>

#include <geometry/byte_io.h>
#include "geometry_builders.h"
#include "geos_reference.h"
#include <geometry/shape_ops.h>

using namespace ovix::geometry;
using namespace ovix::geometry::testing;

namespace {

TEST(Wkb, RoundTripsWithZAndM) {
  Geometry shapes[] = {
      Geometry::MakePoint(1, 2), Multi({{1, 2}, {3, 4}}),
      Line({{{0, 0}, {1, 1}}, {{5, 5}, {6, 7}, {8, 8}}}),
      Poly({{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}, {{2, 2}, {4, 2}, {4, 4}, {2, 2}}})};
  for (const Geometry& base : shapes) {
    for (int zm = 0; zm < 4; ++zm) {
      Geometry g = base;
      g.setZAware(zm & 1);
      g.setMAware(zm & 2);
      double k = 0;
      for (Vertex& v : g.vertices()) {
        v.z = (zm & 1) ? ++k : kNaN;
        v.m = (zm & 2) ? 50 + k : kNaN;
      }
      std::vector<uint8_t> bytes = ExportWkb(g);
      Geometry back = ImportWkb(bytes.data(), bytes.size());
      EXPECT_TRUE(back.identical(g)) << static_cast<int>(g.kind()) << " zm " << zm;
    }
  }
}

TEST(Wkb, ReadsTheLibrarysBigEndianFormsAndOrientsRings) {
  // The library writes rings in the order it was given: counter-clockwise outer, clockwise hole.
  Geometry g = EngineFromWkt("POLYGON((0 0,10 0,10 10,0 10,0 0),(2 2,2 4,4 4,4 2,2 2))");
  ASSERT_EQ(g.kind(), Kind::Polygon);
  ASSERT_EQ(g.partCount(), 2);
  EXPECT_LT(SignedArea2(g.part(0)), 0);  // outer ring clockwise
  EXPECT_GT(SignedArea2(g.part(1)), 0);  // hole counter-clockwise
  EXPECT_DOUBLE_EQ(Area(g), 96);

  Geometry line = EngineFromWkt("LINESTRING Z (0 0 1,3 4 2)");
  EXPECT_EQ(line.kind(), Kind::Polyline);
  EXPECT_TRUE(line.zAware());
  EXPECT_EQ(line.vertices()[1].z, 2);
  EXPECT_DOUBLE_EQ(Length(line), 5);

  Geometry multi = EngineFromWkt("MULTIPOLYGON(((0 0,1 0,1 1,0 0)),((5 5,6 5,6 6,5 5)))");
  EXPECT_EQ(multi.partCount(), 2);
  EXPECT_TRUE(EngineFromWkt("POINT EMPTY").isEmpty());
}

TEST(Wkb, OurOutputIsReadByTheLibrary) {
  Geometry g = Poly({{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}},
                     {{2, 2}, {4, 2}, {4, 4}, {2, 2}},
                     {{20, 20}, {20, 21}, {21, 21}, {20, 20}}});
  std::vector<uint8_t> bytes = ExportWkb(g);
  GEOSWKBReader* reader = GEOSWKBReader_create_r(GeosContext());
  GeosPtr read(GEOSWKBReader_read_r(GeosContext(), reader, bytes.data(), bytes.size()));
  GEOSWKBReader_destroy_r(GeosContext(), reader);
  ASSERT_TRUE(read);
  EXPECT_EQ(GEOSGetNumGeometries_r(GeosContext(), read.get()),
            2);  // the hole went with its outer ring
  double area = 0;
  GEOSArea_r(GeosContext(), read.get(), &area);
  EXPECT_DOUBLE_EQ(area, 100 - 2 + 0.5);
}

TEST(Wkb, RingsOutsideEveryOuterRingStandAlone) {
  // Only counter-clockwise rings: the first two stand alone as polygons, and the third, inside
  // both, goes as a hole to the smaller.
  Geometry g = Poly({{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}},
                     {{-5, -5}, {20, -5}, {20, 20}, {-5, 20}, {-5, -5}},
                     {{2, 2}, {4, 2}, {4, 4}, {2, 4}, {2, 2}}});
  std::vector<uint8_t> bytes = ExportWkb(g);
  GEOSWKBReader* reader = GEOSWKBReader_create_r(GeosContext());
  GeosPtr read(GEOSWKBReader_read_r(GeosContext(), reader, bytes.data(), bytes.size()));
  GEOSWKBReader_destroy_r(GeosContext(), reader);
  ASSERT_TRUE(read);
  ASSERT_EQ(GEOSGetNumGeometries_r(GeosContext(), read.get()), 2);
  EXPECT_EQ(
      GEOSGetNumInteriorRings_r(GeosContext(), GEOSGetGeometryN_r(GeosContext(), read.get(), 0)),
      1);
}

TEST(Wkb, BadInputIsRefused) {
  std::vector<uint8_t> good = ExportWkb(Line({{{0, 0}, {1, 1}}, {{2, 2}, {3, 3}}}));
  for (size_t n = 0; n < good.size(); ++n)
    EXPECT_THROW(ImportWkb(good.data(), n), GeometryError) << n;

  ByteWriter lying;
  lying.u8(1);
  lying.u32(2);
  lying.u32(0x7FFFFFFF);  // points that are not there
  lying.f64(0);
  ByteWriter badOrder;
  badOrder.u8(7);
  badOrder.u32(1);
  ByteWriter collection;
  collection.u8(1);
  collection.u32(7);
  collection.u32(0);
  ByteWriter mixed;  // a multipoint holding a line
  mixed.u8(1);
  mixed.u32(4);
  mixed.u32(1);
  mixed.u8(1);
  mixed.u32(2);
  mixed.u32(0);
  for (ByteWriter* w : {&lying, &badOrder, &collection, &mixed})
    EXPECT_THROW(ImportWkb(w->bytes().data(), w->bytes().size()), GeometryError);
}

}  // namespace
