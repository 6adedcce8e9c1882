// Reads geometries through the topology library's own WKT and WKB readers, so that tests can set
// the engine's answers against the library's.
#pragma once
#include <geos_c.h>

#include <string>
#include <vector>

#include <geometry/geos_bridge.h>
#include <geometry/wkb.h>

namespace ovix::geometry::testing {

inline GeosPtr FromWkt(const std::string& wkt) {
  GEOSWKTReader* reader = GEOSWKTReader_create_r(GeosContext());
  GEOSGeometry* g = GEOSWKTReader_read_r(GeosContext(), reader, wkt.c_str());
  GEOSWKTReader_destroy_r(GeosContext(), reader);
  return GeosPtr(g);
}

inline std::vector<uint8_t> ToWkb(const GEOSGeometry* g) {
  GEOSWKBWriter* writer = GEOSWKBWriter_create_r(GeosContext());
  GEOSWKBWriter_setByteOrder_r(GeosContext(), writer, GEOS_WKB_XDR);
  GEOSWKBWriter_setOutputDimension_r(GeosContext(), writer, 3);  // big-endian, to read both orders
  size_t size = 0;
  unsigned char* buf = GEOSWKBWriter_write_r(GeosContext(), writer, g, &size);
  std::vector<uint8_t> out(buf, buf + size);
  GEOSFree_r(GeosContext(), buf);
  GEOSWKBWriter_destroy_r(GeosContext(), writer);
  return out;
}

// The engine's geometry of a WKT text, read through the library's WKB.
inline Geometry EngineFromWkt(const std::string& wkt) {
  GeosPtr g = FromWkt(wkt);
  std::vector<uint8_t> wkb = ToWkb(g.get());
  return ImportWkb(wkb.data(), wkb.size());
}

}  // namespace ovix::geometry::testing
