#include <geometry/wkb.h>

#include <algorithm>
#include <cmath>

#include <geometry/byte_io.h>
#include <geometry/geos_bridge.h>
#include <geometry/shape_ops.h>

namespace ovix::geometry {
namespace {

enum WkbType : uint32_t {
  kPoint = 1,
  kLine = 2,
  kPolygon = 3,
  kMultiPoint = 4,
  kMultiLine = 5,
  kMultiPolygon = 6
};

struct Writer {
  ByteWriter w;
  bool z;
  bool m;

  void header(uint32_t type) {
    w.u8(1);
    w.u32(type + (z ? 1000 : 0) + (m ? 2000 : 0));
  }
  void vertex(const Vertex& v) {
    w.f64(v.x);
    w.f64(v.y);
    if (z) w.f64(v.z);
    if (m) w.f64(v.m);
  }
  void sequence(const std::vector<Vertex>& pts) {
    w.u32(static_cast<uint32_t>(pts.size()));
    for (const Vertex& v : pts) vertex(v);
  }
};

struct Reader {
  ByteReader r;

  struct Header {
    bool big;
    uint32_t base;
    bool z;
    bool m;
  };

  Header header() {
    uint8_t order = r.u8();
    if (order > 1) throw GeometryError(Errc::BadBuffer, "unknown byte order");
    Header h{order == 0, 0, false, false};
    uint32_t type = r.u32(h.big);
    h.z = (type & 0x80000000u) != 0;
    h.m = (type & 0x40000000u) != 0;
    type &= 0x0FFFFFFFu;
    uint32_t iso = type / 1000;
    if (iso == 1 || iso == 3) h.z = true;
    if (iso == 2 || iso == 3) h.m = true;
    h.base = type % 1000;
    return h;
  }
  Vertex vertex(const Header& h) {
    Vertex v;
    v.x = r.f64(h.big);
    v.y = r.f64(h.big);
    if (h.z) v.z = r.f64(h.big);
    if (h.m) v.m = r.f64(h.big);
    return v;
  }
  std::vector<Vertex> sequence(const Header& h) {
    uint64_t size = 8 * (2 + (h.z ? 1 : 0) + (h.m ? 1 : 0));
    int32_t n = r.count(size, h.big);
    std::vector<Vertex> pts;
    pts.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) pts.push_back(vertex(h));
    return pts;
  }
  // Reads one geometry into out, whose kind was fixed by the outermost type.
  void read(Geometry& out, bool nested) {
    Header h = header();
    if (!nested) {
      out.setZAware(h.z);
      out.setMAware(h.m);
    }
    switch (h.base) {
      case kPoint: {
        Vertex v = vertex(h);
        if (out.kind() != Kind::Point && out.kind() != Kind::Multipoint)
          throw GeometryError(Errc::BadBuffer, "mixed types");
        if (!std::isnan(v.x) || !std::isnan(v.y)) out.addVertex(v);
        return;
      }
      case kLine:
        if (out.kind() != Kind::Polyline) throw GeometryError(Errc::BadBuffer, "mixed types");
        out.addPart(sequence(h));
        return;
      case kPolygon: {
        if (out.kind() != Kind::Polygon) throw GeometryError(Errc::BadBuffer, "mixed types");
        int32_t rings = r.count(4, h.big);
        for (int32_t i = 0; i < rings; ++i) {
          std::vector<Vertex> ring = sequence(h);
          // Outer rings are stored clockwise, holes counter-clockwise, whatever the source did.
          bool clockwise = SignedArea2(ring) < 0;
          if (clockwise != (i == 0)) std::reverse(ring.begin(), ring.end());
          out.addPart(ring);
        }
        return;
      }
      case kMultiPoint:
      case kMultiLine:
      case kMultiPolygon: {
        if (nested) throw GeometryError(Errc::BadBuffer, "nested collections are not read");
        int32_t n = r.count(5, h.big);  // each member has at least its header
        for (int32_t i = 0; i < n; ++i) read(out, true);
        return;
      }
      default: throw GeometryError(Errc::BadBuffer, "unsupported well-known binary type");
    }
  }
};

Kind KindOfType(uint32_t base) {
  switch (base) {
    case kPoint: return Kind::Point;
    case kMultiPoint: return Kind::Multipoint;
    case kLine:
    case kMultiLine: return Kind::Polyline;
    case kPolygon:
    case kMultiPolygon: return Kind::Polygon;
    default: throw GeometryError(Errc::BadBuffer, "unsupported well-known binary type");
  }
}

}  // namespace

std::vector<uint8_t> ExportWkb(const Geometry& source) {
  const Geometry g = source.kind() == Kind::Envelope ? PolygonFromEnvelope(source) : source;
  Writer w{{}, g.zAware(), g.mAware()};
  switch (g.kind()) {
    case Kind::Point:
      w.header(kPoint);
      w.vertex(g.isEmpty() ? Vertex{kNaN, kNaN, kNaN, kNaN} : g.vertices().front());
      break;
    case Kind::Multipoint:
      w.header(kMultiPoint);
      w.w.u32(static_cast<uint32_t>(g.pointCount()));
      for (const Vertex& v : g.vertices()) {
        w.header(kPoint);
        w.vertex(v);
      }
      break;
    case Kind::Polyline:
      w.header(kMultiLine);
      w.w.u32(static_cast<uint32_t>(g.partCount()));
      for (int32_t p = 0; p < g.partCount(); ++p) {
        w.header(kLine);
        w.sequence(g.part(p));
      }
      break;
    case Kind::Polygon: {
      std::vector<RingGroup> groups = GroupRings(g);
      w.header(kMultiPolygon);
      w.w.u32(static_cast<uint32_t>(groups.size()));
      for (const RingGroup& group : groups) {
        w.header(kPolygon);
        w.w.u32(static_cast<uint32_t>(1 + group.holes.size()));
        w.sequence(g.part(group.outer));
        for (int32_t hole : group.holes) w.sequence(g.part(hole));
      }
      break;
    }
    default: throw GeometryError(Errc::NotSupported, "this kind has no well-known binary");
  }
  return std::move(w.w.bytes());
}

Geometry ImportWkb(const uint8_t* data, size_t size) {
  Reader peek{ByteReader(data, size)};
  Reader::Header h = peek.header();
  Geometry g(KindOfType(h.base));
  Reader reader{ByteReader(data, size)};
  reader.read(g, false);
  return g;
}

}  // namespace ovix::geometry
