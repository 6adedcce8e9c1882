#include <pagestore/shape_compressor.h>

#include <gtest/gtest.h>

#include <bit>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace pagestore {

namespace {

// The NaN that expansion writes for missing values; shapes here use it so that round trips compare
// byte for byte.
const double kNaN = std::bit_cast<double>(uint64_t{0x7FF8000000000001});
constexpr uint32_t kZ = 0x80000000u, kM = 0x40000000u, kCurves = 0x20000000u, kIds = 0x10000000u;
constexpr uint32_t kNormals = 0x08000000u, kTextures = 0x04000000u, kMaterials = 0x01000000u;

// Scales that are powers of two keep every grid coordinate exact, so that expansion gives back the
// very bytes that were compressed.
const CoordRef kGrid{-512.0, -256.0, 1024.0, -100.0, 256.0, -10.0, 64.0};
const CoordRef kUnit{0.0, 0.0, 1.0, 0.0, 1.0, 0.0, 1.0};

struct Segment {
  int32_t start, type;
  std::vector<uint8_t> data;
};

// A shape of the expanded form, written out by Bytes() for a geometry type.
struct Shape {
  uint32_t word = 0;
  std::vector<int32_t> parts;
  std::vector<double> xy;  // x, y pairs
  std::vector<double> z, m;
  std::vector<int32_t> ids;
  std::vector<Segment> segments;
  bool nanZRange = false;  // store NaN as zmin (all z values missing)
  bool nanMRange = false;
  // Multipatch sections.
  std::vector<int32_t> partTypes;
  std::vector<float> normals;  // x, y, z per point
  int32_t textureCount1 = 0, textureCount2 = 0;
  std::vector<int32_t> textureStarts;
  std::vector<float> textures;
  int32_t carried = 0;
  std::vector<int32_t> materialOffsets;  // materials + 1 offsets
  std::vector<uint8_t> materialData;
};

struct Writer {
  std::vector<uint8_t> b;
  void F32(float v) {
    uint8_t x[4];
    std::memcpy(x, &v, 4);
    b.insert(b.end(), x, x + 4);
  }
  void I32(int32_t v) {
    uint8_t x[4];
    std::memcpy(x, &v, 4);
    b.insert(b.end(), x, x + 4);
  }
  void F64(double v) {
    uint8_t x[8];
    std::memcpy(x, &v, 8);
    b.insert(b.end(), x, x + 8);
  }
};

void Range(Writer& w, const std::vector<double>& v, bool nan) {
  double lo = kNaN, hi = kNaN;
  for (double d : v) {
    if (std::isnan(d)) continue;
    if (std::isnan(lo) || d < lo) lo = d;
    if (std::isnan(hi) || d > hi) hi = d;
  }
  w.F64(nan ? kNaN : lo);
  w.F64(nan ? kNaN : hi);
  for (double d : v) w.F64(d);
}

// The multipatch sections after the extent: z always, then counted m, IDs, normals, textures and
// materials.
std::vector<uint8_t> MultipatchBytes(Writer& w, const Shape& s) {
  const int32_t n = static_cast<int32_t>(s.xy.size() / 2);
  w.I32(static_cast<int32_t>(s.parts.size()));
  w.I32(n);
  for (int32_t p : s.parts) w.I32(p);
  for (int32_t t : s.partTypes) w.I32(t);
  for (double v : s.xy) w.F64(v);
  Range(w, s.z, false);
  w.I32((s.word & kM) ? n : 0);
  if (s.word & kM) Range(w, s.m, s.nanMRange);
  w.I32((s.word & kIds) ? n : 0);
  for (int32_t id : s.ids) w.I32(id);
  w.I32((s.word & kNormals) ? n : 0);
  for (float v : s.normals) w.F32(v);
  w.I32(s.textureCount1);
  if (s.word & kTextures) {
    w.I32(s.textureCount2);
    for (int32_t t : s.textureStarts) w.I32(t);
    for (float v : s.textures) w.F32(v);
  }
  w.I32(static_cast<int32_t>(s.materialOffsets.empty() ? 0 : s.materialOffsets.size() - 1));
  if ((s.word & kMaterials) && !s.materialOffsets.empty()) {
    w.I32(s.carried);
    for (int32_t o : s.materialOffsets) w.I32(o);
    w.b.insert(w.b.end(), s.materialData.begin(), s.materialData.end());
  }
  return w.b;
}

std::vector<uint8_t> Bytes(ovixGeometryType type, const Shape& s) {
  Writer w;
  w.I32(static_cast<int32_t>(s.word));
  const int n = static_cast<int>(s.xy.size() / 2);
  if (type == ovixGeometryPoint) {
    w.F64(s.xy[0]);
    w.F64(s.xy[1]);
    if (!s.z.empty()) w.F64(s.z[0]);
    if (!s.m.empty()) w.F64(s.m[0]);
    if (!s.ids.empty()) w.I32(s.ids[0]);
    return w.b;
  }
  double box[4] = {kNaN, kNaN, kNaN, kNaN};
  for (int i = 0; i < n; ++i) {
    const double x = s.xy[2 * i], y = s.xy[2 * i + 1];
    if (std::isnan(x)) continue;
    if (std::isnan(box[0]) || x < box[0]) box[0] = x;
    if (std::isnan(box[1]) || y < box[1]) box[1] = y;
    if (std::isnan(box[2]) || x > box[2]) box[2] = x;
    if (std::isnan(box[3]) || y > box[3]) box[3] = y;
  }
  for (double v : box) w.F64(v);
  if (type == ovixGeometryMultiPatch) return MultipatchBytes(w, s);
  if (type != ovixGeometryMultipoint) w.I32(static_cast<int32_t>(s.parts.size()));
  w.I32(n);
  for (int32_t p : s.parts) w.I32(p);
  for (double v : s.xy) w.F64(v);
  if (s.word & kZ) Range(w, s.z, s.nanZRange);
  if (s.word & kM) Range(w, s.m, s.nanMRange);
  if (s.word & kCurves) {
    w.I32(static_cast<int32_t>(s.segments.size()));
    for (const Segment& g : s.segments) {
      w.I32(g.start);
      w.I32(g.type);
      w.b.insert(w.b.end(), g.data.begin(), g.data.end());
    }
  }
  for (int32_t id : s.ids) w.I32(id);
  return w.b;
}

// Grid coordinates: the value of grid step g on an axis, exact for the scales of kGrid.
double X(int64_t g) { return static_cast<double>(g) / 1024.0 - 512.0; }
double Y(int64_t g) { return static_cast<double>(g) / 1024.0 - 256.0; }
double Zv(int64_t g) { return static_cast<double>(g) / 256.0 - 100.0; }
double Mv(int64_t g) { return static_cast<double>(g) / 64.0 - 10.0; }

std::vector<uint8_t> Data(int size, uint8_t seed) {
  std::vector<uint8_t> d(size);
  for (int i = 0; i < size; ++i) d[i] = static_cast<uint8_t>(seed + 7 * i);
  return d;
}

struct Case {
  std::string name;
  ovixGeometryType type;
  Shape shape;
};

std::vector<Case> RoundTripCases() {
  std::vector<Case> cases;
  const uint32_t flagSets[] = {0, kZ, kM, kZ | kM, kIds, kZ | kM | kIds};
  for (uint32_t flags : flagSets) {
    const std::string f = std::to_string(flags >> 28);
    Shape p;
    p.word = flags | 1;
    p.xy = {X(1000), Y(70000)};
    if (flags & kZ) p.z = {Zv(3)};
    if (flags & kM) p.m = {Mv(123456789)};
    if (flags & kIds) p.ids = {-42};
    cases.push_back({"point" + f, ovixGeometryPoint, p});

    Shape mp;
    mp.word = flags | 8;
    mp.xy = {X(5), Y(9), X(4000000), Y(1), X(0), Y(0), X(77), Y(123456)};
    if (flags & kZ) mp.z = {Zv(0), Zv(9999), kNaN, Zv(5)};
    if (flags & kM) mp.m = {kNaN, Mv(1), Mv(2), Mv(1)};
    if (flags & kIds) mp.ids = {1, -1, 2147483647, -2147483647 - 1};
    cases.push_back({"multipoint" + f, ovixGeometryMultipoint, mp});

    for (ovixGeometryType t : {ovixGeometryPolyline, ovixGeometryPolygon}) {
      for (bool curves : {false, true}) {
        Shape pl;
        pl.word = flags | (curves ? kCurves : 0) | (t == ovixGeometryPolyline ? 3 : 5);
        pl.parts = {0, 2, 3};
        pl.xy = {X(10), Y(10), X(20), Y(5), X(1 << 30), Y(1 << 20), X(30), Y(40), X(31), Y(41)};
        if (flags & kZ) pl.z = {Zv(1), Zv(2), Zv(3), Zv(2), Zv(1)};
        if (flags & kM) pl.m = {Mv(0), kNaN, Mv(7), Mv(7), Mv(8)};
        if (flags & kIds) pl.ids = {5, 4, 3, 2, 1};
        if (curves) {
          pl.segments = {{0, 1, Data(20, 1)}, {1, 4, Data(32, 2)}, {2, 5, Data(44, 3)}, {3, 9, {}}};
        }
        cases.push_back({std::string(t == ovixGeometryPolyline ? "polyline" : "polygon") +
                             (curves ? "curves" : "") + f,
                         t, pl});
      }
    }
  }
  // Multipatches: z always; m (partly missing), IDs, normals, textures and materials one by one
  // and all together.
  const uint32_t patchFlags[] = {
      0, kM, kIds, kNormals, kTextures, kMaterials, kM | kIds | kNormals | kTextures | kMaterials};
  for (uint32_t flags : patchFlags) {
    Shape mp;
    mp.word = flags | 54;
    mp.parts = {0, 3};
    mp.partTypes = {0, 5};
    mp.xy = {X(0), Y(0), X(8), Y(0), X(8), Y(8), X(3), Y(2), X(2), Y(3)};
    mp.z = {Zv(0), Zv(10), Zv(10), Zv(4), Zv(900)};
    if (flags & kM) mp.m = {Mv(1), kNaN, Mv(3), Mv(2), Mv(9)};
    if (flags & kIds) mp.ids = {1, 2, 3, -4, 5};
    if (flags & kNormals) {
      mp.normals = {0, 0, 1, 0.5f, 0.75f, 0.25f, 1, 0, 0, 0.0078125f, 1, 0.125f, 0, 1, 0};
    }
    if (flags & kTextures) {
      mp.textureCount1 = 2;
      mp.textureCount2 = 5;
      mp.textureStarts = {0, 3};
      for (int i = 0; i < 10; ++i) mp.textures.push_back(0.1f * static_cast<float>(i));
    }
    if (flags & kMaterials) {
      mp.carried = 77;
      mp.materialOffsets = {0, 3, 7};
      mp.materialData = Data(7, 9);
    }
    cases.push_back({"multipatch" + std::to_string(flags >> 24), ovixGeometryMultiPatch, mp});
  }
  // Missing values: a whole z array missing (one marker), m partly missing, a NaN multipoint point.
  Shape allNaN;
  allNaN.word = kZ | kM | 8;
  allNaN.xy = {X(1), Y(2), kNaN, kNaN, X(3), Y(4)};
  allNaN.z = {kNaN, kNaN, kNaN};
  allNaN.nanZRange = true;
  allNaN.m = {kNaN, Mv(4), kNaN};
  cases.push_back({"multipointMissing", ovixGeometryMultipoint, allNaN});
  Shape nanPoint;
  nanPoint.word = kZ | kM | 1;
  nanPoint.xy = {kNaN, Y(5)};
  nanPoint.z = {kNaN};
  nanPoint.m = {Mv(0)};
  cases.push_back({"pointNaNx", ovixGeometryPoint, nanPoint});
  return cases;
}

// Expands `compressed` into a buffer of exactly `capacity` bytes (so that the sanitizer sees any
// write beyond it).
HRESULT ExpandInto(const ShapeCompressor& c, const std::vector<uint8_t>& compressed, size_t size,
                   LONG capacity, std::vector<uint8_t>& out, LONG& length) {
  out.assign(static_cast<size_t>(capacity), 0xCD);
  return c.Expand(compressed.data(), static_cast<LONG>(size), out.data(), capacity, length);
}

std::vector<uint8_t> CompressShape(const ShapeCompressor& c, const std::vector<uint8_t>& shape) {
  const LONG size = static_cast<LONG>(shape.size());
  std::vector<uint8_t> out(static_cast<size_t>(c.MaxCompressedSize(shape.data(), size)));
  // A multipatch compressor reads the shape buffer's size from `length`; the others ignore it.
  LONG length = size;
  EXPECT_EQ(c.Compress(shape.data(), out.data(), length), S_OK);
  EXPECT_GT(length, 0);
  out.resize(static_cast<size_t>(length));
  return out;
}

// A case's shape buffer and its compressed form.
std::pair<std::vector<uint8_t>, std::vector<uint8_t>> Encode(const ShapeCompressor& c,
                                                             const Case& k) {
  std::vector<uint8_t> shape = Bytes(k.type, k.shape);
  std::vector<uint8_t> compressed = CompressShape(c, shape);
  return {std::move(shape), std::move(compressed)};
}

TEST(ShapeCompressorTest, RoundTripsEveryKind) {
  for (const Case& k : RoundTripCases()) {
    SCOPED_TRACE(k.name);
    const ShapeCompressor c(k.type, kGrid);
    const auto [shape, compressed] = Encode(c, k);
    if (k.type != ovixGeometryPoint) {
      EXPECT_LT(compressed.size(), shape.size());
    }

    // Too small a buffer: the size needed comes back and nothing is written. Polylines with
    // curves ask room for their largest segments.
    std::vector<uint8_t> out;
    LONG length = 0;
    const LONG size = static_cast<LONG>(shape.size());
    EXPECT_EQ(ExpandInto(c, compressed, compressed.size(), 8, out, length), E_FAIL);
    EXPECT_EQ(out, std::vector<uint8_t>(8, 0xCD));
    const LONG needed = length;
    if ((k.shape.word & kCurves) != 0) {
      EXPECT_GE(needed, size);
    } else {
      EXPECT_EQ(needed, size);
    }
    EXPECT_EQ(
        c.Expand(compressed.data(), static_cast<LONG>(compressed.size()), nullptr, needed, length),
        E_POINTER);

    ASSERT_EQ(ExpandInto(c, compressed, compressed.size(), needed, out, length), S_OK);
    EXPECT_EQ(length, size);
    out.resize(static_cast<size_t>(length));
    EXPECT_EQ(out, shape);

    WKSEnvelope e{};
    EXPECT_EQ(c.GetFeatureExtent(compressed.data(), static_cast<LONG>(compressed.size()), e), S_OK);
    // A point's extent is the point; the others' is the box stored in the shape buffer.
    double want[4];
    if (k.type == ovixGeometryPoint) {
      const double x = k.shape.xy[0], y = k.shape.xy[1];
      want[0] = want[2] = x;
      want[1] = want[3] = y;
    } else {
      std::memcpy(want, shape.data() + 4, 32);
    }
    EXPECT_EQ(std::memcmp(&e, want, 32), 0);
  }
}

// Every prefix of a compressed shape, and every single damaged byte, answers an error or a
// decoding within the buffer; a prefix never decodes to something else than the whole.
TEST(ShapeCompressorTest, TruncatedAndDamagedInputFailsCleanly) {
  for (const Case& k : RoundTripCases()) {
    SCOPED_TRACE(k.name);
    const ShapeCompressor c(k.type, kGrid);
    const auto [shape, compressed] = Encode(c, k);
    const LONG capacity = static_cast<LONG>(shape.size()) + 256;
    std::vector<uint8_t> out;
    for (size_t cut = 0; cut < compressed.size(); ++cut) {
      LONG length = 99;
      const HRESULT hr = ExpandInto(c, compressed, cut, capacity, out, length);
      if (hr == S_OK) {
        EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + length), shape) << cut;
      } else {
        EXPECT_EQ(hr, E_UNEXPECTED) << cut;
        EXPECT_EQ(length, 0) << cut;
      }
      WKSEnvelope e;
      const HRESULT extent = c.GetFeatureExtent(compressed.data(), static_cast<LONG>(cut), e);
      EXPECT_TRUE(extent == S_OK || extent == E_UNEXPECTED) << cut;
    }
    for (size_t at = 0; at < compressed.size(); ++at) {
      for (uint8_t mask : {0x01, 0x80, 0xFF}) {
        std::vector<uint8_t> damaged = compressed;
        damaged[at] ^= mask;
        LONG length = 0;
        const HRESULT hr = ExpandInto(c, damaged, damaged.size(), capacity, out, length);
        EXPECT_TRUE(hr == S_OK || hr == E_UNEXPECTED || (hr == E_FAIL && length > capacity))
            << at << " " << hr;
        if (hr == S_OK) {
          EXPECT_LE(length, capacity);
        }
        if (hr == E_FAIL) {
          // The size asked for is honoured: a buffer of that size decodes or reports damage.
          const LONG needed = length;
          const HRESULT again = ExpandInto(c, damaged, damaged.size(), needed, out, length);
          EXPECT_TRUE(again == S_OK || again == E_UNEXPECTED) << at;
        }
      }
    }
  }
}

