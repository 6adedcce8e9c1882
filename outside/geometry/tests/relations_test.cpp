#include <geometry/relations.h>

#include <gtest/gtest.h>

#include "geometry_builders.h"
#include "geos_reference.h"
#include <geometry/shape_ops.h>

using namespace ovix::geometry;
using namespace ovix::geometry::testing;

namespace {

// Every relation of every pair agrees with the library's own answer on its own geometries.
TEST(Relations, AgreeWithTheLibrary) {
  struct Case {
    const char* name;
    const char* a;
    const char* b;
  };
  const Case cases[] = {
      {"touching squares", "POLYGON((0 0,1 0,1 1,0 1,0 0))", "POLYGON((1 0,2 0,2 1,1 1,1 0))"},
      {"overlapping squares", "POLYGON((0 0,2 0,2 2,0 2,0 0))", "POLYGON((1 1,3 1,3 3,1 3,1 1))"},
      {"containing", "POLYGON((0 0,10 0,10 10,0 10,0 0))", "POLYGON((2 2,3 2,3 3,2 3,2 2))"},
      {"within a hole", "POLYGON((0 0,10 0,10 10,0 10,0 0),(2 2,8 2,8 8,2 8,2 2))", "POINT(5 5)"},
      {"disjoint boxes", "POLYGON((0 0,1 0,1 1,0 1,0 0))", "POLYGON((5 5,6 5,6 6,5 6,5 5))"},
      {"disjoint in the box", "LINESTRING(0 0,10 10)", "POINT(8 1)"},
      {"crossing lines", "LINESTRING(0 0,2 2)", "LINESTRING(0 2,2 0)"},
      {"line crossing polygon", "LINESTRING(-1 0.5,2 0.5)", "POLYGON((0 0,1 0,1 1,0 1,0 0))"},
      {"line on boundary", "LINESTRING(0 0,1 0)", "POLYGON((0 0,1 0,1 1,0 1,0 0))"},
      {"identical polygons", "POLYGON((0 0,1 0,1 1,0 1,0 0))", "POLYGON((0 0,0 1,1 1,1 0,0 0))"},
      {"identical lines reversed", "LINESTRING(0 0,1 1,2 0)", "LINESTRING(2 0,1 1,0 0)"},
      {"point on line end", "POINT(0 0)", "LINESTRING(0 0,1 1)"},
      {"multipoint partly inside", "MULTIPOINT((0.5 0.5),(5 5))", "POLYGON((0 0,1 0,1 1,0 1,0 0))"},
      {"degenerate line", "LINESTRING(1 1,1 1)", "POLYGON((0 0,2 0,2 2,0 2,0 0))"},
      {"empty point", "POINT EMPTY", "POLYGON((0 0,1 0,1 1,0 1,0 0))"},
      {"empty polygon", "POLYGON EMPTY", "POLYGON EMPTY"},
  };
  struct Rel {
    Relation relation;
    char (*library)(GEOSContextHandle_t, const GEOSGeometry*, const GEOSGeometry*);
    const char* name;
  };
  const Rel relations[] = {
      {Relation::Equals, GEOSEquals_r, "equals"},
      {Relation::Disjoint, GEOSDisjoint_r, "disjoint"},
      {Relation::Intersects, GEOSIntersects_r, "intersects"},
      {Relation::Touches, GEOSTouches_r, "touches"},
      {Relation::Crosses, GEOSCrosses_r, "crosses"},
      {Relation::Within, GEOSWithin_r, "within"},
      {Relation::Contains, GEOSContains_r, "contains"},
      {Relation::Overlaps, GEOSOverlaps_r, "overlaps"},
  };
  for (const Case& c : cases) {
    Geometry a = EngineFromWkt(c.a);
    Geometry b = EngineFromWkt(c.b);
    GeosPtr ga = FromWkt(c.a);
    GeosPtr gb = FromWkt(c.b);
    ASSERT_TRUE(ga && gb) << c.name;
    for (const Rel& r : relations) {
      bool expected = r.library(GeosContext(), ga.get(), gb.get()) == 1;
      EXPECT_EQ(Relate(a, b, r.relation), expected) << c.name << ": a " << r.name << " b";
      bool reverse = r.library(GeosContext(), gb.get(), ga.get()) == 1;
      EXPECT_EQ(Relate(b, a, r.relation), reverse) << c.name << ": b " << r.name << " a";
    }
    for (const char* pattern : {"T*F**F***", "FF*FF****", "T********", "****T****"}) {
      bool expected = GEOSRelatePattern_r(GeosContext(), ga.get(), gb.get(), pattern) == 1;
      EXPECT_EQ(RelatePattern(a, b, pattern), expected) << c.name << " " << pattern;
    }
  }
}

TEST(Relations, EnvelopesAndNullShapes) {
  Geometry env = Geometry::MakeEnvelope(0, 0, 10, 10);
  EXPECT_TRUE(Relate(env, Geometry::MakePoint(5, 5), Relation::Contains));
  EXPECT_TRUE(Relate(env, Geometry::MakePoint(10, 5), Relation::Touches));
  // Boxes shrunk to a point or a line relate as what they have become.
  Geometry dot = Geometry::MakeEnvelope(5, 5, 5, 5);
  EXPECT_TRUE(Relate(env, dot, Relation::Contains));
  EXPECT_TRUE(Relate(dot, Geometry::MakePoint(5, 5), Relation::Equals));
  Geometry flat = Geometry::MakeEnvelope(-5, 5, 5, 5);
  EXPECT_TRUE(Relate(flat, env, Relation::Crosses));
  EXPECT_TRUE(Relate(Geometry(Kind::Null), env, Relation::Disjoint));
  EXPECT_FALSE(Relate(Geometry(Kind::Null), env, Relation::Intersects));
  EXPECT_THROW(RelatePattern(env, env, "T*F"), GeometryError);
  EXPECT_THROW(RelatePattern(env, env, "T*F**F**X"), GeometryError);
}

// The library may answer or refuse such shapes; either way nothing leaks or crashes (the
// sanitizers watch) and a refusal comes as the library's failure.
TEST(Relations, CoordinatesThatAreNotNumbersFailCleanly) {
  Geometry poly = Poly({{{0, 0}, {0, 1}, {kNaN, 1}, {1, 0}, {0, 0}}});
  Geometry line = Line({{{0, 0}, {kNaN, kNaN}, {2, 2}}});
  for (const Geometry* g : {&poly, &line}) {
    try {
      (void)Relate(*g, Geometry::MakePoint(0.5, 0.5), Relation::Intersects);
      (void)Buffer(*g, 1);
    } catch (const GeometryError& e) {
      EXPECT_EQ(e.code(), Errc::Backend);
    }
  }
}

TEST(Topology, SimplicityReasons) {
  struct Case {
    const char* name;
    Geometry g;
    NonSimpleReason reason;
  };
  std::vector<Case> cases = {
      {"simple polygon", Poly({{{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}}}), NonSimpleReason::None},
      {"counter-clockwise outer", Poly({{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}}),
       NonSimpleReason::RingOrientation},
      {"bow tie", Poly({{{0, 0}, {1, 1}, {1, 0}, {0, 1}, {0, 0}}}),
       NonSimpleReason::SelfIntersections},
      {"unclosed ring", Poly({{{0, 0}, {0, 1}, {1, 1}, {1, 0}}}), NonSimpleReason::UnclosedRing},
      {"repeated vertex", Poly({{{0, 0}, {0, 1}, {0, 1}, {1, 1}, {1, 0}, {0, 0}}}),
       NonSimpleReason::ShortSegments},
      {"flat ring", Poly({{{0, 0}, {1, 1}, {2, 2}, {0, 0}}}), NonSimpleReason::DegenerateRing},
      {"simple polyline", Line({{{0, 0}, {1, 1}}}), NonSimpleReason::None},
      {"zero-length segment", Line({{{0, 0}, {0, 0}, {1, 1}}}), NonSimpleReason::ShortSegments},
      {"one-point path", Line({{{0, 0}}}), NonSimpleReason::EmptyPart},
      {"duplicate points", Multi({{0, 0}, {1, 1}, {0, 0}}), NonSimpleReason::NotSimpleMultipoint},
      {"distinct points", Multi({{0, 0}, {1, 1}}), NonSimpleReason::None},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckSimple(c.g), c.reason) << c.name;
}

TEST(Topology, SimplifyRepairs) {
  Geometry inside_out = Poly({{{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}});
  Simplify(inside_out);
  EXPECT_EQ(CheckSimple(inside_out), NonSimpleReason::None);
  EXPECT_DOUBLE_EQ(Area(inside_out), 4);

  Geometry overlapping =
      Poly({{{0, 0}, {0, 2}, {2, 2}, {2, 0}, {0, 0}}, {{1, 1}, {1, 3}, {3, 3}, {3, 1}, {1, 1}}});
  Simplify(overlapping);
  EXPECT_EQ(CheckSimple(overlapping), NonSimpleReason::None);
  EXPECT_DOUBLE_EQ(Area(overlapping), 7);

  Geometry line = Line({{{0, 0}, {0, 0}, {1, 1}}, {{5, 5}, {5, 5}}});
  Simplify(line);
  EXPECT_EQ(line.partCount(), 1);
  EXPECT_EQ(line.pointCount(), 2);

  Geometry points = Multi({{0, 0}, {1, 1}, {0, 0}});
  Simplify(points);
  EXPECT_EQ(points.pointCount(), 2);
}

TEST(Topology, CutSplitsAPolygonInTwo) {
  Geometry square = Poly({{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}});
  std::vector<Geometry> pieces = Cut(square, Line({{{4, -1}, {4, 11}}}));
  ASSERT_EQ(pieces.size(), 2u);
  double total = 0;
  for (const Geometry& p : pieces) {
    EXPECT_EQ(CheckSimple(p), NonSimpleReason::None);
    total += Area(p);
  }
  EXPECT_DOUBLE_EQ(total, 100);
  EXPECT_TRUE(Area(pieces[0]) == 40 || Area(pieces[0]) == 60);
  // A line that only enters the polygon does not cut it.
  EXPECT_TRUE(Cut(square, Line({{{-1, 5}, {5, 5}}})).empty());
  EXPECT_TRUE(Cut(square, Line({{{20, 20}, {30, 30}}})).empty());
  EXPECT_THROW(Cut(Line({{{0, 0}, {1, 1}}}), square), GeometryError);
}

TEST(Topology, SetOperationsCentroidAndDistance) {
  Geometry a = Poly({{{0, 0}, {0, 2}, {2, 2}, {2, 0}, {0, 0}}});
  Geometry b = Poly({{{1, 0}, {1, 2}, {3, 2}, {3, 0}, {1, 0}}});
  EXPECT_DOUBLE_EQ(Area(Combine(a, b, SetOperation::Intersection)), 2);
  EXPECT_DOUBLE_EQ(Area(Combine(a, b, SetOperation::Union)), 6);
  EXPECT_DOUBLE_EQ(Area(Combine(a, b, SetOperation::Difference)), 2);
  EXPECT_DOUBLE_EQ(Area(Combine(a, b, SetOperation::SymmetricDifference)), 4);
  Geometry clipped = Combine(a, Line({{{-1, 1}, {5, 1}}}), SetOperation::Intersection);
  EXPECT_EQ(clipped.kind(), Kind::Polyline);
  EXPECT_DOUBLE_EQ(Length(clipped), 2);
  Vertex c = Centroid(a);
  EXPECT_DOUBLE_EQ(c.x, 1);
  EXPECT_DOUBLE_EQ(c.y, 1);
  EXPECT_THROW(Centroid(Geometry(Kind::Polygon)), GeometryError);
  EXPECT_DOUBLE_EQ(Distance(a, Geometry::MakePoint(5, 1)), 3);
  EXPECT_NEAR(Area(Buffer(Geometry::MakePoint(0, 0), 1)), 3.14, 0.05);
  EXPECT_DOUBLE_EQ(Area(ConvexHull(Multi({{0, 0}, {2, 0}, {0, 2}, {0.5, 0.5}}))), 2);
  EXPECT_DOUBLE_EQ(Length(Boundary(a)), 8);
}

}  // namespace
