// The shape buffer: the binary form of one shape as a shapefile record stores it (little-endian
// shape type followed by the shape's content), for null, point, multipoint, polyline, polygon and
// multipatch shapes with their z and m variants.
#pragma once
#include <cstdint>
#include <vector>

#include <geometry/geometry.h>

namespace ovix::geometry {

// Shape-type codes of the buffer.
enum class ShapeType : int32_t {
  Null = 0,
  Point = 1,
  Polyline = 3,
  Polygon = 5,
  Multipoint = 8,
  PointZ = 11,
  PolylineZ = 13,
  PolygonZ = 15,
  MultipointZ = 18,
  PointM = 21,
  PolylineM = 23,
  PolygonM = 25,
  MultipointM = 28,
  MultiPatch = 31,
  // Z without M, as the extended codes write it; read like their z-and-m counterparts.
  PointZOnly = 9,
  PolylineZOnly = 10,
  PolygonZOnly = 19,
  MultipointZOnly = 20,
  MultiPatchZOnly = 32,
};

// The shape type that a geometry is written as: its kind with z (and optional m) when z-aware,
// with m when only m-aware. An empty geometry is written as a null shape.
ShapeType ShapeTypeOf(const Geometry& g);

// Writes the buffer. An envelope is written as the polygon of its box.
std::vector<uint8_t> ExportShape(const Geometry& g);

// Reads a buffer; every count and offset is checked against the buffer's length, and a truncated
// or inconsistent buffer throws GeometryError(Errc::BadBuffer). A null shape gives an empty
// geometry of Kind::Null. A z shape that carries the optional m section comes back m-aware.
Geometry ImportShape(const uint8_t* data, size_t size);

}  // namespace ovix::geometry
