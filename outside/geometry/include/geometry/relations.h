// Relational and topological operators over the topology library, with envelope pre-checks that
// answer without it when two boxes do not meet.
#pragma once
#include <string>
#include <vector>

#include <geometry/geometry.h>

namespace ovix::geometry {

enum class Relation { Equals, Disjoint, Intersects, Touches, Crosses, Within, Contains, Overlaps };

bool Relate(const Geometry& a, const Geometry& b, Relation relation);
// The intersection-matrix pattern test (nine characters of T, F, *, 0, 1, 2).
bool RelatePattern(const Geometry& a, const Geometry& b, const std::string& pattern);

// Simplicity with its reason: short or empty parts, self-intersections, ring orientation,
// duplicate multipoint vertices.
NonSimpleReason CheckSimple(const Geometry& g);
// Makes a geometry simple: drops repeated vertices and empty or degenerate parts; a polygon's
// rings are rebuilt by the topology library (overlaps dissolved, outer rings clockwise, holes
// counter-clockwise); a multipoint loses duplicate points.
void Simplify(Geometry& g);

// Cuts a polygon by a polyline: the pieces of the polygon, each a polygon, in the order the
// library gives them. Fewer than two pieces means the line did not cut it.
std::vector<Geometry> Cut(const Geometry& polygon, const Geometry& cutter);

enum class SetOperation { Intersection, Union, Difference, SymmetricDifference };
// The result has the kind of the lower-dimension operand for an intersection, of a otherwise.
Geometry Combine(const Geometry& a, const Geometry& b, SetOperation op);
Geometry Buffer(const Geometry& g, double distance);
Geometry ConvexHull(const Geometry& g);
Geometry Boundary(const Geometry& g);
// The centre of mass of a polygon's area (or a polyline's length, a multipoint's points).
Vertex Centroid(const Geometry& g);
// The shortest distance between two geometries.
double Distance(const Geometry& a, const Geometry& b);

}  // namespace ovix::geometry
