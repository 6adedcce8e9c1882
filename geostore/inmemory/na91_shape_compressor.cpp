#include "geostore/inmemory/na91_shape_compressor.h"

#include <platform/heap.h>
#include <zyqcore/vl_int.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace geostore {

namespace {

constexpr uint32_t kZFlag = 0x80000000u;
constexpr uint32_t kMFlag = 0x40000000u;
constexpr uint32_t kCurveFlag = 0x20000000u;
constexpr uint32_t kIdFlag = 0x10000000u;
constexpr uint32_t kNoData = 0xFFFFFFFFu;

enum class Kind { Null, Point, Multipoint, Multipart, Other };

Kind KindOf(uint32_t word) {
  switch (word & 0xFF) {
    case 0: return Kind::Null;
    case 1:
    case 9:
    case 11:
    case 21:
    case 52: return Kind::Point;
    case 8:
    case 18:
    case 20:
    case 28:
    case 53: return Kind::Multipoint;
    case 3:
    case 5:
    case 10:
    case 13:
    case 15:
    case 19:
    case 23:
    case 25:
    case 50:
    case 51: return Kind::Multipart;
    default: return Kind::Other;
  }
}

bool HasZ(uint32_t word) {
  switch (word & 0xFF) {
    case 9:
    case 10:
    case 11:
    case 13:
    case 15:
    case 19: return true;
    default: return (word & kZFlag) != 0;
  }
}

bool HasM(uint32_t word) {
  switch (word & 0xFF) {
    case 11:
    case 13:
    case 15:
    case 21:
    case 23:
    case 25: return true;
    default: return (word & kMFlag) != 0;
  }
}

int SegmentDataSize(int32_t type) {
  switch (type) {
    case 1: return 20;
    case 4: return 32;
    case 5: return 44;
    default: return 0;
  }
}

// (v - base) x scale + 0.5 truncated toward zero; values beyond the 64-bit range have no encoding
// and are clamped so that the conversion stays defined.
int64_t Grid(double v, double base, double scale) {
  const double t = (v - base) * scale + 0.5;
  if (std::isnan(t)) return 0;
  if (t >= 9.2e18) return std::numeric_limits<int64_t>::max();
  if (t <= -9.2e18) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(t);
}
uint32_t U(double v, double base, double scale) {
  return static_cast<uint32_t>(static_cast<uint64_t>(Grid(v, base, scale)));
}
int32_t S(double v, double base, double scale) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(Grid(v, base, scale))));
}

double F64(const uint8_t* p) {
  double v;
  std::memcpy(&v, p, 8);
  return v;
}
int32_t I32(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Reads the shape buffer with bounds: a read past the end marks it failed.
struct Shape {
  const uint8_t* p;
  const uint8_t* end;
  bool ok = true;
  const uint8_t* Take(int64_t bytes) {
    if (!ok || bytes < 0 || end - p < bytes) {
      ok = false;
      return nullptr;
    }
    const uint8_t* at = p;
    p += bytes;
    return at;
  }
  double D() {
    const uint8_t* at = Take(8);
    return at ? F64(at) : 0.0;
  }
  int32_t L() {
    const uint8_t* at = Take(4);
    return at ? I32(at) : 0;
  }
};

// Reads compressed values; after the first failure every read fails.
struct Codes {
  const uint8_t* p;
  const uint8_t* end;
  bool Ok() const { return p != nullptr; }
  size_t Left() const { return p ? static_cast<size_t>(end - p) : 0; }
  uint32_t U32() {
    uint32_t v = 0;
    if (p) p = VLUInt::Expand(p, end, v);
    return v;
  }
  int32_t S32() {
    int32_t v = 0;
    if (p) p = VLInt::Expand(p, end, v);
    return v;
  }
};

struct Out {
  uint8_t* p;
  void D(double v) {
    std::memcpy(p, &v, 8);
    p += 8;
  }
  void L(int32_t v) {
    std::memcpy(p, &v, 4);
    p += 4;
  }
};

}  // namespace

