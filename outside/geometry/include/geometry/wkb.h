// Well-known binary. Written little-endian in the ISO form (z adds 1000 to the type, m 2000): a
// point as Point, a multipoint as MultiPoint, a polyline as MultiLineString, a polygon (and an
// envelope) as MultiPolygon with its rings grouped. Read in either byte order, single or multi
// forms, with the ISO or the extended z/m flags; every count is checked against the buffer.
#pragma once
#include <cstdint>
#include <vector>

#include <geometry/geometry.h>

namespace ovix::geometry {

std::vector<uint8_t> ExportWkb(const Geometry& g);
Geometry ImportWkb(const uint8_t* data, size_t size);

}  // namespace ovix::geometry
