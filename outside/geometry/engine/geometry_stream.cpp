#include <geometry/geometry_stream.h>

#include <geometry/byte_io.h>

namespace ovix::geometry {
namespace {
constexpr uint32_t kVersion = 1;
constexpr uint64_t kVertexBytes = 4 * 8 + 4;

bool KnownKind(int32_t k) {
  switch (static_cast<Kind>(k)) {
    case Kind::Null:
    case Kind::Point:
    case Kind::Multipoint:
    case Kind::Polyline:
    case Kind::Polygon:
    case Kind::Envelope:
    case Kind::MultiPatch: return true;
  }
  return false;
}
}  // namespace

std::vector<uint8_t> SerializeGeometry(const Geometry& g) {
  ByteWriter w;
  w.u32(kVersion);
  w.i32(static_cast<int32_t>(g.kind()));
  w.u8(static_cast<uint8_t>((g.zAware() ? 1 : 0) | (g.mAware() ? 2 : 0) | (g.idAware() ? 4 : 0)));
  if (g.kind() == Kind::Envelope) {
    const Box& b = g.envelopeBox();
    for (double v : {b.xmin, b.ymin, b.xmax, b.ymax, g.envelopeZ().min, g.envelopeZ().max,
                     g.envelopeM().min, g.envelopeM().max})
      w.f64(v);
    return std::move(w.bytes());
  }
  w.i32(g.partCount());
  w.i32(g.pointCount());
  for (int32_t s : g.partStarts()) w.i32(s);
  for (PatchKind k : g.patchKinds()) w.i32(static_cast<int32_t>(k));
  for (const Vertex& v : g.vertices()) {
    w.f64(v.x);
    w.f64(v.y);
    w.f64(v.z);
    w.f64(v.m);
    w.i32(v.id);
  }
  return std::move(w.bytes());
}

Geometry DeserializeGeometry(const uint8_t* data, size_t size) {
  ByteReader r(data, size);
  if (r.u32() != kVersion) throw GeometryError(Errc::BadBuffer, "unknown geometry version");
  int32_t kind = r.i32();
  if (!KnownKind(kind)) throw GeometryError(Errc::BadBuffer, "unknown geometry kind");
  Geometry g(static_cast<Kind>(kind));
  uint8_t flags = r.u8();
  g.setZAware(flags & 1);
  g.setMAware(flags & 2);
  g.setIdAware(flags & 4);
  if (g.kind() == Kind::Envelope) {
    Box b;
    b.xmin = r.f64();
    b.ymin = r.f64();
    b.xmax = r.f64();
    b.ymax = r.f64();
    g.setEnvelopeBox(b);
    g.envelopeZ().min = r.f64();
    g.envelopeZ().max = r.f64();
    g.envelopeM().min = r.f64();
    g.envelopeM().max = r.f64();
    return g;
  }
  int32_t parts = r.count(4);
  int32_t points = r.count(kVertexBytes);
  bool parted =
      g.kind() == Kind::Polyline || g.kind() == Kind::Polygon || g.kind() == Kind::MultiPatch;
  if (!parted && parts != 0) throw GeometryError(Errc::BadBuffer, "parts on a kind without parts");
  if (g.kind() == Kind::Point && points > 1)
    throw GeometryError(Errc::BadBuffer, "a point has one vertex");
  uint64_t perPart = g.kind() == Kind::MultiPatch ? 8 : 4;
  r.need(1, static_cast<uint64_t>(parts) * perPart + static_cast<uint64_t>(points) * kVertexBytes);
  std::vector<int32_t> starts(static_cast<size_t>(parts));
  for (int32_t& s : starts) s = r.i32();
  std::vector<PatchKind> patches;
  if (g.kind() == Kind::MultiPatch) {
    for (int32_t i = 0; i < parts; ++i) {
      int32_t k = r.i32();
      if (k < 0 || k > static_cast<int32_t>(PatchKind::Ring))
        throw GeometryError(Errc::BadBuffer, "unknown patch kind");
      patches.push_back(static_cast<PatchKind>(k));
    }
  }
  std::vector<Vertex> vs(static_cast<size_t>(points));
  for (Vertex& v : vs) {
    v.x = r.f64();
    v.y = r.f64();
    v.z = r.f64();
    v.m = r.f64();
    v.id = r.i32();
  }
  if (parted) {
    try {
      g.setParts(std::move(vs), std::move(starts), std::move(patches));
    } catch (const GeometryError&) {
      throw GeometryError(Errc::BadBuffer, "part offsets out of order");
    }
  } else {
    g.vertices() = std::move(vs);
  }
  return g;
}

}  // namespace ovix::geometry