NA91ShapeCompressor::NA91ShapeCompressor(ISpatialReference* reference) {
  if (reference) {
    VARIANT_BOOL has = VARIANT_FALSE;
    if (SUCCEEDED(reference->HasXYPrecision(&has)) && has == VARIANT_TRUE) {
      reference->GetFalseOriginAndUnits(&x_.origin, &y_.origin, &x_.scale);
      y_.scale = x_.scale;
    }
    has = VARIANT_FALSE;
    if (SUCCEEDED(reference->HasZPrecision(&has)) && has == VARIANT_TRUE) {
      reference->GetZFalseOriginAndUnits(&z_.origin, &z_.scale);
    }
    has = VARIANT_FALSE;
    if (SUCCEEDED(reference->HasMPrecision(&has)) && has == VARIANT_TRUE) {
      reference->GetMFalseOriginAndUnits(&m_.origin, &m_.scale);
    }
  }
  SetupShapeBuffer(1024);
}

NA91ShapeCompressor::~NA91ShapeCompressor() {
  if (buffer_) HeapFree(GetProcessHeap(), 0, buffer_);
}

HRESULT NA91ShapeCompressor::SetupShapeBuffer(LONG length) {
  if (length < 0) return E_INVALIDARG;
  if (buffer_ && capacity_ >= length) return S_OK;
  const size_t bytes = length > 0 ? static_cast<size_t>(length) : 1;
  void* grown = buffer_ ? HeapReAlloc(GetProcessHeap(), 0, buffer_, bytes)
                        : HeapAlloc(GetProcessHeap(), 0, bytes);
  if (!grown) return E_OUTOFMEMORY;
  buffer_ = static_cast<uint8_t*>(grown);
  capacity_ = length;
  return S_OK;
}

HRESULT NA91ShapeCompressor::Compress(const uint8_t* shape, LONG length, LONG* outLength,
                                      uint8_t** outBuffer) {
  if (!outLength) return E_POINTER;
  if (outBuffer) *outBuffer = nullptr;
  *outLength = 0;
  if (!shape || length <= 0) return S_OK;
  // Every 4 bytes of a shape buffer give at most 5 encoded bytes.
  const int64_t room = int64_t{length} + length / 4 + 16;
  if (room > INT32_MAX) return E_OUTOFMEMORY;
  HRESULT hr = SetupShapeBuffer(static_cast<LONG>(room));
  if (FAILED(hr)) return hr;
  uint8_t* out = buffer_;
  if (FAILED(hr = CompressBody(shape, length, out))) return hr;
  *outLength = static_cast<LONG>(out - buffer_);
  if (outBuffer && *outLength > 0) {
    *outBuffer =
        static_cast<uint8_t*>(HeapAlloc(GetProcessHeap(), 0, static_cast<size_t>(*outLength)));
    if (!*outBuffer) return E_OUTOFMEMORY;
    std::memcpy(*outBuffer, buffer_, static_cast<size_t>(*outLength));
  }
  return S_OK;
}

