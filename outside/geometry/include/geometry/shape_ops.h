// Measures and transformations that work on the vertex storage directly: length, area, points
// along curves, moving, rotating and scaling, densifying and generalizing, splitting a polyline
// at a point. Relations and topology, which need the topology library, are elsewhere.
#pragma once
#include <geometry/geometry.h>

namespace ovix::geometry {

// The closed, clockwise polygon of an envelope's box (empty for an empty envelope).
Geometry PolygonFromEnvelope(const Geometry& envelope);
// The envelope of a geometry, with its z and m ranges.
Geometry EnvelopeOf(const Geometry& g);

// Twice the signed area of a ring by the shoelace formula: positive when counter-clockwise.
double SignedArea2(const std::vector<Vertex>& ring);

// Length of every path or ring boundary; 0 for points.
double Length(const Geometry& g);
// Area of a polygon (clockwise rings add, counter-clockwise rings subtract) or an envelope.
double Area(const Geometry& g);

// The point at a distance along a polyline's parts in order (or at a ratio of its length when
// asRatio). Distances outside the curve clamp to its ends unless extend is set, in which case the
// first or last segment is extended. z and m are interpolated.
Vertex PointAlong(const Geometry& polyline, double distance, bool asRatio, bool extend = false);

// Moves, rotates (counter-clockwise, radians, about an origin) or scales about an origin.
void Move(Geometry& g, double dx, double dy);
void Rotate(Geometry& g, double originX, double originY, double angle);
void Scale(Geometry& g, double originX, double originY, double sx, double sy);

// Inserts vertices so that no segment is longer than maxSegment, interpolating z and m.
void Densify(Geometry& g, double maxSegment);
// Drops vertices closer than tolerance to the simplified line (Douglas-Peucker, part by part);
// keeps each part's end points, and at least a triangle for a ring.
void Generalize(Geometry& g, double tolerance);

struct SplitResult {
  bool split = false;    // whether a part was split
  int32_t newPart = -1;  // index of the first part after the split point
};
// Splits the polyline part nearest to the point at the nearest location on it, when that location
// lies strictly inside the part and within tolerance of the point.
SplitResult SplitAtPoint(Geometry& polyline, double x, double y, double tolerance);

}  // namespace ovix::geometry
