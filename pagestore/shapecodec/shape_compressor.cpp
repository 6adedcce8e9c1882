#include <pagestore/shape_compressor.h>

#include <cmath>
#include <initializer_list>
#include <cstring>
#include <framework/numeric_constants.h>
#include <limits>
#include <pagestore/endian.h>
#include <zyqcore/vl_int.h>

namespace pagestore {

namespace {

constexpr double kNaN = framework::NumericConstants::TheNaN;
constexpr uint32_t kZFlag = 0x80000000u;
constexpr uint32_t kMFlag = 0x40000000u;
constexpr uint32_t kCurveFlag = 0x20000000u;
constexpr uint32_t kIdFlag = 0x10000000u;
constexpr uint32_t kNormalFlag = 0x08000000u;
constexpr uint32_t kTextureFlag = 0x04000000u;
constexpr uint32_t kMaterialFlag = 0x01000000u;

// What a shape carries, read from its own type word.
struct Carries {
  bool z = false, m = false, curves = false, ids = false;
  bool normals = false, textures = false, materials = false;
};

Carries CarriesOf(uint32_t word) {
  Carries c;
  c.z = (word & kZFlag) != 0;
  c.m = (word & kMFlag) != 0;
  c.curves = (word & kCurveFlag) != 0;
  c.ids = (word & kIdFlag) != 0;
  c.normals = (word & kNormalFlag) != 0;
  c.textures = (word & kTextureFlag) != 0;
  c.materials = (word & kMaterialFlag) != 0;
  switch (word & 0xFF) {
    case 9:
    case 10:
    case 19:
    case 20:
    case 32:
    case 54: c.z = true; break;
    case 11:
    case 13:
    case 15:
    case 18:
    case 31: c.z = c.m = true; break;
    case 21:
    case 23:
    case 25:
    case 28: c.m = true; break;
    default: break;
  }
  return c;
}

// Bytes of a curve segment's data after its start index and type.
int SegmentDataSize(int32_t type) {
  switch (type) {
    case 1: return 20;
    case 4: return 32;
    case 5: return 44;
    default: return 0;
  }
}
constexpr int kLargestSegment = 8 + 44;

// (v - origin) x scale + 0.5 truncated toward zero; values beyond the 64-bit range are clamped
// (they have no encoding) so that the conversion stays defined.
int64_t Grid(double v, double origin, double scale) {
  const double t = (v - origin) * scale + 0.5;
  if (std::isnan(t)) return 0;
  if (t >= 9.2e18) return std::numeric_limits<int64_t>::max();
  if (t <= -9.2e18) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(t);
}

// Differences and running sums wrap around like the unsigned values they are coded as.
int64_t Minus(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}
int64_t Plus(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

double F64(const uint8_t* p) { return LoadF64(p, false); }
int32_t I32(const uint8_t* p) { return LoadI32(p, false); }

// Writes values of the expanded form one after another.
struct Out {
  uint8_t* p;
  void I32(int32_t v) {
    StoreI32(p, v, false);
    p += 4;
  }
  void F64(double v) {
    StoreF64(p, v, false);
    p += 8;
  }
};

// Reads compressed values from [p, end); after the first failure p stays null and every later
// read fails too, so that a sequence of reads is checked once.
struct In {
  const uint8_t* p;
  const uint8_t* end;
  bool Ok() const { return p != nullptr; }
  size_t Left() const { return p == nullptr ? 0 : static_cast<size_t>(end - p); }
  template <typename Codec, typename T>
  T Next() {
    T v = 0;
    p = Codec::Expand(p, end, v);
    return v;
  }
  uint32_t U32() { return Next<VLUInt, uint32_t>(); }
  int32_t S32() { return Next<VLInt, int32_t>(); }
  uint64_t U64() { return Next<VLUInt64, uint64_t>(); }
  int64_t S64() { return Next<VLInt64, int64_t>(); }
  bool Copy(uint8_t* to, size_t count) {
    if (!Ok() || Left() < count) {
      p = nullptr;
      return false;
    }
    std::memcpy(to, p, count);
    p += count;
    return true;
  }
};

bool HasEncoding(ovixGeometryType type) {
  return type == ovixGeometryPoint || type == ovixGeometryMultipoint ||
         type == ovixGeometryPolyline || type == ovixGeometryPolygon ||
         type == ovixGeometryMultiPatch;
}

void WriteEmptyEnvelope(WKSEnvelope& e) { e = WKSEnvelope{kNaN, kNaN, kNaN, kNaN}; }

// Point code: 0 for NaN, the grid value plus 1 otherwise.
uint8_t* PutCode(double v, double origin, double scale, uint8_t* out) {
  const uint64_t code = std::isnan(v) ? 0 : static_cast<uint64_t>(Grid(v, origin, scale)) + 1;
  return VLUInt64::Compress(code, out);
}
double FromCode(uint64_t code, double origin, double scale) {
  return code == 0 ? kNaN : static_cast<double>(code - 1) / scale + origin;
}

// The four extent values of a multipoint, polyline or polygon.
uint8_t* PutExtent(const uint8_t* shape, const CoordRef& r, uint8_t* p) {
  const double xmin = F64(shape + 4), ymin = F64(shape + 12);
  p = VLUInt64::Compress(static_cast<uint64_t>(Grid(xmin, r.xOrigin, r.xyScale)), p);
  p = VLUInt64::Compress(static_cast<uint64_t>(Grid(ymin, r.yOrigin, r.xyScale)), p);
  p = VLUInt64::Compress(static_cast<uint64_t>(Grid(F64(shape + 20), xmin, r.xyScale)), p);
  return VLUInt64::Compress(static_cast<uint64_t>(Grid(F64(shape + 28), ymin, r.xyScale)), p);
}
WKSEnvelope ReadExtent(In& in, const CoordRef& r) {
  WKSEnvelope e;
  e.XMin = static_cast<double>(in.U64()) / r.xyScale + r.xOrigin;
  e.YMin = static_cast<double>(in.U64()) / r.xyScale + r.yOrigin;
  e.XMax = static_cast<double>(in.U64()) / r.xyScale + e.XMin;
  e.YMax = static_cast<double>(in.U64()) / r.xyScale + e.YMin;
  return e;
}

// x, y pairs as deltas of their grid values; with `nanTest` a point whose x is NaN is coded -1, -1.
uint8_t* PutPoints(const uint8_t* xy, int32_t n, const CoordRef& r, bool nanTest, uint8_t* p) {
  int64_t prevX = 0, prevY = 0;
  for (int32_t i = 0; i < n; ++i, xy += 16) {
    const double x = F64(xy), y = F64(xy + 8);
    int64_t gx = -1, gy = -1;
    if (!nanTest || !std::isnan(x)) {
      gx = Grid(x, r.xOrigin, r.xyScale);
      gy = Grid(y, r.yOrigin, r.xyScale);
    }
    p = VLInt64::Compress(Minus(gx, prevX), p);
    p = VLInt64::Compress(Minus(gy, prevY), p);
    prevX = gx;
    prevY = gy;
  }
  return p;
}
bool ReadPoints(In& in, int32_t n, const CoordRef& r, bool nanTest, Out& out) {
  int64_t gx = 0, gy = 0;
  for (int32_t i = 0; i < n && in.Ok(); ++i) {
    gx = Plus(gx, in.S64());
    gy = Plus(gy, in.S64());
    const bool nan = nanTest && gx == -1;
    out.F64(nan ? kNaN : static_cast<double>(gx) / r.xyScale + r.xOrigin);
    out.F64(nan ? kNaN : static_cast<double>(gy) / r.xyScale + r.yOrigin);
  }
  return in.Ok();
}

// A z or m section (range, then n values): one -2 when the stored minimum is NaN, else the deltas
// of the grid values with NaN values as -1.
uint8_t* PutOrdinates(const uint8_t* section, int32_t n, double origin, double scale, uint8_t* p) {
  if (std::isnan(F64(section))) return VLInt64::Compress(-2, p);
  int64_t prev = 0;
  for (int32_t i = 0; i < n; ++i) {
    const double v = F64(section + 16 + 8 * i);
    const int64_t g = std::isnan(v) ? -1 : Grid(v, origin, scale);
    p = VLInt64::Compress(Minus(g, prev), p);
    prev = g;
  }
  return p;
}
bool ReadOrdinates(In& in, int32_t n, double origin, double scale, Out& out) {
  uint8_t* range = out.p;
  out.p += 16;
  int64_t first = in.S64();
  if (!in.Ok()) return false;
  if (first == -2) {
    for (int32_t i = 0; i < n; ++i) out.F64(kNaN);
    Out{range}.F64(kNaN);
    Out{range + 8}.F64(kNaN);
    return true;
  }
  int64_t running = 0, lo = 0, hi = 0;
  bool any = false;
  for (int32_t i = 0; i < n && in.Ok(); ++i) {
    running = Plus(running, i == 0 ? first : in.S64());
    if (running == -1) {
      out.F64(kNaN);
      continue;
    }
    out.F64(static_cast<double>(running) / scale + origin);
    if (!any || running < lo) lo = running;
    if (!any || running > hi) hi = running;
    any = true;
  }
  Out{range}.F64(any ? static_cast<double>(lo) / scale + origin : kNaN);
  Out{range + 8}.F64(any ? static_cast<double>(hi) / scale + origin : kNaN);
  return in.Ok();
}

// The z and then the m section of an n-point shape at `at`, which moves past them.
uint8_t* PutZM(const Carries& c, const uint8_t*& at, int32_t n, const CoordRef& r, uint8_t* p) {
  if (c.z) {
    p = PutOrdinates(at, n, r.zOrigin, r.zScale, p);
    at += 16 + 8 * int64_t{n};
  }
  if (c.m) {
    p = PutOrdinates(at, n, r.mOrigin, r.mScale, p);
    at += 16 + 8 * int64_t{n};
  }
  return p;
}

uint8_t* PutIds(const uint8_t* ids, int32_t n, uint8_t* p) {
  for (int32_t i = 0; i < n; ++i) p = VLInt::Compress(I32(ids + 4 * i), p);
  return p;
}
bool ReadIds(In& in, int32_t n, Out& out) {
  for (int32_t i = 0; i < n && in.Ok(); ++i) out.I32(in.S32());
  return in.Ok();
}

Carries ZMOnly(const Carries& c) {
  Carries zm;
  zm.z = c.z;
  zm.m = c.m;
  return zm;
}

// Byte size of the n-point sections after the x, y pairs.
int64_t TrailingSize(const Carries& c, int64_t n) {
  return (c.z ? 16 + 8 * n : 0) + (c.m ? 16 + 8 * n : 0) + (c.ids ? 4 * n : 0);
}

LONG Written(const uint8_t* from, const uint8_t* to) { return static_cast<LONG>(to - from); }

HRESULT Damaged(LONG& length) {
  length = 0;
  return E_UNEXPECTED;
}

// The size protocol shared by the expanders: the needed size when the buffer is too small, then
// the null test of the output.
HRESULT CheckRoom(int64_t required, const uint8_t* out, LONG capacity, LONG& length) {
  if (required > std::numeric_limits<LONG>::max()) return Damaged(length);
  if (capacity < required) {
    length = static_cast<LONG>(required);
    return E_FAIL;
  }
  return out == nullptr ? E_POINTER : S_OK;
}

// Writes the minimal layout of a shape without points: the type word, NaN as xmin, zero counts
// at `countsAt` (`counts` of them), NaN ranges and, for curves, a zero segment count.
LONG WriteEmpty(uint32_t word, const Carries& c, int countsAt, int counts, uint8_t* out,
                bool curves) {
  Out o{out};
  o.I32(static_cast<int32_t>(word));
  o.F64(kNaN);
  o.p = out + countsAt;
  for (int i = 0; i < counts; ++i) o.I32(0);
  for (bool range : {c.z, c.m}) {
    if (!range) continue;
    o.F64(kNaN);
    o.F64(kNaN);
  }
  if (curves && c.curves) o.I32(0);
  return Written(out, o.p);
}

// The type word and the extent decoded from the compressed form: the head of every expanded shape
// but a point.
void WriteHead(Out& o, uint32_t word, In& src, const CoordRef& r) {
  o.I32(static_cast<int32_t>(word));
  const WKSEnvelope e = ReadExtent(src, r);
  o.F64(e.XMin);
  o.F64(e.YMin);
  o.F64(e.XMax);
  o.F64(e.YMax);
}

// `count` start indexes rebuilt from their stored differences (the first start is 0).
void ReadStarts(In& src, uint32_t count, Out& o) {
  uint32_t start = 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (i > 0) start += src.U32();
    o.I32(static_cast<int32_t>(start));
  }
}

// The sections of an expanded multipatch, found by walking its counts within its byte size.
struct MultipatchLayout {
  int32_t parts = 0, n = 0;
  const uint8_t* starts = nullptr;  // part starts, then part types
  const uint8_t* xy = nullptr;
  const uint8_t* z = nullptr;  // z range, then n values
  const uint8_t* m = nullptr;  // m range, then n values (shapes with m)
  const uint8_t* ids = nullptr;
  const uint8_t* normals = nullptr;
  int32_t textureCount1 = 0, textureCount2 = 0;
  const uint8_t* textureStarts = nullptr;
  const uint8_t* textures = nullptr;
  int32_t materialCount = 0;
  const uint8_t* materials = nullptr;  // carried value, then materialCount + 1 offsets
  const uint8_t* materialData = nullptr;
  int32_t materialBytes = 0;
};

// Takes sections from the front of a buffer of `size` bytes; after the first section that does not
// fit, every later one fails too.
struct Walk {
  const uint8_t* base;
  int64_t size;
  int64_t at;
  bool ok = true;
  const uint8_t* Take(int64_t bytes) {
    if (!ok || bytes < 0 || bytes > size - at) {
      ok = false;
      return nullptr;
    }
    const uint8_t* p = base + at;
    at += bytes;
    return p;
  }
  int32_t Count() {
    const uint8_t* p = Take(4);
    const int32_t v = p == nullptr ? 0 : I32(p);
    if (v < 0) ok = false;
    return v;
  }
};

// False when a count is negative or a section runs past the buffer's `size` bytes.
bool ReadMultipatchLayout(const uint8_t* shape, int64_t size, const Carries& c,
                          MultipatchLayout& l) {
  if (size < 44) return false;
  l.parts = I32(shape + 36);
  l.n = I32(shape + 40);
  if (l.parts < 0 || l.n < 0) return false;
  const int64_t n = l.n, parts = l.parts;
  Walk w{shape, size, 44};
  l.starts = w.Take(8 * parts);
  l.xy = w.Take(16 * n);
  l.z = w.Take(16 + 8 * n);
  w.Count();
  if (c.m) l.m = w.Take(16 + 8 * n);
  w.Count();
  if (c.ids) l.ids = w.Take(4 * n);
  w.Count();
  if (c.normals) l.normals = w.Take(12 * n);
  l.textureCount1 = w.Count();
  if (c.textures) {
    l.textureCount2 = w.Count();
    l.textureStarts = w.Take(4 * parts);
    l.textures = w.Take(4 * int64_t{l.textureCount1} * l.textureCount2);
  }
  l.materialCount = w.Count();
  if (c.materials && l.materialCount > 0) {
    l.materials = w.Take(4 + 4 * (int64_t{l.materialCount} + 1));
    if (l.materials != nullptr) l.materialBytes = I32(l.materials + 4 + 4 * l.materialCount);
    if (l.materialBytes < 0) return false;
    l.materialData = w.Take(l.materialBytes);
  }
  return w.ok;
}

// Differences of successive int32 values (the first taken as it is) for entries 1 .. count - 1;
// the first entry, always 0 for part starts, is not stored.
uint8_t* PutSizes(const uint8_t* starts, int32_t count, uint8_t* p) {
  for (int32_t i = 1; i < count; ++i) {
    p = VLUInt::Compress(static_cast<uint32_t>(I32(starts + 4 * i)) -
                             static_cast<uint32_t>(I32(starts + 4 * (i - 1))),
                         p);
  }
  return p;
}

// Grid deltas of n values, with no missing-value test (multipatch z values).
uint8_t* PutGridDeltas(const uint8_t* values, int32_t n, double origin, double scale, uint8_t* p) {
  int64_t prev = 0;
  for (int32_t i = 0; i < n; ++i) {
    const int64_t g = Grid(F64(values + 8 * i), origin, scale);
    p = VLInt64::Compress(Minus(g, prev), p);
    prev = g;
  }
  return p;
}

// A normal component's code: c x 128 + 0.5 truncated toward zero, plus 128.
int32_t NormalCode(float component) {
  const double t = static_cast<double>(component) * 128.0 + 0.5;
  if (std::isnan(t)) return 128;
  if (t >= 2.0e9) return std::numeric_limits<int32_t>::max();
  if (t <= -2.0e9) return std::numeric_limits<int32_t>::min() + 128;
  return static_cast<int32_t>(t) + 128;
}

uint8_t* CompressMultipatch(const uint8_t* shape, const MultipatchLayout& l, const Carries& c,
                            LONG size, const CoordRef& r, uint8_t* p) {
  const int32_t n = l.n;
  p = VLUInt::Compress(static_cast<uint32_t>(size), p);
  p = VLUInt::Compress(static_cast<uint32_t>(l.parts), p);
  p = PutExtent(shape, r, p);
  p = PutSizes(l.starts, l.parts, p);
  for (int32_t i = 0; i < l.parts; ++i) {
    p = VLUInt::Compress(static_cast<uint32_t>(I32(l.starts + 4 * (l.parts + i))), p);
  }
  p = PutPoints(l.xy, n, r, false, p);
  p = PutGridDeltas(l.z + 16, n, r.zOrigin, r.zScale, p);
  if (c.m) p = PutOrdinates(l.m, n, r.mOrigin, r.mScale, p);
  if (c.ids) p = PutIds(l.ids, n, p);
  if (c.normals) {
    int32_t prev[3] = {0, 0, 0};
    for (int32_t i = 0; i < n; ++i) {
      for (int k = 0; k < 3; ++k) {
        const int32_t code = NormalCode(LoadF32(l.normals + 12 * i + 4 * k, false));
        p = VLInt::Compress(
            static_cast<int32_t>(static_cast<uint32_t>(code) - static_cast<uint32_t>(prev[k])), p);
        prev[k] = code;
      }
    }
  }
  if (c.textures) {
    p = VLUInt::Compress(static_cast<uint32_t>(l.textureCount1), p);
    p = VLUInt::Compress(static_cast<uint32_t>(l.textureCount2), p);
    p = PutSizes(l.textureStarts, l.parts, p);
    const int64_t count = int64_t{l.textureCount1} * l.textureCount2;
    std::memcpy(p, l.textures, static_cast<size_t>(4 * count));
    p += 4 * count;
  }
  if (c.materials) {
    p = VLUInt::Compress(static_cast<uint32_t>(l.materialCount), p);
    if (l.materialCount > 0) {
      p = VLUInt::Compress(static_cast<uint32_t>(I32(l.materials)), p);
      p = VLUInt::Compress(static_cast<uint32_t>(I32(l.materials + 4)), p);
      p = PutSizes(l.materials + 4, l.materialCount + 1, p);
      std::memcpy(p, l.materialData, static_cast<size_t>(l.materialBytes));
      p += l.materialBytes;
    }
  }
  return p;
}

// Expands a multipatch after its type word. Every section is checked against both the compressed
// bytes left and the byte size the form records, which bounds what is written.
HRESULT ExpandMultipatch(In& src, uint32_t word, const Carries& c, const CoordRef& r, uint8_t* out,
                         LONG capacity, LONG& length) {
  const uint32_t n = src.U32();
  if (!src.Ok()) return Damaged(length);
  if (n == 0) {
    const HRESULT room = CheckRoom(c.m ? 96 : 80, out, capacity, length);
    if (room != S_OK) return room;
    Out o{out};
    o.I32(static_cast<int32_t>(word));
    o.F64(kNaN);
    o.p = out + 36;
    o.I32(0);
    o.I32(0);
    o.F64(kNaN);
    o.F64(kNaN);
    o.I32(0);
    if (c.m) {
      o.F64(kNaN);
      o.F64(kNaN);
    }
    for (int i = 0; i < 4; ++i) o.I32(0);
    length = Written(out, o.p);
    return S_OK;
  }
  const uint32_t size = src.U32();
  const uint32_t parts = src.U32();
  // Every point takes at least three bytes (its x, y and z deltas) and every part one (its type).
  const size_t left = src.Left();
  if (!src.Ok() || n > left / 3 || parts > left) return Damaged(length);
  const HRESULT room = CheckRoom(size, out, capacity, length);
  if (room != S_OK) return room;

  const uint8_t* end = out + size;
  Out o{out};
  auto fits = [&](int64_t bytes) { return bytes <= end - o.p; };
  const int32_t count = static_cast<int32_t>(n);
  if (!fits(44 + 8 * int64_t{parts} + 16 * int64_t{n} + 16 + 8 * int64_t{n} + 4)) {
    return Damaged(length);
  }
  WriteHead(o, word, src, r);
  o.I32(static_cast<int32_t>(parts));
  o.I32(count);
  ReadStarts(src, parts, o);
  for (uint32_t i = 0; i < parts; ++i) o.I32(static_cast<int32_t>(src.U32()));
  if (!ReadPoints(src, count, r, false, o)) return Damaged(length);

  // z values: always present, no missing values; the range comes from the decoded values.
  uint8_t* range = o.p;
  o.p += 16;
  int64_t running = 0, lo = 0, hi = 0;
  for (int32_t i = 0; i < count && src.Ok(); ++i) {
    running = Plus(running, src.S64());
    o.F64(static_cast<double>(running) / r.zScale + r.zOrigin);
    if (i == 0 || running < lo) lo = running;
    if (i == 0 || running > hi) hi = running;
  }
  Out{range}.F64(static_cast<double>(lo) / r.zScale + r.zOrigin);
  Out{range + 8}.F64(static_cast<double>(hi) / r.zScale + r.zOrigin);

  o.I32(c.m ? count : 0);
  if (c.m && (!fits(16 + 8 * int64_t{n}) || !ReadOrdinates(src, count, r.mOrigin, r.mScale, o))) {
    return Damaged(length);
  }
  if (!fits(4 + (c.ids ? 4 * int64_t{n} : 0))) return Damaged(length);
  o.I32(c.ids ? count : 0);
  if (c.ids && !ReadIds(src, count, o)) return Damaged(length);
  if (!fits(4 + (c.normals ? 12 * int64_t{n} : 0))) return Damaged(length);
  o.I32(c.normals ? count : 0);
  if (c.normals) {
    int32_t running3[3] = {0, 0, 0};
    for (int32_t i = 0; i < count && src.Ok(); ++i) {
      for (int k = 0; k < 3; ++k) {
        running3[k] = static_cast<int32_t>(static_cast<uint32_t>(running3[k]) +
                                           static_cast<uint32_t>(src.S32()));
        const float v = static_cast<float>((static_cast<double>(running3[k]) - 128.0) * 0.0078125);
        std::memcpy(o.p, &v, 4);
        o.p += 4;
      }
    }
  }
  if (c.textures) {
    const uint32_t t1 = src.U32(), t2 = src.U32();
    const uint64_t floats = uint64_t{t1} * t2;
    if (!src.Ok() || t1 > 0x7FFFFFFFu || t2 > 0x7FFFFFFFu || floats > src.Left() / 4 ||
        !fits(8 + 4 * int64_t{parts} + 4 * static_cast<int64_t>(floats))) {
      return Damaged(length);
    }
    o.I32(static_cast<int32_t>(t1));
    o.I32(static_cast<int32_t>(t2));
    ReadStarts(src, parts, o);
    if (!src.Copy(o.p, 4 * floats)) return Damaged(length);
    o.p += 4 * floats;
  } else {
    if (!fits(4)) return Damaged(length);
    o.I32(0);
  }
  if (c.materials) {
    const uint32_t materials = src.U32();
    if (!src.Ok() || materials > src.Left() || !fits(4)) return Damaged(length);
    o.I32(static_cast<int32_t>(materials));
    if (materials > 0) {
      if (!fits(4 + 4 * (int64_t{materials} + 1))) return Damaged(length);
      o.I32(static_cast<int32_t>(src.U32()));
      uint32_t offset = 0;
      for (uint32_t i = 0; i <= materials; ++i) {
        offset = i == 0 ? src.U32() : offset + src.U32();
        o.I32(static_cast<int32_t>(offset));
      }
      if (!src.Ok() || offset > 0x7FFFFFFFu || !fits(offset) || !src.Copy(o.p, offset)) {
        return Damaged(length);
      }
      o.p += offset;
    }
  } else {
    if (!fits(4)) return Damaged(length);
    o.I32(0);
  }
  if (!src.Ok()) return Damaged(length);
  length = Written(out, o.p);
  return S_OK;
}

}  // namespace

ShapeCompressor::ShapeCompressor(ovixGeometryType type, const CoordRef& reference)
    : type_(type), reference_(reference) {}

HRESULT ShapeCompressor::Compress(const uint8_t* shape, uint8_t* out, LONG& length) const {
  if (shape == nullptr || out == nullptr) return E_POINTER;
  const CoordRef& r = reference_;
  const uint32_t word = LoadU32(shape, false);
  const Carries c = CarriesOf(word);
  MultipatchLayout layout;
  if (type_ == ovixGeometryMultiPatch && !ReadMultipatchLayout(shape, length, c, layout)) {
    length = 0;
    return E_FAIL;
  }
  uint8_t* p = VLUInt::Compress(word, out);
  switch (type_) {
    case ovixGeometryMultiPatch:
      p = VLUInt::Compress(static_cast<uint32_t>(layout.n), p);
      if (layout.n > 0) p = CompressMultipatch(shape, layout, c, length, r, p);
      break;
    case ovixGeometryPoint: {
      p = PutCode(F64(shape + 4), r.xOrigin, r.xyScale, p);
      p = PutCode(F64(shape + 12), r.yOrigin, r.xyScale, p);
      int at = 20;
      if (c.z) {
        p = PutCode(F64(shape + at), r.zOrigin, r.zScale, p);
        at += 8;
      }
      if (c.m) {
        p = PutCode(F64(shape + at), r.mOrigin, r.mScale, p);
        at += 8;
      }
      if (c.ids) p = VLInt::Compress(I32(shape + at), p);
      break;
    }
    case ovixGeometryMultipoint: {
      const int32_t n = I32(shape + 36);
      p = VLUInt::Compress(static_cast<uint32_t>(n), p);
      if (n == 0) break;
      p = PutExtent(shape, r, p);
      p = PutPoints(shape + 40, n, r, true, p);
      const uint8_t* at = shape + 40 + 16 * static_cast<int64_t>(n);
      p = PutZM(c, at, n, r, p);
      if (c.ids) p = PutIds(at, n, p);
      break;
    }
    case ovixGeometryPolyline:
    case ovixGeometryPolygon: {
      const int32_t parts = I32(shape + 36), n = I32(shape + 40);
      p = VLUInt::Compress(static_cast<uint32_t>(n), p);
      if (n == 0) break;
      const uint8_t* starts = shape + 44;
      const uint8_t* xy = starts + 4 * int64_t{parts};
      const uint8_t* curves = xy + 16 * int64_t{n} + TrailingSize(ZMOnly(c), n);
      p = VLUInt::Compress(static_cast<uint32_t>(parts), p);
      if (c.curves) p = VLUInt::Compress(static_cast<uint32_t>(I32(curves)), p);
      p = PutExtent(shape, r, p);
      for (int32_t i = 1; i < parts; ++i) {
        const uint32_t size = static_cast<uint32_t>(I32(starts + 4 * i)) -
                              static_cast<uint32_t>(I32(starts + 4 * (i - 1)));
        p = VLUInt::Compress(size, p);
      }
      p = PutPoints(xy, n, r, false, p);
      const uint8_t* at = xy + 16 * int64_t{n};
      p = PutZM(c, at, n, r, p);
      if (c.curves) {
        const int32_t count = I32(at);
        at += 4;
        for (int32_t i = 0; i < count; ++i) {
          const int32_t type = I32(at + 4);
          p = VLUInt::Compress(static_cast<uint32_t>(I32(at)), p);
          p = VLUInt::Compress(static_cast<uint32_t>(type), p);
          const int size = SegmentDataSize(type);
          std::memcpy(p, at + 8, size);
          p += size;
          at += 8 + size;
        }
      }
      if (c.ids) p = PutIds(at, n, p);
      break;
    }
    default: length = 0; return E_FAIL;
  }
  length = Written(out, p);
  return S_OK;
}

HRESULT ShapeCompressor::Expand(const uint8_t* in, LONG inLength, uint8_t* out, LONG capacity,
                                LONG& length) const {
  if (in == nullptr) return E_POINTER;
  if (!HasEncoding(type_)) {
    length = 0;
    return E_FAIL;
  }
  const CoordRef& r = reference_;
  In src{in, in + (inLength > 0 ? inLength : 0)};
  const uint32_t word = src.U32();
  const Carries c = CarriesOf(word);
  if (type_ == ovixGeometryMultiPatch)
    return ExpandMultipatch(src, word, c, r, out, capacity, length);

  if (type_ == ovixGeometryPoint) {
    const uint64_t x = src.U64(), y = src.U64();
    const uint64_t z = c.z ? src.U64() : 0, m = c.m ? src.U64() : 0;
    const int32_t id = c.ids ? src.S32() : 0;
    if (!src.Ok()) return Damaged(length);
    const HRESULT room =
        CheckRoom(20 + (c.z ? 8 : 0) + (c.m ? 8 : 0) + (c.ids ? 4 : 0), out, capacity, length);
    if (room != S_OK) return room;
    Out o{out};
    o.I32(static_cast<int32_t>(word));
    o.F64(FromCode(x, r.xOrigin, r.xyScale));
    o.F64(FromCode(y, r.yOrigin, r.xyScale));
    if (c.z) o.F64(FromCode(z, r.zOrigin, r.zScale));
    if (c.m) o.F64(FromCode(m, r.mOrigin, r.mScale));
    if (c.ids) o.I32(id);
    length = Written(out, o.p);
    return S_OK;
  }

  const bool multipart = type_ != ovixGeometryMultipoint;
  const uint32_t n = src.U32();
  if (!src.Ok()) return Damaged(length);
  if (n == 0) {
    const int64_t required =
        (multipart ? 44 : 40) + (c.z ? 16 : 0) + (c.m ? 16 : 0) + (multipart && c.curves ? 4 : 0);
    const HRESULT room = CheckRoom(required, out, capacity, length);
    if (room != S_OK) return room;
    length = WriteEmpty(word, c, 36, multipart ? 2 : 1, out, multipart);
    return S_OK;
  }
  const uint32_t parts = multipart ? src.U32() : 0;
  const uint32_t segments = multipart && c.curves ? src.U32() : 0;
  // Every point takes at least two bytes (its x and y deltas), every segment two (start and type)
  // and every part after the first one: counts beyond that cannot be carried by what is left.
  const size_t left = src.Left();
  if (!src.Ok() || n > left / 2 || segments > left / 2 || parts > left + 1) {
    return Damaged(length);
  }
  int64_t required = 40 + 16 * int64_t{n} + TrailingSize(c, n);
  if (multipart) {
    required += 4 + 4 * int64_t{parts} + (c.curves ? 4 + kLargestSegment * int64_t{segments} : 0);
  }
  const HRESULT room = CheckRoom(required, out, capacity, length);
  if (room != S_OK) return room;

  Out o{out};
  WriteHead(o, word, src, r);
  if (multipart) o.I32(static_cast<int32_t>(parts));
  o.I32(static_cast<int32_t>(n));
  ReadStarts(src, parts, o);
  const int32_t count = static_cast<int32_t>(n);
  if (!ReadPoints(src, count, r, !multipart, o)) return Damaged(length);
  if (c.z && !ReadOrdinates(src, count, r.zOrigin, r.zScale, o)) return Damaged(length);
  if (c.m && !ReadOrdinates(src, count, r.mOrigin, r.mScale, o)) return Damaged(length);
  if (multipart && c.curves) {
    o.I32(static_cast<int32_t>(segments));
    for (uint32_t i = 0; i < segments && src.Ok(); ++i) {
      o.I32(static_cast<int32_t>(src.U32()));
      const int32_t type = static_cast<int32_t>(src.U32());
      o.I32(type);
      const int size = SegmentDataSize(type);
      if (src.Ok() && src.Copy(o.p, size)) o.p += size;
    }
  }
  if (c.ids && !ReadIds(src, count, o)) return Damaged(length);
  if (!src.Ok()) return Damaged(length);
  length = Written(out, o.p);
  return S_OK;
}

HRESULT ShapeCompressor::GetFeatureExtent(const uint8_t* in, LONG inLength,
                                          WKSEnvelope& envelope) const {
  WriteEmptyEnvelope(envelope);
  if (!HasEncoding(type_)) return S_FALSE;
  if (in == nullptr) return E_POINTER;
  const CoordRef& r = reference_;
  In src{in, in + (inLength > 0 ? inLength : 0)};
  const uint32_t word = src.U32();
  WKSEnvelope e;
  if (type_ == ovixGeometryPoint) {
    const double x = FromCode(src.U64(), r.xOrigin, r.xyScale);
    const double y = FromCode(src.U64(), r.yOrigin, r.xyScale);
    e = WKSEnvelope{x, y, x, y};
  } else {
    const uint32_t n = src.U32();
    if (src.Ok() && n == 0) return S_OK;
    if (type_ == ovixGeometryMultiPatch) {
      src.U32();  // the expanded byte size
      src.U32();  // the part count
    } else if (type_ != ovixGeometryMultipoint) {
      src.U32();
      if (CarriesOf(word).curves) src.U32();
    }
    e = ReadExtent(src, r);
  }
  if (!src.Ok()) return E_UNEXPECTED;
  envelope = e;
  return S_OK;
}

HRESULT ShapeCompressor::CompressNull(const uint8_t* shape, uint8_t* out, LONG& length) {
  if (shape == nullptr || out == nullptr) return E_POINTER;
  length = Written(out, VLUInt::Compress(LoadU32(shape, false), out));
  return S_OK;
}

HRESULT ShapeCompressor::ExpandNull(const uint8_t* in, LONG inLength, uint8_t* out, LONG capacity,
                                    LONG& length) {
  if (in == nullptr) return E_POINTER;
  In src{in, in + (inLength > 0 ? inLength : 0)};
  const uint32_t word = src.U32();
  if (!src.Ok()) return Damaged(length);
  const HRESULT room = CheckRoom(4, out, capacity, length);
  if (room != S_OK) return room;
  StoreU32(out, word, false);
  length = 4;
  return S_OK;
}

int64_t ShapeCompressor::MaxCompressedSize(const uint8_t* shape, LONG shapeLength) const {
  constexpr int64_t kU32 = VLUInt::kMaxBytes, k64 = VLInt64::kMaxBytes;
  const Carries c = CarriesOf(LoadU32(shape, false));
  // Per point: x and y, z and m, an ID.
  const int64_t perPoint = 2 * k64 + (c.z ? k64 : 0) + (c.m ? k64 : 0) + (c.ids ? kU32 : 0);
  switch (type_) {
    case ovixGeometryPoint: return kU32 + perPoint;
    case ovixGeometryMultipoint:
      return 2 * kU32 + 4 * k64 + 2 * k64 + int64_t{I32(shape + 36)} * perPoint;
    case ovixGeometryPolyline:
    case ovixGeometryPolygon: {
      const int64_t parts = I32(shape + 36), n = I32(shape + 40);
      int64_t segments = 0;
      if (c.curves) segments = I32(shape + 44 + 4 * parts + 16 * n + TrailingSize(ZMOnly(c), n));
      return 4 * kU32 + 4 * k64 + 2 * k64 + parts * kU32 + n * perPoint +
             segments * (2 * kU32 + 44);
    }
    case ovixGeometryMultiPatch:
      // Every 4 bytes of the shape buffer become at most 5, plus the recorded byte size.
      return kU32 + 2 * kU32 + (int64_t{shapeLength} * 5 + 3) / 4;
    default: return 0;
  }
}

void CopyWithByteSwap(double* destination, const double* source, int count) {
  if (count > 0) std::memcpy(destination, source, sizeof(double) * static_cast<size_t>(count));
}
void CopyWithByteSwap(LONG* destination, const LONG* source, int count) {
  if (count > 0) std::memcpy(destination, source, sizeof(LONG) * static_cast<size_t>(count));
}
void CopyWithByteSwap(float* destination, const float* source, int count) {
  if (count > 0) std::memcpy(destination, source, sizeof(float) * static_cast<size_t>(count));
}

}  // namespace pagestore
