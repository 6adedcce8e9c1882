#include <geometry/geometry.h>

#include <algorithm>
#include <cstring>

namespace ovix::geometry {

Geometry Geometry::MakePoint(double x, double y) {
  Geometry g(Kind::Point);
  g.vertices_.push_back(Vertex{x, y});
  return g;
}

Geometry Geometry::MakeEnvelope(double xmin, double ymin, double xmax, double ymax) {
  Geometry g(Kind::Envelope);
  Box b;
  b.add(xmin, ymin);
  b.add(xmax, ymax);
  g.envelope_ = b;
  return g;
}

bool Geometry::isEmpty() const {
  if (kind_ == Kind::Envelope) return envelope_.empty();
  // A point whose coordinates are not numbers holds no location.
  if (kind_ == Kind::Point)
    return vertices_.empty() || std::isnan(vertices_[0].x) || std::isnan(vertices_[0].y);
  return vertices_.empty();
}

void Geometry::setEmpty() {
  vertices_.clear();
  partStarts_.clear();
  patchKinds_.clear();
  envelope_ = Box{};
  envZ_ = Range{};
  envM_ = Range{};
}

Box Geometry::box() const {
  if (kind_ == Kind::Envelope) return envelope_;
  Box b;
  for (const Vertex& v : vertices_) b.add(v.x, v.y);
  return b;
}

Range Geometry::zRange() const {
  if (kind_ == Kind::Envelope) return envZ_;
  Range r;
  for (const Vertex& v : vertices_) r.add(v.z);
  return r;
}

Range Geometry::mRange() const {
  if (kind_ == Kind::Envelope) return envM_;
  Range r;
  for (const Vertex& v : vertices_) r.add(v.m);
  return r;
}

int32_t Geometry::partBegin(int32_t part) const {
  if (part < 0 || part >= partCount())
    throw GeometryError(Errc::InvalidArgument, "part index out of range");
  return partStarts_[static_cast<size_t>(part)];
}

int32_t Geometry::partEnd(int32_t part) const {
  if (part < 0 || part >= partCount())
    throw GeometryError(Errc::InvalidArgument, "part index out of range");
  return part + 1 < partCount() ? partStarts_[static_cast<size_t>(part) + 1] : pointCount();
}

void Geometry::addPart(const std::vector<Vertex>& points, PatchKind patch) {
  if (kind_ != Kind::Polyline && kind_ != Kind::Polygon && kind_ != Kind::MultiPatch)
    throw GeometryError(Errc::NotSupported, "this kind has no parts");
  partStarts_.push_back(pointCount());
  if (kind_ == Kind::MultiPatch) patchKinds_.push_back(patch);
  vertices_.insert(vertices_.end(), points.begin(), points.end());
}

std::vector<Vertex> Geometry::part(int32_t index) const {
  return {vertices_.begin() + partBegin(index), vertices_.begin() + partEnd(index)};
}

void Geometry::setParts(std::vector<Vertex> vertices, std::vector<int32_t> starts,
                        std::vector<PatchKind> patches) {
  for (size_t i = 0; i < starts.size(); ++i) {
    bool ok = i == 0 ? starts[i] == 0 : starts[i] >= starts[i - 1];
    if (!ok || starts[i] > static_cast<int32_t>(vertices.size()))
      throw GeometryError(Errc::InvalidArgument, "part starts out of order");
  }
  if (starts.empty() && !vertices.empty() && kind_ != Kind::Point && kind_ != Kind::Multipoint)
    throw GeometryError(Errc::InvalidArgument, "vertices without a part");
  if (kind_ == Kind::MultiPatch && patches.size() != starts.size())
    throw GeometryError(Errc::InvalidArgument, "every patch needs a kind");
  vertices_ = std::move(vertices);
  partStarts_ = std::move(starts);
  patchKinds_ = kind_ == Kind::MultiPatch ? std::move(patches) : std::vector<PatchKind>{};
}

void Geometry::addVertex(const Vertex& v) {
  switch (kind_) {
    case Kind::Point: vertices_.assign(1, v); return;
    case Kind::Multipoint: vertices_.push_back(v); return;
    case Kind::Polyline:
    case Kind::Polygon:
    case Kind::MultiPatch:
      if (partStarts_.empty()) {
        partStarts_.push_back(0);
        if (kind_ == Kind::MultiPatch) patchKinds_.push_back(PatchKind::Ring);
      }
      vertices_.push_back(v);
      return;
    default: throw GeometryError(Errc::NotSupported, "this kind has no vertices");
  }
}

namespace {
bool SameDouble(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0 || a == b || (std::isnan(a) && std::isnan(b));
}
bool SameRange(const Range& a, const Range& b) {
  return SameDouble(a.min, b.min) && SameDouble(a.max, b.max);
}
}  // namespace

bool Geometry::identical(const Geometry& o) const {
  if (kind_ != o.kind_ || zAware_ != o.zAware_ || mAware_ != o.mAware_ || idAware_ != o.idAware_)
    return false;
  if (partStarts_ != o.partStarts_ || patchKinds_ != o.patchKinds_) return false;
  if (kind_ == Kind::Envelope) {
    if (isEmpty() != o.isEmpty()) return false;
    if (!isEmpty() && !(SameDouble(envelope_.xmin, o.envelope_.xmin) &&
                        SameDouble(envelope_.ymin, o.envelope_.ymin) &&
                        SameDouble(envelope_.xmax, o.envelope_.xmax) &&
                        SameDouble(envelope_.ymax, o.envelope_.ymax)))
      return false;
    return SameRange(envZ_, o.envZ_) && SameRange(envM_, o.envM_);
  }
  if (vertices_.size() != o.vertices_.size()) return false;
  for (size_t i = 0; i < vertices_.size(); ++i) {
    const Vertex& a = vertices_[i];
    const Vertex& b = o.vertices_[i];
    if (!SameDouble(a.x, b.x) || !SameDouble(a.y, b.y) || !SameDouble(a.z, b.z) ||
        !SameDouble(a.m, b.m) || a.id != b.id)
      return false;
  }
  return true;
}

}  // namespace ovix::geometry
