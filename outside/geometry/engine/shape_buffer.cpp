#include <geometry/shape_buffer.h>

#include <geometry/byte_io.h>
#include <geometry/shape_ops.h>

namespace ovix::geometry {
namespace {

enum class Family { Null, Point, Multipoint, Poly, MultiPatch };
enum class Measure { None, Z, M };

struct TypeInfo {
  Family family;
  Measure measure;
  Kind kind;
};

bool Describe(int32_t code, TypeInfo* out) {
  switch (static_cast<ShapeType>(code)) {
    case ShapeType::Null: *out = {Family::Null, Measure::None, Kind::Null}; return true;
    case ShapeType::Point: *out = {Family::Point, Measure::None, Kind::Point}; return true;
    case ShapeType::PointZ: *out = {Family::Point, Measure::Z, Kind::Point}; return true;
    case ShapeType::PointM: *out = {Family::Point, Measure::M, Kind::Point}; return true;
    case ShapeType::Multipoint:
      *out = {Family::Multipoint, Measure::None, Kind::Multipoint};
      return true;
    case ShapeType::MultipointZ:
      *out = {Family::Multipoint, Measure::Z, Kind::Multipoint};
      return true;
    case ShapeType::MultipointM:
      *out = {Family::Multipoint, Measure::M, Kind::Multipoint};
      return true;
    case ShapeType::Polyline: *out = {Family::Poly, Measure::None, Kind::Polyline}; return true;
    case ShapeType::PolylineZ: *out = {Family::Poly, Measure::Z, Kind::Polyline}; return true;
    case ShapeType::PolylineM: *out = {Family::Poly, Measure::M, Kind::Polyline}; return true;
    case ShapeType::Polygon: *out = {Family::Poly, Measure::None, Kind::Polygon}; return true;
    case ShapeType::PolygonZ: *out = {Family::Poly, Measure::Z, Kind::Polygon}; return true;
    case ShapeType::PolygonM: *out = {Family::Poly, Measure::M, Kind::Polygon}; return true;
    case ShapeType::MultiPatch:
      *out = {Family::MultiPatch, Measure::Z, Kind::MultiPatch};
      return true;
    case ShapeType::PointZOnly: *out = {Family::Point, Measure::Z, Kind::Point}; return true;
    case ShapeType::PolylineZOnly: *out = {Family::Poly, Measure::Z, Kind::Polyline}; return true;
    case ShapeType::PolygonZOnly: *out = {Family::Poly, Measure::Z, Kind::Polygon}; return true;
    case ShapeType::MultipointZOnly:
      *out = {Family::Multipoint, Measure::Z, Kind::Multipoint};
      return true;
    case ShapeType::MultiPatchZOnly:
      *out = {Family::MultiPatch, Measure::Z, Kind::MultiPatch};
      return true;
  }
  return false;
}

void WriteRange(ByteWriter& w, const Range& r) {
  w.f64(r.empty() ? 0.0 : r.min);
  w.f64(r.empty() ? 0.0 : r.max);
}

void WriteBox(ByteWriter& w, const Box& b) {
  w.f64(b.xmin);
  w.f64(b.ymin);
  w.f64(b.xmax);
  w.f64(b.ymax);
}

void WriteZM(ByteWriter& w, const Geometry& g, const std::vector<Vertex>& vs, bool z, bool m) {
  if (z) {
    WriteRange(w, g.zRange());
    for (const Vertex& v : vs) w.f64(v.z);
  }
  if (m) {
    WriteRange(w, g.mRange());
    for (const Vertex& v : vs) w.f64(v.m);
  }
}

}  // namespace

ShapeType ShapeTypeOf(const Geometry& g) {
  if (g.isEmpty()) return ShapeType::Null;
  bool z = g.zAware();
  bool m = g.mAware();
  switch (g.kind()) {
    case Kind::Point: return z ? ShapeType::PointZ : m ? ShapeType::PointM : ShapeType::Point;
    case Kind::Multipoint:
      return z ? ShapeType::MultipointZ : m ? ShapeType::MultipointM : ShapeType::Multipoint;
    case Kind::Polyline:
      return z ? ShapeType::PolylineZ : m ? ShapeType::PolylineM : ShapeType::Polyline;
    case Kind::Polygon:
    case Kind::Envelope:
      return z ? ShapeType::PolygonZ : m ? ShapeType::PolygonM : ShapeType::Polygon;
    case Kind::MultiPatch: return ShapeType::MultiPatch;
    case Kind::Null: return ShapeType::Null;
  }
  return ShapeType::Null;
}

std::vector<uint8_t> ExportShape(const Geometry& source) {
  const Geometry g = source.kind() == Kind::Envelope ? PolygonFromEnvelope(source) : source;
  ShapeType type = ShapeTypeOf(g);
  TypeInfo info{};
  Describe(static_cast<int32_t>(type), &info);
  ByteWriter w;
  w.i32(static_cast<int32_t>(type));
  const std::vector<Vertex>& vs = g.vertices();
  bool z = info.measure == Measure::Z;
  // A z shape carries m only when the geometry is m-aware; an m shape always does.
  bool m = info.measure == Measure::M || (z && g.mAware());
  switch (info.family) {
    case Family::Null: break;
    case Family::Point: {
      const Vertex& v = vs.front();
      w.f64(v.x);
      w.f64(v.y);
      if (z) w.f64(v.z);
      if (m) w.f64(v.m);
      break;
    }
    case Family::Multipoint:
      WriteBox(w, g.box());
      w.i32(g.pointCount());
      for (const Vertex& v : vs) {
        w.f64(v.x);
        w.f64(v.y);
      }
      WriteZM(w, g, vs, z, m);
      break;
    case Family::Poly:
    case Family::MultiPatch:
      WriteBox(w, g.box());
      w.i32(g.partCount());
      w.i32(g.pointCount());
      for (int32_t s : g.partStarts()) w.i32(s);
      if (info.family == Family::MultiPatch)
        for (PatchKind k : g.patchKinds()) w.i32(static_cast<int32_t>(k));
      for (const Vertex& v : vs) {
        w.f64(v.x);
        w.f64(v.y);
      }
      WriteZM(w, g, vs, z, m);
      break;
  }
  return std::move(w.bytes());
}

Geometry ImportShape(const uint8_t* data, size_t size) {
  ByteReader r(data, size);
  int32_t code = r.i32();
  TypeInfo info{};
  if (!Describe(code, &info)) throw GeometryError(Errc::BadBuffer, "unknown shape type");
  Geometry g(info.kind);
  g.setZAware(info.measure == Measure::Z);
  g.setMAware(info.measure == Measure::M);
  bool z = info.measure == Measure::Z;
  switch (info.family) {
    case Family::Null: return g;
    case Family::Point: {
      Vertex v;
      v.x = r.f64();
      v.y = r.f64();
      if (z) v.z = r.f64();
      if (z && r.remaining() > 0 && r.remaining() < 8)
        throw GeometryError(Errc::BadBuffer, "measure cut short");
      if (info.measure == Measure::M || (z && r.remaining() >= 8)) {
        v.m = r.f64();
        g.setMAware(true);
      }
      g.addVertex(v);
      return g;
    }
    case Family::Multipoint:
    case Family::Poly:
    case Family::MultiPatch: break;
  }
  r.need(4, 8);  // the box, recomputed from the vertices when written
  for (int i = 0; i < 4; ++i) r.f64();
  bool parted = info.family != Family::Multipoint;
  int32_t partCount = 0;
  int32_t pointCount = 0;
  std::vector<int32_t> starts;
  std::vector<PatchKind> patches;
  if (parted) {
    partCount = r.count(4);
    pointCount = r.count(16);
    if ((partCount == 0) != (pointCount == 0))
      throw GeometryError(Errc::BadBuffer, "parts and points disagree");
    uint64_t perPart = info.family == Family::MultiPatch ? 8 : 4;
    r.need(1, static_cast<uint64_t>(partCount) * perPart + static_cast<uint64_t>(pointCount) * 16);
    starts.resize(static_cast<size_t>(partCount));
    for (int32_t i = 0; i < partCount; ++i) {
      int32_t s = r.i32();
      bool ok = i == 0 ? s == 0 : (s >= starts[static_cast<size_t>(i) - 1] && s <= pointCount);
      if (!ok) throw GeometryError(Errc::BadBuffer, "part offset out of order or out of range");
      starts[static_cast<size_t>(i)] = s;
    }
    if (info.family == Family::MultiPatch) {
      for (int32_t i = 0; i < partCount; ++i) {
        int32_t k = r.i32();
        if (k < 0 || k > static_cast<int32_t>(PatchKind::Ring))
          throw GeometryError(Errc::BadBuffer, "unknown patch kind");
        patches.push_back(static_cast<PatchKind>(k));
      }
    }
  } else {
    pointCount = r.count(16);
  }
  std::vector<Vertex> vs(static_cast<size_t>(pointCount));
  for (Vertex& v : vs) {
    v.x = r.f64();
    v.y = r.f64();
  }
  uint64_t section = 16 + 8 * static_cast<uint64_t>(pointCount);
  if (z) {
    r.need(1, section);
    r.f64();
    r.f64();
    for (Vertex& v : vs) v.z = r.f64();
  }
  // The m section of a z shape is optional, but one that is begun must be whole.
  if (z && r.remaining() > 0 && r.remaining() < section)
    throw GeometryError(Errc::BadBuffer, "measures cut short");
  bool m = info.measure == Measure::M || (z && r.remaining() >= section);
  if (m) {
    r.need(1, section);
    r.f64();
    r.f64();
    for (Vertex& v : vs) v.m = r.f64();
    g.setMAware(true);
  }
  if (parted)
    g.setParts(std::move(vs), std::move(starts), std::move(patches));
  else
    g.vertices() = std::move(vs);
  return g;
}

}  // namespace ovix::geometry
