// The persisted form of a geometry value: every vertex with its z, m and ID, the parts and patch
// kinds, or an envelope's box and ranges. Reading checks every count against the bytes left.
#pragma once
#include <cstdint>
#include <vector>

#include <geometry/geometry.h>

namespace ovix::geometry {

std::vector<uint8_t> SerializeGeometry(const Geometry& g);
Geometry DeserializeGeometry(const uint8_t* data, size_t size);

}  // namespace ovix::geometry