// Compressed forms computed by hand from the layout, on a unit grid.
TEST(ShapeCompressorTest, ByteForms) {
  struct Fixture {
    std::string name;
    ovixGeometryType type;
    Shape shape;
    std::vector<uint8_t> bytes;
  };
  Shape point;  // z, m, IDs; m missing
  point.word = kZ | kM | kIds | 1;
  point.xy = {3, 5};
  point.z = {2};
  point.m = {kNaN};
  point.ids = {-3};
  Shape multipoint;  // z; the second point missing
  multipoint.word = kZ | 8;
  multipoint.xy = {1, 2, kNaN, kNaN, 4, 0};
  multipoint.z = {1, kNaN, 3};
  Shape polyline;  // m all missing, a circular arc, IDs
  polyline.word = kM | kCurves | kIds | 3;
  polyline.parts = {0, 2};
  polyline.xy = {0, 0, 2, 0, 2, 3};
  polyline.m = {kNaN, kNaN, kNaN};
  polyline.nanMRange = true;
  polyline.segments = {{0, 1, Data(20, 0)}};
  polyline.ids = {7, 8, 9};
  Shape polygon;  // no points
  polygon.word = 5;
  Shape patch;  // one part of three points
  patch.word = 54;
  patch.parts = {0};
  patch.partTypes = {5};
  patch.xy = {0, 0, 2, 0, 2, 3};
  patch.z = {1, 1, 4};
  Shape normals;  // one point with a normal
  normals.word = kNormals | 54;
  normals.parts = {0};
  normals.partTypes = {0};
  normals.xy = {1, 1};
  normals.z = {0};
  normals.normals = {0, 0, 1};
  std::vector<uint8_t> polylineBytes = {0x83, 0x80, 0x80, 0x80, 0x07,        // type word
                                        0x03, 0x02, 0x01,                    // n, P, C
                                        0x00, 0x00, 0x02, 0x03,              // extent
                                        0x02,                                // size of part 0
                                        0x00, 0x00, 0x02, 0x00, 0x00, 0x03,  // x, y deltas
                                        0x42,                                // m: all missing
                                        0x00, 0x01};                         // segment 0, arc
  const std::vector<uint8_t> arc = Data(20, 0);
  polylineBytes.insert(polylineBytes.end(), arc.begin(), arc.end());
  polylineBytes.insert(polylineBytes.end(), {0x07, 0x08, 0x09});  // IDs
  const Fixture fixtures[] = {
      {"point",
       ovixGeometryPoint,
       point,
       {0x81, 0x80, 0x80, 0x80, 0x0D, 0x04, 0x06, 0x03, 0x00, 0x43}},
      {"multipoint",
       ovixGeometryMultipoint,
       multipoint,
       {0x88, 0x80, 0x80, 0x80, 0x08, 0x03,  // type word, n
        0x01, 0x00, 0x03, 0x02,              // xmin, ymin, width, height
        0x01, 0x02, 0x42, 0x43, 0x05, 0x01,  // (1, 2), (-1, -1), (4, 0) as deltas
        0x01, 0x42, 0x04}},                  // z 1, -1, 3 as deltas
      {"polyline", ovixGeometryPolyline, polyline, polylineBytes},
      {"polygon", ovixGeometryPolygon, polygon, {0x05, 0x00}},
      {"multipatch",
       ovixGeometryMultiPatch,
       patch,
       {0x36, 0x03, 0xA0, 0x01, 0x01,        // type word, n, byte size 160, P
        0x00, 0x00, 0x02, 0x03,              // extent
        0x05,                                // part type
        0x00, 0x00, 0x02, 0x00, 0x00, 0x03,  // x, y deltas
        0x01, 0x00, 0x03}},                  // z 1, 1, 4 as deltas
      {"multipatchNormals",
       ovixGeometryMultiPatch,
       normals,
       {0xB6, 0x80, 0x80, 0x40, 0x01, 0x7C, 0x01,  // type word, n, byte size 124, P
        0x01, 0x01, 0x00, 0x00, 0x00,              // extent, part type
        0x01, 0x01, 0x00,                          // x, y, z
        0x80, 0x02, 0x80, 0x02, 0x80, 0x04}},      // normal codes 128, 128, 256
  };
  for (const Fixture& f : fixtures) {
    SCOPED_TRACE(f.name);
    const ShapeCompressor c(f.type, kUnit);
    const std::vector<uint8_t> shape = Bytes(f.type, f.shape);
    EXPECT_EQ(CompressShape(c, shape), f.bytes);
    std::vector<uint8_t> out;
    LONG length = 0;
    EXPECT_EQ(ExpandInto(c, f.bytes, f.bytes.size(), 1024, out, length), S_OK);
    out.resize(static_cast<size_t>(length));
    if (f.shape.xy.empty()) {
      // Without points only xmin of the extent is written (NaN).
      EXPECT_EQ(std::vector<uint8_t>(out.begin() + 12, out.begin() + 36),
                std::vector<uint8_t>(24, 0xCD));
      std::copy(shape.begin() + 12, shape.begin() + 36, out.begin() + 12);
    }
    EXPECT_EQ(out, shape);
  }
}

