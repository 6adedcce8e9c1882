// Small builders for test geometries.
#pragma once
#include <initializer_list>
#include <vector>

#include <geometry/geometry.h>

namespace ovix::geometry::testing {

struct XY {
  double x;
  double y;
};

inline std::vector<Vertex> Pts(std::initializer_list<XY> xy) {
  std::vector<Vertex> out;
  for (const XY& p : xy) out.push_back(Vertex{p.x, p.y});
  return out;
}

inline Geometry Parted(Kind kind, std::initializer_list<std::initializer_list<XY>> parts) {
  Geometry g(kind);
  for (const auto& part : parts) g.addPart(Pts(part));
  return g;
}

inline Geometry Line(std::initializer_list<std::initializer_list<XY>> parts) {
  return Parted(Kind::Polyline, parts);
}
inline Geometry Poly(std::initializer_list<std::initializer_list<XY>> rings) {
  return Parted(Kind::Polygon, rings);
}

inline Geometry Multi(std::initializer_list<XY> xy) {
  Geometry g(Kind::Multipoint);
  for (const Vertex& v : Pts(xy)) g.addVertex(v);
  return g;
}

}  // namespace ovix::geometry::testing