HRESULT NA91ShapeCompressor::CompressBody(const uint8_t* shape, LONG length, uint8_t*& out) {
  if (!out) return E_OUTOFMEMORY;
  Shape in{shape, shape + length};
  const uint32_t word = static_cast<uint32_t>(in.L());
  if (!in.ok) return E_INVALIDARG;
  const Kind kind = KindOf(word);
  if (kind == Kind::Other) {
    std::memcpy(out, shape, static_cast<size_t>(length));
    out += length;
    return S_OK;
  }
  out = VLUInt::Compress(word, out);
  if (kind == Kind::Null) return S_OK;
  const bool z = HasZ(word), m = HasM(word), ids = (word & kIdFlag) != 0;
  if (kind == Kind::Point) {
    const double x = in.D(), y = in.D();
    const double zv = z ? in.D() : 0.0, mv = m ? in.D() : 0.0;
    const int32_t id = ids ? in.L() : 0;
    if (!in.ok) return E_INVALIDARG;
    out = VLUInt::Compress(U(x, x_.origin, x_.scale), out);
    out = VLUInt::Compress(U(y, y_.origin, y_.scale), out);
    if (z) out = VLUInt::Compress(U(zv, z_.origin, z_.scale), out);
    if (m) out = VLUInt::Compress(mv == kNoDataM ? kNoData : U(mv, m_.origin, m_.scale), out);
    if (ids) out = VLInt::Compress(id, out);
    return S_OK;
  }
  const double xmin = in.D(), ymin = in.D(), xmax = in.D(), ymax = in.D();
  const bool multipart = kind == Kind::Multipart;
  const int32_t parts = multipart ? in.L() : 0;
  const int32_t n = in.L();
  if (!in.ok || n < 0 || parts < 0) return E_INVALIDARG;
  const uint8_t* starts = multipart ? in.Take(4 * int64_t{parts}) : nullptr;
  const uint8_t* xy = in.Take(16 * int64_t{n});
  if (!in.ok) return E_INVALIDARG;
  out = VLUInt::Compress(U(xmin, x_.origin, x_.scale), out);
  out = VLUInt::Compress(U(ymin, y_.origin, y_.scale), out);
  out = VLUInt::Compress(U(xmax, xmin, x_.scale), out);
  out = VLUInt::Compress(U(ymax, ymin, y_.scale), out);
  if (multipart) {
    out = VLUInt::Compress(static_cast<uint32_t>(parts), out);
    out = VLUInt::Compress(static_cast<uint32_t>(n), out);
    for (int32_t i = 1; i < parts; ++i) {
      out = VLUInt::Compress(static_cast<uint32_t>(I32(starts + 4 * i)) -
                                 static_cast<uint32_t>(I32(starts + 4 * (i - 1))),
                             out);
    }
    int32_t lastX = 0, lastY = 0;
    for (int32_t i = 0; i < n; ++i) {
      const int32_t gx = S(F64(xy + 16 * int64_t{i}), xmin, x_.scale);
      const int32_t gy = S(F64(xy + 16 * int64_t{i} + 8), ymin, y_.scale);
      out = VLInt::Compress(
          static_cast<int32_t>(static_cast<uint32_t>(gx) - static_cast<uint32_t>(lastX)), out);
      out = VLInt::Compress(
          static_cast<int32_t>(static_cast<uint32_t>(gy) - static_cast<uint32_t>(lastY)), out);
      lastX = gx;
      lastY = gy;
    }
  } else {
    out = VLUInt::Compress(static_cast<uint32_t>(n), out);
    for (int32_t i = 0; i < n; ++i) {
      out = VLUInt::Compress(U(F64(xy + 16 * int64_t{i}), xmin, x_.scale), out);
      out = VLUInt::Compress(U(F64(xy + 16 * int64_t{i} + 8), ymin, y_.scale), out);
    }
  }
  if (z) {
    const double zmin = in.D(), zmax = in.D();
    const uint8_t* values = in.Take(8 * int64_t{n});
    if (!in.ok) return E_INVALIDARG;
    out = VLUInt::Compress(U(zmin, z_.origin, z_.scale), out);
    out = VLUInt::Compress(U(zmax, zmin, z_.scale), out);
    for (int32_t i = 0; i < n; ++i)
      out = VLInt::Compress(S(F64(values + 8 * i), zmin, z_.scale), out);
  }
  if (m) {
    const double mmin = in.D(), mmax = in.D();
    const uint8_t* values = in.Take(8 * int64_t{n});
    if (!in.ok) return E_INVALIDARG;
    const bool baseIsOrigin = mmin == kNoDataM || U(mmin, m_.origin, m_.scale) == kNoData;
    const double base = baseIsOrigin ? m_.origin : mmin;
    out = VLUInt::Compress(baseIsOrigin ? kNoData : U(mmin, m_.origin, m_.scale), out);
    out = VLUInt::Compress(mmax == kNoDataM ? kNoData : U(mmax, base, m_.scale), out);
    for (int32_t i = 0; i < n; ++i) {
      const double v = F64(values + 8 * i);
      out = VLInt::Compress(v == kNoDataM ? -1 : S(v, base, m_.scale), out);
    }
  }
  if (multipart && (word & kCurveFlag)) {
    const int32_t count = in.L();
    if (!in.ok || count < 0) return E_INVALIDARG;
    out = VLUInt::Compress(static_cast<uint32_t>(count), out);
    for (int32_t i = 0; i < count; ++i) {
      const int32_t start = in.L(), type = in.L();
      const uint8_t* data = in.Take(SegmentDataSize(type));
      if (!in.ok) return E_INVALIDARG;
      out = VLUInt::Compress(static_cast<uint32_t>(start), out);
      out = VLUInt::Compress(static_cast<uint32_t>(type), out);
      std::memcpy(out, data, static_cast<size_t>(SegmentDataSize(type)));
      out += SegmentDataSize(type);
    }
  }
  if (ids) {
    const uint8_t* values = in.Take(4 * int64_t{n});
    if (!in.ok) return E_INVALIDARG;
    for (int32_t i = 0; i < n; ++i) out = VLInt::Compress(I32(values + 4 * i), out);
  }
  return S_OK;
}

