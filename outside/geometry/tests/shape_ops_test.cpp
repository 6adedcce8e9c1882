#include <geometry/shape_ops.h>

#include <gtest/gtest.h>

#include <cmath>

#include "geometry_builders.h"

using namespace ovix::geometry;
using namespace ovix::geometry::testing;

namespace {

TEST(Measures, LengthAreaAndEnvelope) {
  Geometry square =
      Poly({{{0, 0}, {0, 4}, {4, 4}, {4, 0}, {0, 0}}, {{1, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 1}}});
  EXPECT_DOUBLE_EQ(Area(square), 15);
  EXPECT_DOUBLE_EQ(Length(square), 20);
  EXPECT_DOUBLE_EQ(Length(Line({{{0, 0}, {3, 4}}, {{10, 10}, {10, 12}}})), 7);
  EXPECT_DOUBLE_EQ(Area(Geometry::MakeEnvelope(0, 0, 2, 3)), 6);
  EXPECT_EQ(Area(Line({{{0, 0}, {1, 1}}})), 0);

  Geometry g = Line({{{-1, 2}, {3, -4}}});
  g.setZAware(true);
  g.vertices()[0].z = 5;
  g.vertices()[1].z = -2;
  Geometry env = EnvelopeOf(g);
  EXPECT_EQ(env.kind(), Kind::Envelope);
  EXPECT_EQ(env.envelopeBox().xmin, -1);
  EXPECT_EQ(env.envelopeBox().ymax, 2);
  EXPECT_EQ(env.envelopeZ().min, -2);
  EXPECT_EQ(env.envelopeZ().max, 5);
  EXPECT_TRUE(EnvelopeOf(Geometry(Kind::Polyline)).isEmpty());
}

TEST(Measures, PointAlongACurve) {
  Geometry g = Line({{{0, 0}, {10, 0}}, {{10, 0}, {10, 10}}});
  g.setMAware(true);
  g.vertices()[0].m = 0;
  g.vertices()[1].m = 10;
  g.vertices()[2].m = 10;
  g.vertices()[3].m = 20;
  struct Case {
    double at;
    bool ratio;
    bool extend;
    double x, y;
  };
  const Case cases[] = {
      {5, false, false, 5, 0},    {15, false, false, 10, 5}, {0.25, true, false, 5, 0},
      {0.75, true, false, 10, 5}, {-3, false, false, 0, 0},  {25, false, false, 10, 10},
      {25, false, true, 10, 15},  {-3, false, true, -3, 0},
  };
  for (const Case& c : cases) {
    Vertex v = PointAlong(g, c.at, c.ratio, c.extend);
    EXPECT_DOUBLE_EQ(v.x, c.x) << c.at;
    EXPECT_DOUBLE_EQ(v.y, c.y) << c.at;
  }
  EXPECT_DOUBLE_EQ(PointAlong(g, 15, false).m, 15);
  EXPECT_THROW(PointAlong(Geometry(Kind::Polyline), 1, false), GeometryError);
  EXPECT_THROW(PointAlong(Geometry::MakePoint(0, 0), 1, false), GeometryError);
}

TEST(Transforms, MoveRotateScale) {
  Geometry g = Line({{{1, 0}, {2, 0}}});
  Move(g, 1, 2);
  EXPECT_EQ(g.vertices()[0].x, 2);
  EXPECT_EQ(g.vertices()[0].y, 2);
  Rotate(g, 2, 2, M_PI / 2);
  EXPECT_NEAR(g.vertices()[1].x, 2, 1e-12);
  EXPECT_NEAR(g.vertices()[1].y, 3, 1e-12);
  Scale(g, 2, 2, 3, 3);
  EXPECT_NEAR(g.vertices()[1].y, 5, 1e-12);

  Geometry env = Geometry::MakeEnvelope(0, 0, 2, 1);
  Rotate(env, 0, 0, M_PI / 2);
  EXPECT_NEAR(env.envelopeBox().xmin, -1, 1e-12);
  EXPECT_NEAR(env.envelopeBox().ymax, 2, 1e-12);
  Move(env, 1, 0);
  EXPECT_NEAR(env.envelopeBox().xmax, 1, 1e-12);
}

TEST(Transforms, DensifyAndGeneralize) {
  Geometry g = Line({{{0, 0}, {10, 0}}});
  g.setZAware(true);
  g.vertices()[0].z = 0;
  g.vertices()[1].z = 10;
  Densify(g, 3);
  ASSERT_EQ(g.pointCount(), 5);  // four pieces of 2.5
  EXPECT_DOUBLE_EQ(g.vertices()[1].x, 2.5);
  EXPECT_DOUBLE_EQ(g.vertices()[1].z, 2.5);
  EXPECT_DOUBLE_EQ(Length(g), 10);
  EXPECT_THROW(Densify(g, 0), GeometryError);

  Generalize(g, 0.1);
  EXPECT_EQ(g.pointCount(), 2);

  Geometry wiggle = Line({{{0, 0}, {1, 0.05}, {2, 0}, {3, 5}, {4, 0}}});
  Generalize(wiggle, 0.1);
  EXPECT_EQ(wiggle.pointCount(), 4);  // the small bump goes, the peak stays

  Geometry square = Poly({{{0, 0}, {0, 1}, {0, 2}, {2, 2}, {2, 0}, {0, 0}}});
  Generalize(square, 0.1);
  EXPECT_EQ(square.pointCount(), 5);
  EXPECT_DOUBLE_EQ(Area(square), 4);
}

TEST(Transforms, SplitAtPoint) {
  Geometry g = Line({{{0, 0}, {10, 0}}, {{20, 0}, {30, 0}, {30, 10}}});
  SplitResult r = SplitAtPoint(g, 25, 0.5, 1);
  EXPECT_TRUE(r.split);
  EXPECT_EQ(r.newPart, 2);
  ASSERT_EQ(g.partCount(), 3);
  EXPECT_EQ(g.part(1).back().x, 25);
  EXPECT_EQ(g.part(2).front().x, 25);
  EXPECT_EQ(g.part(2).front().y, 0);
  EXPECT_DOUBLE_EQ(Length(g), 30);

  // At an inner vertex: both pieces share it.
  Geometry v = Line({{{0, 0}, {5, 0}, {5, 5}}});
  EXPECT_TRUE(SplitAtPoint(v, 5, 0, 0).split);
  EXPECT_EQ(v.part(0).size(), 2u);
  EXPECT_EQ(v.part(1).size(), 2u);

  struct NoSplit {
    const char* name;
    double x, y;
  };
  for (NoSplit c :
       {NoSplit{"at the start", 0, 0}, NoSplit{"at the end", 5, 5}, NoSplit{"too far", 2, 3}}) {
    Geometry h = Line({{{0, 0}, {5, 0}, {5, 5}}});
    EXPECT_FALSE(SplitAtPoint(h, c.x, c.y, 1).split) << c.name;
    EXPECT_EQ(h.partCount(), 1) << c.name;
  }
  Geometry poly = Poly({{{0, 0}, {0, 1}, {1, 1}, {0, 0}}});
  EXPECT_THROW(SplitAtPoint(poly, 0, 0, 1), GeometryError);
}

TEST(Storage, PartsAndIdentity) {
  Geometry g(Kind::Polyline);
  EXPECT_TRUE(g.isEmpty());
  g.addVertex({1, 1});
  g.addVertex({2, 2});
  EXPECT_EQ(g.partCount(), 1);
  EXPECT_THROW(g.part(1), GeometryError);
  EXPECT_THROW(g.setParts(Pts({{0, 0}}), {1}), GeometryError);
  EXPECT_THROW(Geometry::MakePoint(0, 0).addPart(Pts({{0, 0}})), GeometryError);
  Geometry copy = g;
  EXPECT_TRUE(copy.identical(g));
  copy.vertices()[1].m = 3;
  EXPECT_FALSE(copy.identical(g));
  g.setEmpty();
  EXPECT_TRUE(g.isEmpty());
  EXPECT_EQ(g.partCount(), 0);
}

}  // namespace
