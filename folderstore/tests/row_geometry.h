// Geometries, spatial references and field sets with a shape field for the row tests: shapes made
// from well-known binary, their vertices read back the same way, and fields with a geometry
// definition on a given grid.
#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <ids/geodatabase/geometry_def.h>
#include <ids/geometry/geometry.h>
#include <ids/geometry/shape.h>
#include <ids/geometry/spatial_reference.h>
#include <interfaces/geodatabase/geometry_def.h>
#include <interfaces/geometry/shape.h>
#include <interfaces/geometry/spatial_reference.h>

#include "table_schema.h"

namespace folderstore::row_geometry {

using folderstore::MakeField;

// One vertex: x, y, z, m (NaN where the shape has none).
using Vertex = std::array<double, 4>;

// A projected coordinate system (by its registry number) on the grid: origins and scales (units
// per unit of resolution) for XY, Z and M.
inline ComPtr<ISpatialReference> Grid(double xyOrigin, double xyScale, double zOrigin = 0,
                                      double zScale = 1, double mOrigin = 0, double mScale = 1,
                                      LONG code = 3857) {
  ComPtr<ISpatialReference> reference = MakeSpatialReference(code, xyOrigin, xyOrigin, xyScale);
  if (!reference || FAILED(reference->SetZFalseOriginAndUnits(zOrigin, zScale)) ||
      FAILED(reference->SetMFalseOriginAndUnits(mOrigin, mScale))) {
    return nullptr;
  }
  return reference;
}

// The field set of the fields as IFields2.
inline ComPtr<IFields2> MakeFields2(std::initializer_list<ComPtr<IField>> fields) {
  ComPtr<IFields> set = MakeFields(fields);
  return set ? QueryAs<IFields2>(set.get()) : nullptr;
}

// The fields and, last, a nullable shape field "SHAPE" of the type on the reference.
inline ComPtr<IFields2> FieldsWithShape(std::initializer_list<ComPtr<IField>> fields,
                                        ovixGeometryType type, bool hasZ, bool hasM,
                                        ISpatialReference* reference) {
  ComPtr<IFields> set = MakeFields(fields);
  ComPtr<IFieldsEdit> edit = set ? QueryAs<IFieldsEdit>(set.get()) : nullptr;
  ComPtr<IField> shape = MakeShapeField(L"SHAPE", type, reference, hasZ, hasM);
  if (!edit || !shape || FAILED(edit->AddField(shape.get()))) return nullptr;
  return QueryAs<IFields2>(set.get());
}

// Well-known binary (ISO z and m codes) of a point, a multipoint, a line string, a polygon or a
// multipolygon; `parts` holds the rings or lines, `nested` the polygons of a multipolygon.
struct Wkb {
  std::vector<uint8_t> bytes;
  bool z = false, m = false;
  void U32(uint32_t v) {
    uint8_t b[4];
    std::memcpy(b, &v, 4);
    bytes.insert(bytes.end(), b, b + 4);
  }
  void F64(double v) {
    uint8_t b[8];
    std::memcpy(b, &v, 8);
    bytes.insert(bytes.end(), b, b + 8);
  }
  void Header(uint32_t type) {
    bytes.push_back(1);
    U32(type + (z ? 1000 : 0) + (m ? 2000 : 0));
  }
  void Coords(const Vertex& v) {
    F64(v[0]);
    F64(v[1]);
    if (z) F64(v[2]);
    if (m) F64(v[3]);
  }
  void Points(const std::vector<Vertex>& points) {
    U32(static_cast<uint32_t>(points.size()));
    for (const Vertex& v : points) Coords(v);
  }
};

inline std::vector<uint8_t> PointWkb(const Vertex& v, bool z, bool m) {
  Wkb w{{}, z, m};
  w.Header(1);
  w.Coords(v);
  return w.bytes;
}
inline std::vector<uint8_t> MultiPointWkb(const std::vector<Vertex>& points, bool z, bool m) {
  Wkb w{{}, z, m};
  w.Header(4);
  w.U32(static_cast<uint32_t>(points.size()));
  for (const Vertex& v : points) {
    w.Header(1);
    w.Coords(v);
  }
  return w.bytes;
}
inline std::vector<uint8_t> MultiLineWkb(const std::vector<std::vector<Vertex>>& lines, bool z,
                                         bool m) {
  Wkb w{{}, z, m};
  w.Header(5);
  w.U32(static_cast<uint32_t>(lines.size()));
  for (const auto& line : lines) {
    w.Header(2);
    w.Points(line);
  }
  return w.bytes;
}
inline std::vector<uint8_t> MultiPolygonWkb(
    const std::vector<std::vector<std::vector<Vertex>>>& polygons, bool z, bool m) {
  Wkb w{{}, z, m};
  w.Header(6);
  w.U32(static_cast<uint32_t>(polygons.size()));
  for (const auto& rings : polygons) {
    w.Header(3);
    w.U32(static_cast<uint32_t>(rings.size()));
    for (const auto& ring : rings) w.Points(ring);
  }
  return w.bytes;
}

// A geometry made from well-known binary, on the spatial reference; empty on failure.
inline ComPtr<IGeometry> FromWkb(std::vector<uint8_t> bytes, ISpatialReference* reference) {
  auto factory = test_support::CreateObject<IGeometryFactory>(CLSID_GeometryEnvironment);
  ComPtr<IGeometry> geometry;
  LONG size = static_cast<LONG>(bytes.size());
  if (!factory || FAILED(factory->CreateGeometryFromWkb(&size, bytes.data(), geometry.put())))
    return nullptr;
  if (reference) geometry->putref_SpatialReference(reference);
  return geometry;
}

// An empty geometry of the class that holds shapes of the type (points, multipoints, lines, and
// polygons for any other type).
inline ComPtr<IGeometry> EmptyGeometry(ovixGeometryType type) {
  const CLSID* clsid = type == ovixGeometryPoint        ? &CLSID_Point
                       : type == ovixGeometryMultipoint ? &CLSID_Multipoint
                       : type == ovixGeometryPolyline   ? &CLSID_Polyline
                                                        : &CLSID_Polygon;
  return test_support::CreateObject<IGeometry>(*clsid);
}

// Reads well-known binary back into vertices (every coordinate the form carries), in order.
class WkbVertices {
 public:
  explicit WkbVertices(const std::vector<uint8_t>& bytes) : b_(bytes) { Geometry(); }
  std::vector<Vertex> vertices;
  bool ok = true;