HRESULT NA91ShapeCompressor::Expand(const uint8_t* compressed, LONG length, LONG* outLength,
                                    uint8_t** outBuffer) {
  if (!compressed || !outLength) return E_POINTER;
  if (outBuffer) *outBuffer = nullptr;
  *outLength = 0;
  if (length <= 0) return S_OK;
  HRESULT hr = ExpandBody(compressed, compressed + length, outLength);
  if (FAILED(hr)) {
    *outLength = 0;
    return hr;
  }
  if (outBuffer && *outLength > 0) {
    *outBuffer =
        static_cast<uint8_t*>(HeapAlloc(GetProcessHeap(), 0, static_cast<size_t>(*outLength)));
    if (!*outBuffer) return E_OUTOFMEMORY;
    std::memcpy(*outBuffer, buffer_, static_cast<size_t>(*outLength));
  }
  return S_OK;
}

HRESULT NA91ShapeCompressor::ExpandBody(const uint8_t* in, const uint8_t* end, LONG* outLength) {
  if (!buffer_) return E_OUTOFMEMORY;
  const LONG length = static_cast<LONG>(end - in);
  Codes src{in, end};
  const uint32_t word = src.U32();
  if (!src.Ok()) return E_UNEXPECTED;
  const Kind kind = KindOf(word);
  HRESULT hr = S_OK;
  if (kind == Kind::Other) {
    if (FAILED(hr = SetupShapeBuffer(length))) return hr;
    std::memcpy(buffer_, in, static_cast<size_t>(length));
    *outLength = length;
    return S_OK;
  }
  if (kind == Kind::Null) {
    Out o{buffer_};
    o.L(static_cast<int32_t>(word));
    *outLength = 4;
    return S_OK;
  }
  const bool z = HasZ(word), m = HasM(word), ids = (word & kIdFlag) != 0;
  if (kind == Kind::Point) {
    const uint32_t gx = src.U32(), gy = src.U32();
    const uint32_t gz = z ? src.U32() : 0, gm = m ? src.U32() : 0;
    const int32_t id = ids ? src.S32() : 0;
    if (!src.Ok()) return E_UNEXPECTED;
    Out o{buffer_};
    o.L(static_cast<int32_t>(word));
    o.D(gx / x_.scale + x_.origin);
    o.D(gy / y_.scale + y_.origin);
    if (z) o.D(gz / z_.scale + z_.origin);
    if (m) o.D(gm == kNoData ? kNoDataM : gm / m_.scale + m_.origin);
    if (ids) o.L(id);
    *outLength = static_cast<LONG>(o.p - buffer_);
    return S_OK;
  }
  const double xmin = src.U32() / x_.scale + x_.origin;
  const double ymin = src.U32() / y_.scale + y_.origin;
  const double xmax = src.U32() / x_.scale + xmin;
  const double ymax = src.U32() / y_.scale + ymin;
  const bool multipart = kind == Kind::Multipart;
  const uint32_t parts = multipart ? src.U32() : 0;
  const uint32_t n = src.U32();
  // Every point takes at least two bytes and every part after the first at least one.
  if (!src.Ok() || n > src.Left() / 2 || parts > src.Left() + 1) return E_UNEXPECTED;
  int64_t size = (multipart ? 44 + 4 * int64_t{parts} : 40) + 16 * int64_t{n};
  if (z) size += 16 + 8 * int64_t{n};
  if (m) size += 16 + 8 * int64_t{n};
  if (ids) size += 16 + 4 * int64_t{n};
  if (size > INT32_MAX) return E_UNEXPECTED;
  if (FAILED(hr = SetupShapeBuffer(static_cast<LONG>(size)))) return hr;
  Out o{buffer_};
  o.L(static_cast<int32_t>(word));
  o.D(xmin);
  o.D(ymin);
  o.D(xmax);
  o.D(ymax);
  if (multipart) o.L(static_cast<int32_t>(parts));
  o.L(static_cast<int32_t>(n));
  if (multipart) {
    uint32_t start = 0;
    for (uint32_t i = 0; i < parts; ++i) {
      if (i > 0) start += src.U32();
      o.L(static_cast<int32_t>(start));
    }
    int32_t gx = 0, gy = 0;
    for (uint32_t i = 0; i < n; ++i) {
      gx = static_cast<int32_t>(static_cast<uint32_t>(gx) + static_cast<uint32_t>(src.S32()));
      gy = static_cast<int32_t>(static_cast<uint32_t>(gy) + static_cast<uint32_t>(src.S32()));
      o.D(gx / x_.scale + xmin);
      o.D(gy / y_.scale + ymin);
    }
  } else {
    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t gx = src.U32(), gy = src.U32();
      o.D(gx / x_.scale + xmin);
      o.D(gy / y_.scale + ymin);
    }
  }
  if (z) {
    const double zmin = src.U32() / z_.scale + z_.origin;
    const double zmax = src.U32() / z_.scale + zmin;
    o.D(zmin);
    o.D(zmax);
    for (uint32_t i = 0; i < n; ++i) o.D(src.S32() / z_.scale + zmin);
  }
  if (m) {
    const uint32_t first = src.U32();
    const double mmin = first == kNoData ? kNoDataM : first / m_.scale + m_.origin;
    const double base = first == kNoData ? m_.origin : mmin;
    const uint32_t second = src.U32();
    o.D(mmin);
    o.D(second == kNoData ? kNoDataM : second / m_.scale + base);
    for (uint32_t i = 0; i < n; ++i) {
      const int32_t v = src.S32();
      o.D(v == -1 ? kNoDataM : v / m_.scale + base);
    }
  }
  if (multipart && (word & kCurveFlag)) {
    const uint32_t count = src.U32();
    if (!src.Ok() || count > src.Left() / 2) return E_UNEXPECTED;
    const int64_t grown = (o.p - buffer_) + 4 + 52 * int64_t{count} + (ids ? 4 * int64_t{n} : 0);
    if (grown > INT32_MAX) return E_UNEXPECTED;
    const ptrdiff_t at = o.p - buffer_;
    if (FAILED(hr = SetupShapeBuffer(static_cast<LONG>(grown)))) return hr;
    o.p = buffer_ + at;
    o.L(static_cast<int32_t>(count));
    for (uint32_t i = 0; i < count && src.Ok(); ++i) {
      o.L(static_cast<int32_t>(src.U32()));
      const int32_t type = static_cast<int32_t>(src.U32());
      o.L(type);
      const int bytes = SegmentDataSize(type);
      if (!src.Ok() || src.Left() < static_cast<size_t>(bytes)) return E_UNEXPECTED;
      std::memcpy(o.p, src.p, static_cast<size_t>(bytes));
      o.p += bytes;
      src.p += bytes;
    }
  }
  if (ids) {
    for (uint32_t i = 0; i < n; ++i) o.L(src.S32());
  }
  if (!src.Ok()) return E_UNEXPECTED;
  *outLength = static_cast<LONG>(o.p - buffer_);
  return S_OK;
}