TEST(ShapeCompressorTest, MissingValuesAndRanges) {
  const ShapeCompressor point(ovixGeometryPoint, kUnit);
  {
    // A point's missing x leaves its y.
    Shape s;
    s.word = 1;
    s.xy = {kNaN, 5};
    const std::vector<uint8_t> compressed = CompressShape(point, Bytes(ovixGeometryPoint, s));
    EXPECT_EQ(compressed, (std::vector<uint8_t>{0x01, 0x00, 0x06}));
    WKSEnvelope e;
    EXPECT_EQ(point.GetFeatureExtent(compressed.data(), 3, e), S_OK);
    EXPECT_TRUE(std::isnan(e.XMin) && std::isnan(e.XMax));
    EXPECT_EQ(e.YMin, 5);
    EXPECT_EQ(e.YMax, 5);
  }
  const ShapeCompressor multipoint(ovixGeometryMultipoint, kUnit);
  {
    // A multipoint point with a missing x loses its y; the z range comes from the values, not
    // from the range that was given.
    Shape s;
    s.word = kZ | 8;
    s.xy = {1, 1, kNaN, 7, 2, 2};
    s.z = {4, kNaN, 6};
    std::vector<uint8_t> shape = Bytes(ovixGeometryMultipoint, s);
    const double given[2] = {0, 100};
    std::memcpy(shape.data() + 40 + 48, given, 16);
    const std::vector<uint8_t> compressed = CompressShape(multipoint, shape);
    std::vector<uint8_t> out;
    LONG length = 0;
    ASSERT_EQ(ExpandInto(multipoint, compressed, compressed.size(), 200, out, length), S_OK);
    double v[16];
    std::memcpy(v, out.data() + 40, sizeof(v) - 8);
    EXPECT_TRUE(std::isnan(v[2]) && std::isnan(v[3]));  // second point
    EXPECT_EQ(v[6], 4);                                 // zmin
    EXPECT_EQ(v[7], 6);                                 // zmax
    EXPECT_TRUE(std::isnan(v[9]));                      // second z
  }
  {
    // Shapes without points expand to the minimal layout, and have an empty extent.
    struct Empty {
      ovixGeometryType type;
      uint32_t word;
      LONG size;
    };
    const Empty empties[] = {
        {ovixGeometryMultipoint, 8, 40},      {ovixGeometryMultipoint, kZ | kM | 8, 72},
        {ovixGeometryPolyline, 3, 44},        {ovixGeometryPolyline, kM | kCurves | 3, 64},
        {ovixGeometryPolygon, kZ | 5, 60},    {ovixGeometryMultiPatch, 54, 80},
        {ovixGeometryMultiPatch, kM | 54, 96}};
    for (const Empty& k : empties) {
      const ShapeCompressor c(k.type, kUnit);
      Shape s;
      s.word = k.word;
      const std::vector<uint8_t> compressed = CompressShape(c, Bytes(k.type, s));
      EXPECT_EQ(compressed.size(), (k.word > 0xFF ? 5u : 1u) + 1);
      std::vector<uint8_t> out;
      LONG length = 0;
      EXPECT_EQ(ExpandInto(c, compressed, compressed.size(), k.size - 1, out, length), E_FAIL);
      EXPECT_EQ(length, k.size);
      ASSERT_EQ(ExpandInto(c, compressed, compressed.size(), k.size, out, length), S_OK);
      EXPECT_EQ(length, k.size);
      double xmin;
      std::memcpy(&xmin, out.data() + 4, 8);
      EXPECT_TRUE(std::isnan(xmin));
      int32_t n;
      std::memcpy(&n, out.data() + (k.type == ovixGeometryMultipoint ? 36 : 40), 4);
      EXPECT_EQ(n, 0);
      WKSEnvelope e{1, 2, 3, 4};
      EXPECT_EQ(c.GetFeatureExtent(compressed.data(), static_cast<LONG>(compressed.size()), e),
                S_OK);
      EXPECT_TRUE(std::isnan(e.XMin) && std::isnan(e.YMin) && std::isnan(e.XMax) &&
                  std::isnan(e.YMax));
    }
  }
}

