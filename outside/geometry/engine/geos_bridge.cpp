#include <geometry/geos_bridge.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include <geometry/shape_ops.h>

namespace ovix::geometry {
namespace {

void IgnoreMessage(const char*, void*) {}

class Context {
 public:
  Context() : handle_(GEOS_init_r()) {
    GEOSContext_setNoticeMessageHandler_r(handle_, IgnoreMessage, nullptr);
    GEOSContext_setErrorMessageHandler_r(handle_, IgnoreMessage, nullptr);
  }
  ~Context() { GEOS_finish_r(handle_); }
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;
  GEOSContextHandle_t get() const { return handle_; }

 private:
  GEOSContextHandle_t handle_;
};

bool RingContains(const std::vector<Vertex>& ring, double x, double y) {
  bool inside = false;
  for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const Vertex& a = ring[i];
    const Vertex& b = ring[j];
    if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

enum class SequenceOf { Point, Line, Ring };

GEOSCoordSequence* MakeSequence(const std::vector<Vertex>& pts, bool z, SequenceOf what) {
  bool closeRing = what == SequenceOf::Ring;
  GEOSContextHandle_t h = GeosContext();
  std::vector<Vertex> v = pts;
  if (closeRing && !v.empty() && (v.front().x != v.back().x || v.front().y != v.back().y))
    v.push_back(v.front());
  // The library wants a line of two points or more, a ring of four or more: a degenerate part
  // is padded with copies of its last point so that relations still see where it is.
  size_t minimum = closeRing ? 4 : what == SequenceOf::Line ? 2 : 1;
  while (!v.empty() && v.size() < minimum) v.push_back(v.back());
  GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned>(v.size()), z ? 3 : 2);
  if (!seq) throw GeometryError(Errc::Backend, "cannot make a coordinate sequence");
  for (size_t i = 0; i < v.size(); ++i) {
    auto u = static_cast<unsigned>(i);
    if (z)
      GEOSCoordSeq_setXYZ_r(h, seq, u, v[i].x, v[i].y, v[i].z);
    else
      GEOSCoordSeq_setXY_r(h, seq, u, v[i].x, v[i].y);
  }
  return seq;
}

GEOSGeometry* MakePoint(const Vertex& v, bool z) {
  return GEOSGeom_createPoint_r(GeosContext(), MakeSequence({v}, z, SequenceOf::Point));
}

// Hands the items over to a new collection; the library owns them from then on, also when it
// fails to make the collection.
GEOSGeometry* MakeCollection(int type, std::vector<GeosPtr>& items) {
  std::vector<GEOSGeometry*> raw;
  raw.reserve(items.size());
  for (GeosPtr& item : items) raw.push_back(item.release());
  items.clear();
  return GEOSGeom_createCollection_r(GeosContext(), type, raw.data(),
                                     static_cast<unsigned>(raw.size()));
}

void ReadSequence(const GEOSCoordSequence* seq, bool z, std::vector<Vertex>& out) {
  GEOSContextHandle_t h = GeosContext();
  unsigned n = 0;
  GEOSCoordSeq_getSize_r(h, seq, &n);
  unsigned dims = 2;
  GEOSCoordSeq_getDimensions_r(h, seq, &dims);
  for (unsigned i = 0; i < n; ++i) {
    Vertex v;
    GEOSCoordSeq_getXY_r(h, seq, i, &v.x, &v.y);
    if (z && dims >= 3) GEOSCoordSeq_getZ_r(h, seq, i, &v.z);
    out.push_back(v);
  }
}

void Collect(const GEOSGeometry* g, Geometry& out, bool z) {
  GEOSContextHandle_t h = GeosContext();
  int type = GEOSGeomTypeId_r(h, g);
  if (GEOSisEmpty_r(h, g) == 1) return;
  switch (type) {
    case GEOS_POINT:
      if (out.kind() == Kind::Point || out.kind() == Kind::Multipoint) {
        std::vector<Vertex> v;
        ReadSequence(GEOSGeom_getCoordSeq_r(h, g), z, v);
        for (const Vertex& p : v) out.addVertex(p);
      }
      return;
    case GEOS_LINESTRING:
    case GEOS_LINEARRING:
      if (out.kind() == Kind::Polyline) {
        std::vector<Vertex> v;
        ReadSequence(GEOSGeom_getCoordSeq_r(h, g), z, v);
        out.addPart(v);
      }
      return;
    case GEOS_POLYGON:
      if (out.kind() == Kind::Polygon) {
        int holes = GEOSGetNumInteriorRings_r(h, g);
        for (int i = -1; i < holes; ++i) {
          const GEOSGeometry* ring =
              i < 0 ? GEOSGetExteriorRing_r(h, g) : GEOSGetInteriorRingN_r(h, g, i);
          std::vector<Vertex> v;
          ReadSequence(GEOSGeom_getCoordSeq_r(h, ring), z, v);
          bool clockwise = SignedArea2(v) < 0;
          if (clockwise != (i < 0)) std::reverse(v.begin(), v.end());
          out.addPart(v);
        }
      }
      return;
    default: {
      int n = GEOSGetNumGeometries_r(h, g);
      for (int i = 0; i < n; ++i) Collect(GEOSGetGeometryN_r(h, g, i), out, z);
    }
  }
}

}  // namespace

GEOSContextHandle_t GeosContext() {
  thread_local Context context;
  return context.get();
}

void GeosDeleter::operator()(GEOSGeometry* g) const {
  if (g) GEOSGeom_destroy_r(GeosContext(), g);
}

GeosPtr Check(GEOSGeometry* result, const char* what) {
  if (!result) throw GeometryError(Errc::Backend, what);
  return GeosPtr(result);
}

std::vector<RingGroup> GroupRings(const Geometry& polygon) {
  std::vector<RingGroup> groups;
  std::vector<int32_t> holes;
  std::vector<double> outerArea;
  for (int32_t p = 0; p < polygon.partCount(); ++p) {
    double a2 = SignedArea2(polygon.part(p));
    if (a2 < 0) {
      groups.push_back({p, {}});
      outerArea.push_back(-a2);
    } else {
      holes.push_back(p);
    }
  }
  for (int32_t hole : holes) {
    std::vector<Vertex> ring = polygon.part(hole);
    int best = -1;
    if (!ring.empty()) {
      for (size_t g = 0; g < groups.size(); ++g) {
        std::vector<Vertex> outer = polygon.part(groups[g].outer);
        if (RingContains(outer, ring.front().x, ring.front().y) &&
            (best < 0 || outerArea[g] < outerArea[static_cast<size_t>(best)]))
          best = static_cast<int>(g);
      }
    }
    // A counter-clockwise ring that no outer ring holds stands as a polygon of its own.
    if (best < 0) {
      groups.push_back({hole, {}});
      outerArea.push_back(std::abs(SignedArea2(ring)));
    } else
      groups[static_cast<size_t>(best)].holes.push_back(hole);
  }
  return groups;
}

GeosPtr ToGeos(const Geometry& source) {
  GEOSContextHandle_t h = GeosContext();
  bool z = source.zAware();
  switch (source.kind()) {
    case Kind::Null:
      return Check(GEOSGeom_createEmptyCollection_r(h, GEOS_GEOMETRYCOLLECTION), "empty geometry");
    case Kind::Point:
      if (source.isEmpty()) return Check(GEOSGeom_createEmptyPoint_r(h), "empty point");
      return Check(MakePoint(source.vertices().front(), z), "point");
    case Kind::Multipoint: {
      std::vector<GeosPtr> items;
      for (const Vertex& v : source.vertices()) items.push_back(Check(MakePoint(v, z), "point"));
      return Check(MakeCollection(GEOS_MULTIPOINT, items), "multipoint");
    }
    case Kind::Polyline: {
      std::vector<GeosPtr> items;
      for (int32_t p = 0; p < source.partCount(); ++p) {
        std::vector<Vertex> part = source.part(p);
        if (part.empty()) continue;
        items.push_back(
            Check(GEOSGeom_createLineString_r(h, MakeSequence(part, z, SequenceOf::Line)), "path"));
      }
      // A single path stands alone, as the library relates a lone line and a one-line collection
      // differently in degenerate cases.
      if (items.size() == 1) return std::move(items.front());
      return Check(MakeCollection(GEOS_MULTILINESTRING, items), "polyline");
    }
    case Kind::Envelope: {
      // A box without width or height is the point or the line it has shrunk to.
      const Box& b = source.envelopeBox();
      if (!source.isEmpty() && (b.width() == 0 || b.height() == 0)) {
        Geometry shrunk(b.width() == 0 && b.height() == 0 ? Kind::Point : Kind::Polyline);
        if (shrunk.kind() == Kind::Point)
          shrunk.addVertex(Vertex{b.xmin, b.ymin});
        else
          shrunk.addPart({Vertex{b.xmin, b.ymin}, Vertex{b.xmax, b.ymax}});
        return ToGeos(shrunk);
      }
      return ToGeos(PolygonFromEnvelope(source));
    }
    case Kind::Polygon: {
      std::vector<GeosPtr> polys;
      for (const RingGroup& group : GroupRings(source)) {
        std::vector<Vertex> outer = source.part(group.outer);
        if (outer.empty()) continue;
        GeosPtr shell =
            Check(GEOSGeom_createLinearRing_r(h, MakeSequence(outer, z, SequenceOf::Ring)), "ring");
        std::vector<GeosPtr> holes;
        for (int32_t hole : group.holes) {
          std::vector<Vertex> ring = source.part(hole);
          if (!ring.empty())
            holes.push_back(Check(
                GEOSGeom_createLinearRing_r(h, MakeSequence(ring, z, SequenceOf::Ring)), "ring"));
        }
        // The polygon takes the rings over, also when it fails.
        std::vector<GEOSGeometry*> raw;
        for (GeosPtr& hole : holes) raw.push_back(hole.release());
        polys.push_back(Check(GEOSGeom_createPolygon_r(h, shell.release(), raw.data(),
                                                       static_cast<unsigned>(raw.size())),
                              "polygon"));
      }
      if (polys.size() == 1) return std::move(polys.front());
      return Check(MakeCollection(GEOS_MULTIPOLYGON, polys), "polygon");
    }
    case Kind::MultiPatch: break;
  }
  throw GeometryError(Errc::NotSupported, "this kind has no topology");
}

Geometry FromGeos(const GEOSGeometry* g, Kind kind, bool zAware) {
  Geometry out(kind);
  out.setZAware(zAware);
  if (g) Collect(g, out, zAware);
  return out;
}

}  // namespace ovix::geometry