HRESULT NA91ShapeCompressor::QueryWKSEnvelope(const uint8_t* compressed, LONG length,
                                              WKSEnvelope* envelope) {
  if (!envelope) return E_POINTER;
  *envelope = WKSEnvelope{NAN, NAN, NAN, NAN};
  if (!compressed || length <= 0) return S_FALSE;
  Codes src{compressed, compressed + length};
  const uint32_t word = src.U32();
  if (!src.Ok()) return S_FALSE;
  const uint32_t basic = word & 0xFF;
  if (basic == 0) return S_FALSE;
  if (basic == 31 || basic == 32 || basic == 54) {
    if (length < 36) return S_FALSE;
    std::memcpy(&envelope->XMin, compressed + 4, 8);
    std::memcpy(&envelope->YMin, compressed + 12, 8);
    std::memcpy(&envelope->XMax, compressed + 20, 8);
    std::memcpy(&envelope->YMax, compressed + 28, 8);
    return S_OK;
  }
  const Kind kind = KindOf(word);
  if (kind != Kind::Point && kind != Kind::Multipoint && kind != Kind::Multipart) return S_FALSE;
  const double xmin = src.U32() / x_.scale + x_.origin;
  const double ymin = src.U32() / y_.scale + y_.origin;
  if (kind == Kind::Point) {
    if (!src.Ok()) return S_FALSE;
    *envelope = WKSEnvelope{xmin, ymin, xmin, ymin};
    return S_OK;
  }
  const double xmax = src.U32() / x_.scale + xmin;
  const double ymax = src.U32() / y_.scale + ymin;
  if (!src.Ok()) return S_FALSE;
  *envelope = WKSEnvelope{xmin, ymin, xmax, ymax};
  return S_OK;
}

}  // namespace geostore