Shape PointShape() {
  Shape s;
  s.word = 1;
  s.xy = {1, 2};
  return s;
}

TEST(ShapeCompressorTest, RefusesOtherGeometryTypesAndNullBuffers) {
  const std::vector<uint8_t> shape = Bytes(ovixGeometryPoint, PointShape());
  uint8_t out[64];
  for (int type : {0, 5, 6, 7, 8}) {
    const ShapeCompressor c(static_cast<ovixGeometryType>(type), kUnit);
    LONG length = 7;
    EXPECT_EQ(c.Compress(shape.data(), out, length), E_FAIL) << type;
    EXPECT_EQ(length, 0);
    length = 7;
    EXPECT_EQ(c.Expand(shape.data(), 20, out, 64, length), E_FAIL) << type;
    EXPECT_EQ(length, 0);
    WKSEnvelope e;
    EXPECT_EQ(c.GetFeatureExtent(shape.data(), 20, e), S_FALSE) << type;
    EXPECT_TRUE(std::isnan(e.XMin));
  }
  const ShapeCompressor c(ovixGeometryPoint, kUnit);
  LONG length = 7;
  EXPECT_EQ(c.Compress(nullptr, out, length), E_POINTER);
  EXPECT_EQ(c.Compress(shape.data(), nullptr, length), E_POINTER);
  EXPECT_EQ(c.Expand(nullptr, 4, out, 64, length), E_POINTER);
  EXPECT_EQ(length, 7);
}

