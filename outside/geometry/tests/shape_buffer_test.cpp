#include <geometry/shape_buffer.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <geometry/byte_io.h>
#include "geometry_builders.h"

using namespace ovix::geometry;
using namespace ovix::geometry::testing;

namespace {

// Gives every vertex distinct z, m and coordinates so that a swapped field shows.
Geometry WithZM(Geometry g, bool z, bool m) {
  g.setZAware(z);
  g.setMAware(m);
  int i = 0;
  for (Vertex& v : g.vertices()) {
    v.z = z ? 100 + i : kNaN;
    v.m = m ? 200 + i : kNaN;
    ++i;
  }
  return g;
}

Geometry MakeOfKind(Kind kind) {
  switch (kind) {
    case Kind::Point: return Geometry::MakePoint(3.5, -7.25);
    case Kind::Multipoint: return Multi({{1, 2}, {3, 4}, {-5, 6}});
    case Kind::Polyline: return Line({{{0, 0}, {10, 0}, {10, 5}}, {{20, 20}, {30, 25}}});
    case Kind::Polygon:
      return Poly(
          {{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}, {{2, 2}, {4, 2}, {4, 4}, {2, 4}, {2, 2}}});
    default: {
      Geometry g(Kind::MultiPatch);
      g.addPart(Pts({{0, 0}, {1, 0}, {0, 1}, {1, 1}}), PatchKind::TriangleStrip);
      g.addPart(Pts({{5, 5}, {5, 6}, {6, 6}, {5, 5}}), PatchKind::OuterRing);
      return g;
    }
  }
}

TEST(ShapeBuffer, EveryTypeRoundTripsByteForByte) {
  struct Case {
    Kind kind;
    bool z;
    bool m;
    ShapeType type;
  };
  const Case cases[] = {
      {Kind::Point, false, false, ShapeType::Point},
      {Kind::Point, true, true, ShapeType::PointZ},
      {Kind::Point, false, true, ShapeType::PointM},
      {Kind::Multipoint, false, false, ShapeType::Multipoint},
      {Kind::Multipoint, true, false, ShapeType::MultipointZ},
      {Kind::Multipoint, true, true, ShapeType::MultipointZ},
      {Kind::Multipoint, false, true, ShapeType::MultipointM},
      {Kind::Polyline, false, false, ShapeType::Polyline},
      {Kind::Polyline, true, false, ShapeType::PolylineZ},
      {Kind::Polyline, true, true, ShapeType::PolylineZ},
      {Kind::Polyline, false, true, ShapeType::PolylineM},
      {Kind::Polygon, false, false, ShapeType::Polygon},
      {Kind::Polygon, true, false, ShapeType::PolygonZ},
      {Kind::Polygon, true, true, ShapeType::PolygonZ},
      {Kind::Polygon, false, true, ShapeType::PolygonM},
      {Kind::MultiPatch, true, false, ShapeType::MultiPatch},
      {Kind::MultiPatch, true, true, ShapeType::MultiPatch},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    Geometry g = WithZM(MakeOfKind(c.kind), c.z, c.m);
    ASSERT_EQ(ShapeTypeOf(g), c.type);
    std::vector<uint8_t> bytes = ExportShape(g);
    int32_t code;
    std::memcpy(&code, bytes.data(), 4);
    EXPECT_EQ(code, static_cast<int32_t>(c.type));
    Geometry back = ImportShape(bytes.data(), bytes.size());
    EXPECT_TRUE(back.identical(g));
    EXPECT_EQ(ExportShape(back), bytes);
  }
}

TEST(ShapeBuffer, BoxAndRangesAreWrittenFromTheVertices) {
  Geometry g = WithZM(Line({{{-1, 2}, {3, -4}}, {{5, 6}}}), true, true);
  std::vector<uint8_t> b = ExportShape(g);
  ByteReader r(b.data(), b.size());
  EXPECT_EQ(r.i32(), 13);
  EXPECT_EQ(r.f64(), -1);
  EXPECT_EQ(r.f64(), -4);
  EXPECT_EQ(r.f64(), 5);
  EXPECT_EQ(r.f64(), 6);
  EXPECT_EQ(r.i32(), 2);  // parts
  EXPECT_EQ(r.i32(), 3);  // points
  EXPECT_EQ(r.i32(), 0);
  EXPECT_EQ(r.i32(), 2);
  for (int i = 0; i < 6; ++i) r.f64();
  EXPECT_EQ(r.f64(), 100);  // z range
  EXPECT_EQ(r.f64(), 102);
  for (int i = 0; i < 3; ++i) r.f64();
  EXPECT_EQ(r.f64(), 200);  // m range
  EXPECT_EQ(r.f64(), 202);
}

TEST(ShapeBuffer, NullAndEmptyShapes) {
  for (Kind kind : {Kind::Point, Kind::Multipoint, Kind::Polyline, Kind::Polygon}) {
    std::vector<uint8_t> b = ExportShape(Geometry(kind));
    EXPECT_EQ(b, (std::vector<uint8_t>{0, 0, 0, 0}));
  }
  const uint8_t null[] = {0, 0, 0, 0};
  Geometry g = ImportShape(null, sizeof null);
  EXPECT_EQ(g.kind(), Kind::Null);
  EXPECT_TRUE(g.isEmpty());
  // A polyline with no parts is an empty polyline.
  ByteWriter w;
  w.i32(3);
  for (int i = 0; i < 4; ++i) w.f64(0);
  w.i32(0);
  w.i32(0);
  Geometry empty = ImportShape(w.bytes().data(), w.bytes().size());
  EXPECT_EQ(empty.kind(), Kind::Polyline);
  EXPECT_TRUE(empty.isEmpty());
}

TEST(ShapeBuffer, ZOnlyCodesReadAsZShapes) {
  struct Case {
    ShapeType zOnly;
    Kind kind;
  };
  for (Case c :
       {Case{ShapeType::PointZOnly, Kind::Point}, Case{ShapeType::PolylineZOnly, Kind::Polyline},
        Case{ShapeType::PolygonZOnly, Kind::Polygon},
        Case{ShapeType::MultipointZOnly, Kind::Multipoint},
        Case{ShapeType::MultiPatchZOnly, Kind::MultiPatch}}) {
    Geometry g = WithZM(MakeOfKind(c.kind), true, false);
    std::vector<uint8_t> b = ExportShape(g);
    int32_t code = static_cast<int32_t>(c.zOnly);
    std::memcpy(b.data(), &code, 4);
    Geometry back = ImportShape(b.data(), b.size());
    EXPECT_EQ(back.kind(), c.kind);
    EXPECT_TRUE(back.zAware());
    EXPECT_FALSE(back.mAware());
    EXPECT_EQ(back.vertices().back().z, g.vertices().back().z);
  }
}

TEST(ShapeBuffer, EnvelopeIsWrittenAsItsPolygon) {
  Geometry env = Geometry::MakeEnvelope(1, 2, 3, 4);
  std::vector<uint8_t> b = ExportShape(env);
  Geometry back = ImportShape(b.data(), b.size());
  ASSERT_EQ(back.kind(), Kind::Polygon);
  EXPECT_EQ(back.pointCount(), 5);
  EXPECT_EQ(back.box().xmin, 1);
  EXPECT_EQ(back.box().ymax, 4);
}

TEST(ShapeBuffer, EveryTruncationFailsCleanly) {
  for (Kind kind :
       {Kind::Point, Kind::Multipoint, Kind::Polyline, Kind::Polygon, Kind::MultiPatch}) {
    for (bool z : {false, true}) {
      Geometry g = WithZM(MakeOfKind(kind), z || kind == Kind::MultiPatch, true);
      std::vector<uint8_t> b = ExportShape(g);
      size_t withoutM =
          b.size() - (kind == Kind::Point ? 8 : 16 + 8 * static_cast<size_t>(g.pointCount()));
      for (size_t n = 0; n < b.size(); ++n) {
        // A z shape may stop where its optional m section would begin.
        if (g.zAware() && n == withoutM) {
          EXPECT_FALSE(ImportShape(b.data(), n).mAware());
          continue;
        }
        std::vector<uint8_t> copy(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_THROW(ImportShape(copy.data(), copy.size()), GeometryError) << "length " << n;
      }
    }
  }
  EXPECT_THROW(ImportShape(nullptr, 0), GeometryError);
}

// Builds a polyline buffer with the given header values and enough bytes for the points claimed
// only when fill says so.
std::vector<uint8_t> PolyBuffer(int32_t type, int32_t parts, int32_t points,
                                std::vector<int32_t> starts, int32_t pointsWritten) {
  ByteWriter w;
  w.i32(type);
  for (int i = 0; i < 4; ++i) w.f64(0);
  w.i32(parts);
  w.i32(points);
  for (int32_t s : starts) w.i32(s);
  for (int32_t i = 0; i < pointsWritten * 2; ++i) w.f64(i);
  return std::move(w.bytes());
}

TEST(ShapeBuffer, LyingCountsAndOffsetsAreRefused) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases = {
      {"unknown type", PolyBuffer(7, 1, 2, {0}, 2)},
      {"negative parts", PolyBuffer(3, -1, 2, {0}, 2)},
      {"negative points", PolyBuffer(3, 1, -2, {0}, 2)},
      {"more points than bytes", PolyBuffer(3, 1, 1000000, {0}, 2)},
      {"huge point count", PolyBuffer(3, 1, 0x7FFFFFFF, {0}, 2)},
      {"huge part count", PolyBuffer(3, 0x7FFFFFFF, 2, {0}, 2)},
      {"first part not at zero", PolyBuffer(3, 1, 2, {1}, 2)},
      {"parts out of order", PolyBuffer(3, 2, 4, {0, 5}, 4)},
      {"parts decreasing", PolyBuffer(5, 3, 4, {0, 3, 2}, 4)},
      {"parts without points", PolyBuffer(3, 1, 0, {0}, 0)},
      {"points without parts", PolyBuffer(3, 0, 2, {}, 2)},
      {"z section missing", PolyBuffer(13, 1, 2, {0}, 2)},
      {"m section missing", PolyBuffer(23, 1, 2, {0}, 2)},
  };
  for (const Case& c : cases)
    EXPECT_THROW(ImportShape(c.bytes.data(), c.bytes.size()), GeometryError) << c.name;

  ByteWriter patch;
  patch.i32(31);
  for (int i = 0; i < 4; ++i) patch.f64(0);
  patch.i32(1);
  patch.i32(1);
  patch.i32(0);
  patch.i32(99);  // no such patch kind
  for (int i = 0; i < 2 + 2 + 1; ++i) patch.f64(0);
  EXPECT_THROW(ImportShape(patch.bytes().data(), patch.bytes().size()), GeometryError);
}

// Shapefiles written by shapelib's tools read back to the same coordinates and write back to
// the same bytes.
class ShapelibFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v shpcreate >/dev/null 2>&1 && command -v shpadd >/dev/null 2>&1") !=
        0)
      GTEST_SKIP() << "shapelib's tools are not installed";
    dir_ = std::filesystem::temp_directory_path() /
           ("ovix_shp_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  void Run(const std::string& args) {
    std::string cmd = "cd '" + dir_.string() + "' && " + args + " >/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }
  // The content of each record of t.shp.
  std::vector<std::vector<uint8_t>> Records() {
    std::ifstream in(dir_ / "t.shp", std::ios::binary);
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    std::vector<std::vector<uint8_t>> out;
    size_t pos = 100;
    while (pos + 8 <= file.size()) {
      size_t words = (size_t{file[pos + 4]} << 24) | (size_t{file[pos + 5]} << 16) |
                     (size_t{file[pos + 6]} << 8) | file[pos + 7];
      pos += 8;
      if (pos + words * 2 > file.size()) break;
      out.emplace_back(file.begin() + static_cast<std::ptrdiff_t>(pos),
                       file.begin() + static_cast<std::ptrdiff_t>(pos + words * 2));
      pos += words * 2;
    }
    return out;
  }
  std::filesystem::path dir_;
};

