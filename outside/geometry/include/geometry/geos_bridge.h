// Conversion between the geometry model and the topology library's geometries, with the
// library's per-thread context. Rings are grouped into polygons by orientation: a clockwise ring
// is an outer ring, a counter-clockwise one a hole of the smallest outer ring holding it.
#pragma once
#include <geos_c.h>

#include <memory>

#include <geometry/geometry.h>

namespace ovix::geometry {

// The calling thread's context handle; created on first use and kept for the thread's life.
GEOSContextHandle_t GeosContext();

struct GeosDeleter {
  void operator()(GEOSGeometry* g) const;
};
using GeosPtr = std::unique_ptr<GEOSGeometry, GeosDeleter>;

// The library geometry of a point, multipoint, polyline, polygon or envelope (with z when
// z-aware). A multipatch throws NotSupported.
GeosPtr ToGeos(const Geometry& g);

// The geometry of the given kind made from a library result: points of any dimension for point
// kinds, lines for polylines, polygons for polygons (outer rings clockwise, holes
// counter-clockwise). Parts of other dimensions are dropped. z is kept when zAware.
Geometry FromGeos(const GEOSGeometry* g, Kind kind, bool zAware);

// Takes ownership of a result and throws Backend when the library failed.
GeosPtr Check(GEOSGeometry* result, const char* what);

// Outer rings with their holes, as indices of the polygon's parts.
struct RingGroup {
  int32_t outer;
  std::vector<int32_t> holes;
};
std::vector<RingGroup> GroupRings(const Geometry& polygon);

}  // namespace ovix::geometry
