// The geometry model: one value type for every kind of shape, with its vertex storage.
//
// A shape is a kind, awareness flags for z, m and point IDs, and a flat vertex list cut into parts
// (paths of a polyline, rings of a polygon, patches of a multipatch) by the index of each part's
// first vertex. An envelope keeps its box instead of vertices. Nothing here knows about COM; the
// component classes wrap these values.
#pragma once
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace ovix::geometry {

// Geometry kinds, numbered as the interfaces number them.
enum class Kind : int32_t {
  Null = 0,
  Point = 1,
  Multipoint = 2,
  Polyline = 3,
  Polygon = 4,
  Envelope = 5,
  MultiPatch = 9,
};

// Patch kinds of a multipatch part, numbered as the shape buffer stores them.
enum class PatchKind : int32_t {
  TriangleStrip = 0,
  TriangleFan = 1,
  OuterRing = 2,
  InnerRing = 3,
  FirstRing = 4,
  Ring = 5,
};

// Why a shape is not simple; 0 means it is.
enum class NonSimpleReason : int32_t {
  None = 0,
  SelfIntersections = 1,
  RingOrientation = 2,
  ShortSegments = 3,
  UnclosedRing = 4,
  EmptyPart = 5,
  DegenerateRing = 6,
  NotSimpleZs = 9,
  NotSimpleMultipoint = 10,
};

// Failures of the geometry engine. The component layer turns each into a result code.
enum class Errc {
  InvalidArgument,   // a caller's value is out of range or of the wrong kind
  BadBuffer,         // a shape buffer or well-known binary is truncated or inconsistent
  EmptyGeometry,     // the operation needs a non-empty geometry
  NotSupported,      // the operation does not apply to this kind
  ProjectionFailed,  // the coordinate operation could not be made or run
  Backend,           // the topology library reported a failure
};

class GeometryError : public std::runtime_error {
 public:
  GeometryError(Errc code, const std::string& what) : std::runtime_error(what), code_(code) {}
  Errc code() const { return code_; }

 private:
  Errc code_;
};

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A vertex. z and m start as not-a-number, which marks them as not given: a geometry that becomes
// z-aware without its Zs being set has non-simple Zs until they are.
struct Vertex {
  double x = 0;
  double y = 0;
  double z = kNaN;
  double m = kNaN;
  int32_t id = 0;
};

// An axis-aligned box. Empty when it holds no point (min > max).
struct Box {
  double xmin = std::numeric_limits<double>::infinity();
  double ymin = std::numeric_limits<double>::infinity();
  double xmax = -std::numeric_limits<double>::infinity();
  double ymax = -std::numeric_limits<double>::infinity();

  bool empty() const { return !(xmin <= xmax && ymin <= ymax); }
  void add(double x, double y) {
    if (std::isnan(x) || std::isnan(y)) return;
    xmin = std::min(xmin, x);
    ymin = std::min(ymin, y);
    xmax = std::max(xmax, x);
    ymax = std::max(ymax, y);
  }
  void add(const Box& b) {
    if (b.empty()) return;
    add(b.xmin, b.ymin);
    add(b.xmax, b.ymax);
  }
  bool intersects(const Box& b) const {
    return !empty() && !b.empty() && xmin <= b.xmax && b.xmin <= xmax && ymin <= b.ymax &&
           b.ymin <= ymax;
  }
  bool contains(const Box& b) const {
    return !empty() && !b.empty() && xmin <= b.xmin && b.xmax <= xmax && ymin <= b.ymin &&
           b.ymax <= ymax;
  }
  double width() const { return empty() ? 0 : xmax - xmin; }
  double height() const { return empty() ? 0 : ymax - ymin; }
};

// A range of z or m values; empty when no value was added.
struct Range {
  double min = std::numeric_limits<double>::infinity();
  double max = -std::numeric_limits<double>::infinity();
  bool empty() const { return !(min <= max); }
  void add(double v) {
    if (std::isnan(v)) return;
    min = std::min(min, v);
    max = std::max(max, v);
  }
};

class Geometry {
 public:
  Geometry() = default;
  explicit Geometry(Kind kind) : kind_(kind) {}

  static Geometry MakePoint(double x, double y);
  static Geometry MakeEnvelope(double xmin, double ymin, double xmax, double ymax);

  Kind kind() const { return kind_; }
  bool zAware() const { return zAware_; }
  bool mAware() const { return mAware_; }
  bool idAware() const { return idAware_; }
  void setZAware(bool on) { zAware_ = on; }
  void setMAware(bool on) { mAware_ = on; }
  void setIdAware(bool on) { idAware_ = on; }

  bool isEmpty() const;
  // Drops every vertex and part, keeping the kind and awareness.
  void setEmpty();

  // The bounding box of the vertices (or the envelope's own box).
  Box box() const;
  Range zRange() const;
  Range mRange() const;

  // Vertex storage.
  const std::vector<Vertex>& vertices() const { return vertices_; }
  std::vector<Vertex>& vertices() { return vertices_; }
  int32_t pointCount() const { return static_cast<int32_t>(vertices_.size()); }

  // Parts. A point or multipoint has none; a polyline, polygon or multipatch has at least one
  // when not empty.
  int32_t partCount() const { return static_cast<int32_t>(partStarts_.size()); }
  const std::vector<int32_t>& partStarts() const { return partStarts_; }
  const std::vector<PatchKind>& patchKinds() const { return patchKinds_; }
  int32_t partBegin(int32_t part) const;
  int32_t partEnd(int32_t part) const;
  // Appends a part made of the given vertices (a patch kind for multipatches).
  void addPart(const std::vector<Vertex>& points, PatchKind patch = PatchKind::Ring);
  std::vector<Vertex> part(int32_t index) const;
  // Replaces vertices and parts at once; starts must begin at 0 and rise.
  void setParts(std::vector<Vertex> vertices, std::vector<int32_t> starts,
                std::vector<PatchKind> patches = {});
  // Adds a vertex to a point or multipoint, or to the last part of a path-based shape.
  void addVertex(const Vertex& v);

  // Envelope storage (for Kind::Envelope).
  const Box& envelopeBox() const { return envelope_; }
  void setEnvelopeBox(const Box& b) { envelope_ = b; }
  Range& envelopeZ() { return envZ_; }
  Range& envelopeM() { return envM_; }
  const Range& envelopeZ() const { return envZ_; }
  const Range& envelopeM() const { return envM_; }

  // Exact equality of kind, awareness and every stored value (NaN equals NaN).
  bool identical(const Geometry& other) const;

 private:
  Kind kind_ = Kind::Null;
  bool zAware_ = false;
  bool mAware_ = false;
  bool idAware_ = false;
  std::vector<Vertex> vertices_;
  std::vector<int32_t> partStarts_;
  std::vector<PatchKind> patchKinds_;
  Box envelope_;
  Range envZ_;
  Range envM_;
};

}  // namespace ovix::geometry