 private:
  uint32_t U32() {
    uint32_t v = 0;
    if (at_ + 4 > b_.size()) {
      ok = false;
      return 0;
    }
    std::memcpy(&v, b_.data() + at_, 4);
    at_ += 4;
    return v;
  }
  double F64() {
    double v = 0;
    if (at_ + 8 > b_.size()) {
      ok = false;
      return 0;
    }
    std::memcpy(&v, b_.data() + at_, 8);
    at_ += 8;
    return v;
  }
  void Geometry() {
    if (!ok || at_ >= b_.size()) {
      ok = false;
      return;
    }
    ++at_;  // byte order: little-endian here
    uint32_t type = U32();
    bool z = (type & 0x80000000u) != 0, m = (type & 0x40000000u) != 0;
    type &= 0x0FFFFFFF;
    if (type / 1000 == 1 || type / 1000 == 3) z = true;
    if (type / 1000 == 2 || type / 1000 == 3) m = true;
    type %= 1000;
    auto point = [&] {
      Vertex v{F64(), F64(), NAN, NAN};
      if (z) v[2] = F64();
      if (m) v[3] = F64();
      vertices.push_back(v);
    };
    auto points = [&] {
      const uint32_t n = U32();
      for (uint32_t i = 0; i < n && ok; ++i) point();
    };
    switch (type) {
      case 1: point(); break;
      case 2: points(); break;
      case 3: {
        const uint32_t rings = U32();
        for (uint32_t i = 0; i < rings && ok; ++i) points();
        break;
      }
      case 4:
      case 5:
      case 6:
      case 7: {
        const uint32_t n = U32();
        for (uint32_t i = 0; i < n && ok; ++i) Geometry();
        break;
      }
      default: ok = false;
    }
  }
  const std::vector<uint8_t>& b_;
  size_t at_ = 0;
};

// The geometry's vertices through its well-known binary.
inline std::vector<Vertex> VerticesOf(IGeometry* geometry) {
  ComPtr<IWkb> wkb;
  if (!geometry || FAILED(geometry->QueryInterface(IID_IWkb, wkb.put_void()))) return {};
  LONG size = 0;
  if (FAILED(wkb->get_WkbSize(&size))) return {};
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (FAILED(wkb->ExportToWkb(&size, bytes.data()))) return {};
  return WkbVertices(bytes).vertices;
}

// Vertices in a fixed order, for comparing shapes whose rings may start or turn differently.
inline std::vector<Vertex> Sorted(std::vector<Vertex> vertices) {
  for (Vertex& v : vertices)
    for (double& d : v)
      if (std::isnan(d)) d = -1e300;  // NaN sorts as one value
  std::sort(vertices.begin(), vertices.end());
  return vertices;
}

}  // namespace folderstore::row_geometry