TEST_F(ShapelibFiles, ToolWrittenShapesReadBack) {
  struct Case {
    const char* type;
    const char* flag;
    const char* coords;
    Kind kind;
    bool z;
    bool m;
    std::vector<std::vector<double>> parts;  // x, y, z, m per vertex, flattened per part
  };
  const Case cases[] = {
      {"point", "", "1.5 -2.5", Kind::Point, false, false, {{1.5, -2.5, 0, 0}}},
      {"pointz", "-zm", "1 2 3 4", Kind::Point, true, true, {{1, 2, 3, 4}}},
      {"pointm", "-m", "1 2 7", Kind::Point, false, true, {{1, 2, 0, 7}}},
      {"multipoint",
       "",
       "0 0 5 5 -3 4",
       Kind::Multipoint,
       false,
       false,
       {{0, 0, 0, 0, 5, 5, 0, 0, -3, 4, 0, 0}}},
      {"multipointz",
       "-zm",
       "0 0 1 2 5 5 3 4",
       Kind::Multipoint,
       true,
       true,
       {{0, 0, 1, 2, 5, 5, 3, 4}}},
      {"arc",
       "",
       "0 0 10 0 + 20 20 30 30 40 20",
       Kind::Polyline,
       false,
       false,
       {{0, 0, 0, 0, 10, 0, 0, 0}, {20, 20, 0, 0, 30, 30, 0, 0, 40, 20, 0, 0}}},
      {"arcz",
       "-zm",
       "0 0 1 10 10 0 2 20",
       Kind::Polyline,
       true,
       true,
       {{0, 0, 1, 10, 10, 0, 2, 20}}},
      {"arcm", "-m", "0 0 5 10 0 6", Kind::Polyline, false, true, {{0, 0, 0, 5, 10, 0, 0, 6}}},
      {"polygon",
       "",
       "0 0 0 10 10 10 10 0 0 0 + 2 2 4 2 4 4 2 4 2 2",
       Kind::Polygon,
       false,
       false,
       {{0, 0, 0, 0, 0, 10, 0, 0, 10, 10, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0},
        {2, 2, 0, 0, 4, 2, 0, 0, 4, 4, 0, 0, 2, 4, 0, 0, 2, 2, 0, 0}}},
      {"polygonz",
       "-z",
       "0 0 1 0 10 2 10 10 3 0 0 1",
       Kind::Polygon,
       true,
       false,
       {{0, 0, 1, 0, 0, 10, 2, 0, 10, 10, 3, 0, 0, 0, 1, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    std::filesystem::remove(dir_ / "t.shp");
    std::filesystem::remove(dir_ / "t.shx");
    Run(std::string("shpcreate t ") + c.type);
    Run(std::string("shpadd t ") + c.flag + " " + c.coords);
    std::vector<std::vector<uint8_t>> records = Records();
    ASSERT_EQ(records.size(), 1u);
    Geometry g = ImportShape(records[0].data(), records[0].size());
    EXPECT_EQ(g.kind(), c.kind);
    EXPECT_EQ(g.zAware(), c.z);
    EXPECT_EQ(g.mAware(), c.m);
    std::vector<Vertex> expected;
    for (const auto& part : c.parts)
      for (size_t i = 0; i + 3 < part.size(); i += 4)
        expected.push_back(Vertex{part[i], part[i + 1], part[i + 2], part[i + 3]});
    ASSERT_EQ(g.vertices().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(g.vertices()[i].x, expected[i].x);
      EXPECT_EQ(g.vertices()[i].y, expected[i].y);
      if (c.z) {
        EXPECT_EQ(g.vertices()[i].z, expected[i].z);
      }
      if (c.m) {
        EXPECT_EQ(g.vertices()[i].m, expected[i].m);
      }
    }
    if (c.kind != Kind::Point && c.kind != Kind::Multipoint) {
      EXPECT_EQ(g.partCount(), static_cast<int32_t>(c.parts.size()));
    }
    EXPECT_EQ(ExportShape(g), records[0]);
  }
}

}  // namespace
