#include <geometry/relations.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include <geometry/geos_bridge.h>
#include <geometry/shape_ops.h>

namespace ovix::geometry {
namespace {

bool Answer(char result) {
  if (result == 2) throw GeometryError(Errc::Backend, "relation failed");
  return result == 1;
}

int Dimension(Kind k) {
  switch (k) {
    case Kind::Point:
    case Kind::Multipoint: return 0;
    case Kind::Polyline: return 1;
    default: return 2;
  }
}

bool SamePoint(const Vertex& a, const Vertex& b) { return a.x == b.x && a.y == b.y; }

// Removes consecutive repeated vertices of a part (keeping a ring's closing vertex).
std::vector<Vertex> DropRepeats(const std::vector<Vertex>& part) {
  std::vector<Vertex> out;
  for (const Vertex& v : part)
    if (out.empty() || !SamePoint(out.back(), v)) out.push_back(v);
  return out;
}

bool Collinear(const std::vector<Vertex>& pts) {
  for (size_t i = 2; i < pts.size(); ++i) {
    const Vertex& a = pts[0];
    if ((pts[1].x - a.x) * (pts[i].y - a.y) != (pts[1].y - a.y) * (pts[i].x - a.x)) return false;
  }
  return true;
}

}  // namespace

bool Relate(const Geometry& a, const Geometry& b, Relation relation) {
  if (a.kind() == Kind::Null || b.kind() == Kind::Null) return relation == Relation::Disjoint;
  Box ba = a.box();
  Box bb = b.box();
  if (!a.isEmpty() && !b.isEmpty() && !ba.intersects(bb)) return relation == Relation::Disjoint;
  if (!a.isEmpty() && !b.isEmpty()) {
    if ((relation == Relation::Within && !bb.contains(ba)) ||
        (relation == Relation::Contains && !ba.contains(bb)))
      return false;
  }
  GEOSContextHandle_t h = GeosContext();
  GeosPtr ga = ToGeos(a);
  GeosPtr gb = ToGeos(b);
  switch (relation) {
    case Relation::Equals: return Answer(GEOSEquals_r(h, ga.get(), gb.get()));
    case Relation::Disjoint: return Answer(GEOSDisjoint_r(h, ga.get(), gb.get()));
    case Relation::Intersects: return Answer(GEOSIntersects_r(h, ga.get(), gb.get()));
    case Relation::Touches: return Answer(GEOSTouches_r(h, ga.get(), gb.get()));
    case Relation::Crosses: return Answer(GEOSCrosses_r(h, ga.get(), gb.get()));
    case Relation::Within: return Answer(GEOSWithin_r(h, ga.get(), gb.get()));
    case Relation::Contains: return Answer(GEOSContains_r(h, ga.get(), gb.get()));
    case Relation::Overlaps: return Answer(GEOSOverlaps_r(h, ga.get(), gb.get()));
  }
  return false;
}

bool RelatePattern(const Geometry& a, const Geometry& b, const std::string& pattern) {
  if (pattern.size() != 9 || !std::all_of(pattern.begin(), pattern.end(), [](char c) {
        return std::string("TF*012tf").find(c) != std::string::npos;
      }))
    throw GeometryError(Errc::InvalidArgument,
                        "a relation pattern has nine characters of T, F, *, 0, 1, 2");
  std::string upper = pattern;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  GeosPtr ga = ToGeos(a);
  GeosPtr gb = ToGeos(b);
  return Answer(GEOSRelatePattern_r(GeosContext(), ga.get(), gb.get(), upper.c_str()));
}

NonSimpleReason CheckSimple(const Geometry& g) {
  switch (g.kind()) {
    case Kind::Multipoint: {
      std::vector<std::pair<double, double>> xy;
      for (const Vertex& v : g.vertices()) xy.emplace_back(v.x, v.y);
      std::sort(xy.begin(), xy.end());
      return std::adjacent_find(xy.begin(), xy.end()) == xy.end()
                 ? NonSimpleReason::None
                 : NonSimpleReason::NotSimpleMultipoint;
    }
    case Kind::Polyline:
      for (int32_t p = 0; p < g.partCount(); ++p) {
        std::vector<Vertex> part = g.part(p);
        if (part.empty()) return NonSimpleReason::EmptyPart;
        if (DropRepeats(part).size() != part.size()) return NonSimpleReason::ShortSegments;
        if (part.size() < 2) return NonSimpleReason::EmptyPart;
      }
      return NonSimpleReason::None;
    case Kind::Polygon: {
      for (int32_t p = 0; p < g.partCount(); ++p) {
        std::vector<Vertex> ring = g.part(p);
        if (ring.empty()) return NonSimpleReason::EmptyPart;
        if (!SamePoint(ring.front(), ring.back())) return NonSimpleReason::UnclosedRing;
        if (DropRepeats(ring).size() != ring.size()) return NonSimpleReason::ShortSegments;
        if (ring.size() < 4) return NonSimpleReason::DegenerateRing;
        // No area: a flat ring is degenerate, a ring that crosses itself into equal lobes is not.
        if (SignedArea2(ring) == 0)
          return Collinear(ring) ? NonSimpleReason::DegenerateRing
                                 : NonSimpleReason::SelfIntersections;
      }
      // An outer ring must be clockwise: a polygon whose rings are all counter-clockwise is
      // inside out.
      std::vector<RingGroup> groups = GroupRings(g);
      for (const RingGroup& group : groups)
        if (SignedArea2(g.part(group.outer)) > 0) return NonSimpleReason::RingOrientation;
      GeosPtr geos = ToGeos(g);
      char valid = GEOSisValid_r(GeosContext(), geos.get());
      if (valid == 2) throw GeometryError(Errc::Backend, "validity test failed");
      return valid == 1 ? NonSimpleReason::None : NonSimpleReason::SelfIntersections;
    }
    default: return NonSimpleReason::None;
  }
}

void Simplify(Geometry& g) {
  switch (g.kind()) {
    case Kind::Multipoint: {
      std::vector<Vertex> out;
      for (const Vertex& v : g.vertices())
        if (std::none_of(out.begin(), out.end(), [&](const Vertex& o) { return SamePoint(o, v); }))
          out.push_back(v);
      g.vertices() = std::move(out);
      return;
    }
    case Kind::Polyline: {
      Geometry out(Kind::Polyline);
      for (int32_t p = 0; p < g.partCount(); ++p) {
        std::vector<Vertex> part = DropRepeats(g.part(p));
        if (part.size() >= 2) out.addPart(part);
      }
      g.setParts(out.vertices(), out.partStarts());
      return;
    }
    case Kind::Polygon: {
      if (g.isEmpty()) return;
      // Repeated vertices and degenerate rings go first, then the library rebuilds the area.
      Geometry cleaned(Kind::Polygon);
      cleaned.setZAware(g.zAware());
      for (int32_t p = 0; p < g.partCount(); ++p) {
        std::vector<Vertex> ring = DropRepeats(g.part(p));
        if (ring.size() >= 3 && !SamePoint(ring.front(), ring.back())) ring.push_back(ring.front());
        if (ring.size() >= 4 && SignedArea2(ring) != 0) cleaned.addPart(ring);
      }
      // Each outer ring with its holes is repaired on its own, then overlapping areas merge.
      GEOSContextHandle_t h = GeosContext();
      std::vector<GEOSGeometry*> repaired;
      for (const RingGroup& group : GroupRings(cleaned)) {
        Geometry one(Kind::Polygon);
        one.setZAware(g.zAware());
        one.addPart(cleaned.part(group.outer));
        for (int32_t hole : group.holes) one.addPart(cleaned.part(hole));
        GeosPtr geos = ToGeos(one);
        GEOSGeometry* fixed = GEOSMakeValid_r(h, geos.get());
        if (!fixed) {
          for (GEOSGeometry* r : repaired) GEOSGeom_destroy_r(h, r);
          throw GeometryError(Errc::Backend, "make valid");
        }
        repaired.push_back(fixed);
      }
      GeosPtr all = Check(GEOSGeom_createCollection_r(h, GEOS_GEOMETRYCOLLECTION, repaired.data(),
                                                      static_cast<unsigned>(repaired.size())),
                          "collect");
      GeosPtr merged = Check(GEOSUnaryUnion_r(h, all.get()), "union");
      Geometry rebuilt = FromGeos(merged.get(), Kind::Polygon, g.zAware());
      g.setParts(rebuilt.vertices(), rebuilt.partStarts());
      return;
    }
    default: return;
  }
}

std::vector<Geometry> Cut(const Geometry& polygon, const Geometry& cutter) {
  if (polygon.kind() != Kind::Polygon || cutter.kind() != Kind::Polyline)
    throw GeometryError(Errc::InvalidArgument, "a polygon is cut by a polyline");
  std::vector<Geometry> pieces;
  if (polygon.isEmpty() || cutter.isEmpty() || !polygon.box().intersects(cutter.box()))
    return pieces;
  GEOSContextHandle_t h = GeosContext();
  GeosPtr area = ToGeos(polygon);
  GeosPtr line = ToGeos(cutter);
  // Node the polygon's boundary with the cutter, polygonize, and keep the faces inside the area.
  GeosPtr boundary = Check(GEOSBoundary_r(h, area.get()), "boundary");
  GeosPtr both = Check(GEOSUnion_r(h, boundary.get(), line.get()), "node");
  const GEOSGeometry* lines[] = {both.get()};
  GeosPtr faces = Check(GEOSPolygonize_r(h, lines, 1), "polygonize");
  int n = GEOSGetNumGeometries_r(h, faces.get());
  for (int i = 0; i < n; ++i) {
    const GEOSGeometry* face = GEOSGetGeometryN_r(h, faces.get(), i);
    GeosPtr inside = Check(GEOSPointOnSurface_r(h, face), "point on surface");
    if (Answer(GEOSContains_r(h, area.get(), inside.get())))
      pieces.push_back(FromGeos(face, Kind::Polygon, polygon.zAware()));
  }
  if (pieces.size() < 2) pieces.clear();
  return pieces;
}

Geometry Combine(const Geometry& a, const Geometry& b, SetOperation op) {
  GEOSContextHandle_t h = GeosContext();
  GeosPtr ga = ToGeos(a);
  GeosPtr gb = ToGeos(b);
  GEOSGeometry* r = nullptr;
  Kind kind = a.kind() == Kind::Envelope ? Kind::Polygon : a.kind();
  switch (op) {
    case SetOperation::Intersection:
      r = GEOSIntersection_r(h, ga.get(), gb.get());
      if (Dimension(b.kind()) < Dimension(kind)) kind = b.kind();
      break;
    case SetOperation::Union: r = GEOSUnion_r(h, ga.get(), gb.get()); break;
    case SetOperation::Difference: r = GEOSDifference_r(h, ga.get(), gb.get()); break;
    case SetOperation::SymmetricDifference: r = GEOSSymDifference_r(h, ga.get(), gb.get()); break;
  }
  GeosPtr result = Check(r, "set operation");
  if (kind == Kind::Point) kind = Kind::Multipoint;
  return FromGeos(result.get(), kind, a.zAware());
}

Geometry Buffer(const Geometry& g, double distance) {
  GeosPtr geos = ToGeos(g);
  GeosPtr result = Check(GEOSBuffer_r(GeosContext(), geos.get(), distance, 8), "buffer");
  return FromGeos(result.get(), Kind::Polygon, false);
}

Geometry ConvexHull(const Geometry& g) {
  GeosPtr geos = ToGeos(g);
  GeosPtr result = Check(GEOSConvexHull_r(GeosContext(), geos.get()), "convex hull");
  int dim = GEOSGeom_getDimensions_r(GeosContext(), result.get());
  Kind kind = dim == 2 ? Kind::Polygon : dim == 1 ? Kind::Polyline : Kind::Multipoint;
  return FromGeos(result.get(), kind, g.zAware());
}

Geometry Boundary(const Geometry& g) {
  GeosPtr geos = ToGeos(g);
  GeosPtr result = Check(GEOSBoundary_r(GeosContext(), geos.get()), "boundary");
  Kind kind = g.kind() == Kind::Polyline ? Kind::Multipoint : Kind::Polyline;
  return FromGeos(result.get(), kind, g.zAware());
}

Vertex Centroid(const Geometry& g) {
  if (g.isEmpty()) throw GeometryError(Errc::EmptyGeometry, "an empty geometry has no centroid");
  GeosPtr geos = ToGeos(g);
  GeosPtr c = Check(GEOSGetCentroid_r(GeosContext(), geos.get()), "centroid");
  Vertex v;
  if (GEOSGeomGetX_r(GeosContext(), c.get(), &v.x) != 1 ||
      GEOSGeomGetY_r(GeosContext(), c.get(), &v.y) != 1)
    throw GeometryError(Errc::Backend, "centroid");
  return v;
}

double Distance(const Geometry& a, const Geometry& b) {
  if (a.isEmpty() || b.isEmpty()) return 0;
  GeosPtr ga = ToGeos(a);
  GeosPtr gb = ToGeos(b);
  double d = 0;
  if (GEOSDistance_r(GeosContext(), ga.get(), gb.get(), &d) != 1)
    throw GeometryError(Errc::Backend, "distance");
  return d;
}

}  // namespace ovix::geometry