TEST(ShapeCompressorTest, CountsBeyondTheBytesAreRefused) {
  // n, P or C far beyond what the remaining bytes can carry.
  struct Bad {
    ovixGeometryType type;
    std::vector<uint8_t> bytes;
  };
  const Bad cases[] = {
      {ovixGeometryMultipoint, {0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0, 0, 0, 0}},
      {ovixGeometryPolyline, {0x03, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0, 0, 0, 0}},
      {ovixGeometryPolyline,
       {0x83, 0x80, 0x80, 0x80, 0x02, 0x01, 0x01, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0}},
      {ovixGeometryPoint, {0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
  };
  for (const Bad& k : cases) {
    const ShapeCompressor c(k.type, kUnit);
    std::vector<uint8_t> out;
    LONG length = 99;
    EXPECT_EQ(ExpandInto(c, k.bytes, k.bytes.size(), 1 << 20, out, length), E_UNEXPECTED);
    EXPECT_EQ(length, 0);
  }
}

// A read after a failed one fails too, also when it asks for no bytes: here a multipatch whose part
// starts run out, followed by an empty texture section.
TEST(ShapeCompressorTest, AnEmptyCopyAfterAFailedReadFails) {
  const ShapeCompressor c(ovixGeometryMultiPatch, kUnit);
  const std::vector<uint8_t> bytes = {0xF8, 0xFF, 0xD2, 0x73, 0x02, 0x81, 0x7A, 0x02, 0x00, 0x00,
                                      0x00, 0x0E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  std::vector<uint8_t> out;
  LONG length = 99;
  EXPECT_EQ(ExpandInto(c, bytes, bytes.size(), 1 << 20, out, length), E_UNEXPECTED);
  EXPECT_EQ(length, 0);
}

// A multipatch whose counts run past the byte size given to Compress is refused, not read past
// its end; one whose compressed form records too small a byte size does not expand past it.
TEST(ShapeCompressorTest, MultipatchSizesAreChecked) {
  const ShapeCompressor c(ovixGeometryMultiPatch, kGrid);
  Shape s;
  for (const Case& each : RoundTripCases()) {
    if (each.name ==
        "multipatch" + std::to_string((kM | kIds | kNormals | kTextures | kMaterials) >> 24)) {
      s = each.shape;
    }
  }
  ASSERT_FALSE(s.xy.empty());
  const std::vector<uint8_t> shape = Bytes(ovixGeometryMultiPatch, s);
  std::vector<uint8_t> out(4096);
  for (size_t cut : {size_t{4}, size_t{43}, size_t{100}, shape.size() - 1}) {
    const std::vector<uint8_t> part(shape.begin(), shape.begin() + static_cast<ptrdiff_t>(cut));
    LONG length = static_cast<LONG>(cut);
    EXPECT_EQ(c.Compress(part.data(), out.data(), length), E_FAIL) << cut;
    EXPECT_EQ(length, 0);
  }
  // The recorded byte size (after the type word and n) says 100 where 400-odd bytes follow.
  const std::vector<uint8_t> compressed = CompressShape(c, shape);
  std::vector<uint8_t> lying = compressed;
  const std::vector<uint8_t> small = {0x64};  // 100
  size_t at = 5 + 1;                          // a 5-byte type word, then n in one byte
  const size_t sizeBytes = 2;                 // the true size takes two bytes
  lying.erase(lying.begin() + static_cast<ptrdiff_t>(at),
              lying.begin() + static_cast<ptrdiff_t>(at + sizeBytes));
  lying.insert(lying.begin() + static_cast<ptrdiff_t>(at), small.begin(), small.end());
  std::vector<uint8_t> expanded;
  LONG length = 0;
  EXPECT_EQ(ExpandInto(c, lying, lying.size(), 100, expanded, length), E_UNEXPECTED);
  EXPECT_EQ(length, 0);
}

// Normal components are kept on a grid of 1/128: c x 128 + 0.5 truncated toward zero, so that
// negative components come back one step nearer zero.
TEST(ShapeCompressorTest, NormalsAreKeptIn128ths) {
  const ShapeCompressor c(ovixGeometryMultiPatch, kUnit);
  Shape s;
  s.word = kNormals | 54;
  s.parts = {0};
  s.partTypes = {0};
  s.xy = {1, 1};
  s.z = {0};
  s.normals = {-1, 0.3f, -0.25f};
  const std::vector<uint8_t> compressed = CompressShape(c, Bytes(ovixGeometryMultiPatch, s));
  std::vector<uint8_t> out;
  LONG length = 0;
  ASSERT_EQ(ExpandInto(c, compressed, compressed.size(), 1024, out, length), S_OK);
  float normal[3];
  std::memcpy(normal, out.data() + length - 8 - 12, 12);  // before the texture and material counts
  EXPECT_EQ(normal[0], -0.9921875f);
  EXPECT_EQ(normal[1], 0.296875f);
  EXPECT_EQ(normal[2], -0.2421875f);
}

TEST(ShapeCompressorTest, CopyWithByteSwapCopiesEveryForm) {
  const double d[3] = {1.5, -2.25, 1e300};
  const LONG l[3] = {1, -2, 2147483647};
  const float f[3] = {0.5f, -8.0f, 3.25f};
  double d2[3] = {};
  LONG l2[3] = {};
  float f2[3] = {};
  CopyWithByteSwap(d2, d, 3);
  CopyWithByteSwap(l2, l, 3);
  CopyWithByteSwap(f2, f, 2);
  EXPECT_EQ(std::memcmp(d, d2, sizeof d), 0);
  EXPECT_EQ(std::memcmp(l, l2, sizeof l), 0);
  EXPECT_EQ(f2[0], f[0]);
  EXPECT_EQ(f2[1], f[1]);
  EXPECT_EQ(f2[2], 0.0f);
}

TEST(ShapeCompressorTest, NullShapes) {
  const uint8_t shape[4] = {0, 0, 0, 0};
  uint8_t compressed[8];
  LONG length = 0;
  EXPECT_EQ(ShapeCompressor::CompressNull(shape, compressed, length), S_OK);
  EXPECT_EQ(length, 1);
  uint8_t out[4] = {9, 9, 9, 9};
  EXPECT_EQ(ShapeCompressor::ExpandNull(compressed, 1, out, 3, length), E_FAIL);
  EXPECT_EQ(length, 4);
  EXPECT_EQ(ShapeCompressor::ExpandNull(compressed, 1, nullptr, 4, length), E_POINTER);
  EXPECT_EQ(ShapeCompressor::ExpandNull(compressed, 1, out, 4, length), S_OK);
  EXPECT_EQ(std::memcmp(out, shape, 4), 0);
  EXPECT_EQ(ShapeCompressor::ExpandNull(compressed, 0, out, 4, length), E_UNEXPECTED);
}

}  // namespace

}  // namespace pagestore
