#include <geometry/shape_ops.h>

#include <algorithm>
#include <cmath>

namespace ovix::geometry {
namespace {

double Dist(const Vertex& a, const Vertex& b) { return std::hypot(b.x - a.x, b.y - a.y); }

double Lerp(double a, double b, double t) { return a + (b - a) * t; }

Vertex Interpolate(const Vertex& a, const Vertex& b, double t) {
  Vertex v;
  v.x = Lerp(a.x, b.x, t);
  v.y = Lerp(a.y, b.y, t);
  v.z = Lerp(a.z, b.z, t);
  v.m = Lerp(a.m, b.m, t);
  v.id = a.id;
  return v;
}

bool HasParts(const Geometry& g) {
  return g.kind() == Kind::Polyline || g.kind() == Kind::Polygon || g.kind() == Kind::MultiPatch;
}

// Rebuilds every part of a parted geometry through f(part) -> new part.
template <class F>
void MapParts(Geometry& g, F f) {
  std::vector<Vertex> out;
  std::vector<int32_t> starts;
  for (int32_t p = 0; p < g.partCount(); ++p) {
    starts.push_back(static_cast<int32_t>(out.size()));
    std::vector<Vertex> part = f(g.part(p));
    out.insert(out.end(), part.begin(), part.end());
  }
  g.setParts(std::move(out), std::move(starts), g.patchKinds());
}

template <class F>
void ForEachXY(Geometry& g, F f) {
  if (g.kind() == Kind::Envelope) {
    if (g.isEmpty()) return;
    Box b = g.envelopeBox();
    double xs[4] = {b.xmin, b.xmin, b.xmax, b.xmax};
    double ys[4] = {b.ymin, b.ymax, b.ymax, b.ymin};
    Box nb;
    for (int i = 0; i < 4; ++i) {
      f(xs[i], ys[i]);
      nb.add(xs[i], ys[i]);
    }
    g.setEnvelopeBox(nb);
    return;
  }
  for (Vertex& v : g.vertices()) f(v.x, v.y);
}

double SegmentDistance(const Vertex& p, const Vertex& a, const Vertex& b, double* t) {
  double dx = b.x - a.x;
  double dy = b.y - a.y;
  double len2 = dx * dx + dy * dy;
  double u = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
  u = std::clamp(u, 0.0, 1.0);
  if (t) *t = u;
  return std::hypot(p.x - (a.x + u * dx), p.y - (a.y + u * dy));
}

void DouglasPeucker(const std::vector<Vertex>& pts, size_t first, size_t last, double tol,
                    std::vector<bool>& keep) {
  if (last <= first + 1) return;
  double worst = -1;
  size_t at = first;
  for (size_t i = first + 1; i < last; ++i) {
    double d = SegmentDistance(pts[i], pts[first], pts[last], nullptr);
    if (d > worst) {
      worst = d;
      at = i;
    }
  }
  if (worst > tol) {
    keep[at] = true;
    DouglasPeucker(pts, first, at, tol, keep);
    DouglasPeucker(pts, at, last, tol, keep);
  }
}

}  // namespace

Geometry PolygonFromEnvelope(const Geometry& env) {
  Geometry poly(Kind::Polygon);
  poly.setZAware(env.zAware());
  poly.setMAware(env.mAware());
  if (env.isEmpty()) return poly;
  const Box& b = env.envelopeBox();
  double z = env.envelopeZ().empty() ? kNaN : env.envelopeZ().min;
  double m = env.envelopeM().empty() ? kNaN : env.envelopeM().min;
  poly.addPart({{b.xmin, b.ymin, z, m},
                {b.xmin, b.ymax, z, m},
                {b.xmax, b.ymax, z, m},
                {b.xmax, b.ymin, z, m},
                {b.xmin, b.ymin, z, m}});
  return poly;
}

Geometry EnvelopeOf(const Geometry& g) {
  if (g.kind() == Kind::Envelope) return g;
  Geometry e(Kind::Envelope);
  e.setZAware(g.zAware());
  e.setMAware(g.mAware());
  e.setEnvelopeBox(g.box());
  e.envelopeZ() = g.zRange();
  e.envelopeM() = g.mRange();
  return e;
}

double SignedArea2(const std::vector<Vertex>& ring) {
  double sum = 0;
  for (size_t i = 0; i + 1 < ring.size(); ++i)
    sum += ring[i].x * ring[i + 1].y - ring[i + 1].x * ring[i].y;
  if (!ring.empty()) sum += ring.back().x * ring.front().y - ring.front().x * ring.back().y;
  return sum;
}

double Length(const Geometry& g) {
  if (g.kind() == Kind::Envelope)
    return g.isEmpty() ? 0 : 2 * (g.envelopeBox().width() + g.envelopeBox().height());
  if (g.kind() != Kind::Polyline && g.kind() != Kind::Polygon) return 0;
  double total = 0;
  for (int32_t p = 0; p < g.partCount(); ++p) {
    std::vector<Vertex> part = g.part(p);
    for (size_t i = 1; i < part.size(); ++i) total += Dist(part[i - 1], part[i]);
    // A ring stored without its closing vertex still measures its closing segment.
    if (g.kind() == Kind::Polygon && part.size() > 2 &&
        (part.front().x != part.back().x || part.front().y != part.back().y))
      total += Dist(part.back(), part.front());
  }
  return total;
}

double Area(const Geometry& g) {
  if (g.kind() == Kind::Envelope) return g.envelopeBox().width() * g.envelopeBox().height();
  if (g.kind() != Kind::Polygon) return 0;
  double sum = 0;
  for (int32_t p = 0; p < g.partCount(); ++p) sum -= SignedArea2(g.part(p));
  return sum / 2;
}

Vertex PointAlong(const Geometry& g, double distance, bool asRatio, bool extend) {
  if (g.kind() != Kind::Polyline)
    throw GeometryError(Errc::NotSupported, "points along apply to polylines");
  if (g.isEmpty()) throw GeometryError(Errc::EmptyGeometry, "empty polyline");
  double total = Length(g);
  double d = asRatio ? distance * total : distance;
  std::vector<Vertex> pts;
  for (int32_t p = 0; p < g.partCount(); ++p) {
    std::vector<Vertex> part = g.part(p);
    pts.insert(pts.end(), part.begin(), part.end());
  }
  if (pts.size() == 1) return pts.front();
  if (d <= 0)
    return extend ? Interpolate(pts[0], pts[1],
                                Dist(pts[0], pts[1]) > 0 ? d / Dist(pts[0], pts[1]) : 0)
                  : pts.front();
  double walked = 0;
  for (int32_t p = 0; p < g.partCount(); ++p) {
    std::vector<Vertex> part = g.part(p);
    for (size_t i = 1; i < part.size(); ++i) {
      double seg = Dist(part[i - 1], part[i]);
      if (walked + seg >= d && seg > 0)
        return Interpolate(part[i - 1], part[i], (d - walked) / seg);
      walked += seg;
    }
  }
  const Vertex& a = pts[pts.size() - 2];
  const Vertex& b = pts.back();
  double seg = Dist(a, b);
  if (!extend || seg == 0) return b;
  return Interpolate(a, b, 1 + (d - total) / seg);
}

void Move(Geometry& g, double dx, double dy) {
  ForEachXY(g, [&](double& x, double& y) {
    x += dx;
    y += dy;
  });
}

void Rotate(Geometry& g, double ox, double oy, double angle) {
  double c = std::cos(angle);
  double s = std::sin(angle);
  ForEachXY(g, [&](double& x, double& y) {
    double rx = x - ox;
    double ry = y - oy;
    x = ox + rx * c - ry * s;
    y = oy + rx * s + ry * c;
  });
}

void Scale(Geometry& g, double ox, double oy, double sx, double sy) {
  ForEachXY(g, [&](double& x, double& y) {
    x = ox + (x - ox) * sx;
    y = oy + (y - oy) * sy;
  });
}

void Densify(Geometry& g, double maxSegment) {
  if (!(maxSegment > 0))
    throw GeometryError(Errc::InvalidArgument, "densify needs a positive segment length");
  if (!HasParts(g)) return;
  MapParts(g, [&](const std::vector<Vertex>& part) {
    std::vector<Vertex> out;
    for (size_t i = 0; i < part.size(); ++i) {
      if (i > 0) {
        double len = Dist(part[i - 1], part[i]);
        double pieces = std::ceil(len / maxSegment);
        if (pieces > 1e7)
          throw GeometryError(Errc::InvalidArgument, "densify would make too many vertices");
        for (int k = 1; k < static_cast<int>(pieces); ++k)
          out.push_back(Interpolate(part[i - 1], part[i], k / pieces));
      }
      out.push_back(part[i]);
    }
    return out;
  });
}

void Generalize(Geometry& g, double tolerance) {
  if (!(tolerance >= 0)) throw GeometryError(Errc::InvalidArgument, "generalize needs a tolerance");
  if (g.kind() != Kind::Polyline && g.kind() != Kind::Polygon) return;
  bool ring = g.kind() == Kind::Polygon;
  MapParts(g, [&](const std::vector<Vertex>& part) {
    if (part.size() < 3) return part;
    std::vector<bool> keep(part.size(), false);
    keep.front() = keep.back() = true;
    if (ring) {
      // Anchor a ring at its farthest vertex from the start so that it keeps some area.
      size_t far = 1;
      for (size_t i = 1; i + 1 < part.size(); ++i)
        if (Dist(part[0], part[i]) > Dist(part[0], part[far])) far = i;
      keep[far] = true;
      DouglasPeucker(part, 0, far, tolerance, keep);
      DouglasPeucker(part, far, part.size() - 1, tolerance, keep);
    } else {
      DouglasPeucker(part, 0, part.size() - 1, tolerance, keep);
    }
    std::vector<Vertex> out;
    for (size_t i = 0; i < part.size(); ++i)
      if (keep[i]) out.push_back(part[i]);
    if (ring && out.size() < 4) return part;  // generalizing would collapse the ring
    return out;
  });
}

SplitResult SplitAtPoint(Geometry& g, double x, double y, double tolerance) {
  if (g.kind() != Kind::Polyline)
    throw GeometryError(Errc::NotSupported, "only polylines split at a point");
  SplitResult result;
  Vertex p{x, y};
  double best = std::numeric_limits<double>::infinity();
  int32_t bestPart = -1;
  size_t bestSeg = 0;
  double bestT = 0;
  for (int32_t part = 0; part < g.partCount(); ++part) {
    std::vector<Vertex> pts = g.part(part);
    for (size_t i = 1; i < pts.size(); ++i) {
      double t = 0;
      double d = SegmentDistance(p, pts[i - 1], pts[i], &t);
      if (d < best) {
        best = d;
        bestPart = part;
        bestSeg = i;
        bestT = t;
      }
    }
  }
  if (bestPart < 0 || best > tolerance) return result;
  std::vector<Vertex> pts = g.part(bestPart);
  Vertex at = Interpolate(pts[bestSeg - 1], pts[bestSeg], bestT);
  // The split vertex, and where the second piece starts in the part.
  std::vector<Vertex> first(pts.begin(), pts.begin() + static_cast<std::ptrdiff_t>(bestSeg));
  std::vector<Vertex> second(pts.begin() + static_cast<std::ptrdiff_t>(bestSeg), pts.end());
  if (bestT >= 1) {
    first.push_back(pts[bestSeg]);
  } else if (bestT <= 0) {
    second.insert(second.begin(), pts[bestSeg - 1]);
  } else {
    first.push_back(at);
    second.insert(second.begin(), at);
  }
  // Splitting at either end of the part leaves it whole.
  auto length = [](const std::vector<Vertex>& v) {
    double s = 0;
    for (size_t i = 1; i < v.size(); ++i) s += Dist(v[i - 1], v[i]);
    return s;
  };
  if (first.size() < 2 || second.size() < 2 || length(first) == 0 || length(second) == 0)
    return result;
  std::vector<Vertex> out;
  std::vector<int32_t> starts;
  for (int32_t part = 0; part < g.partCount(); ++part) {
    if (part == bestPart) {
      starts.push_back(static_cast<int32_t>(out.size()));
      out.insert(out.end(), first.begin(), first.end());
      starts.push_back(static_cast<int32_t>(out.size()));
      out.insert(out.end(), second.begin(), second.end());
    } else {
      starts.push_back(static_cast<int32_t>(out.size()));
      std::vector<Vertex> pp = g.part(part);
      out.insert(out.end(), pp.begin(), pp.end());
    }
  }
  g.setParts(std::move(out), std::move(starts));
  result.split = true;
  result.newPart = bestPart + 1;
  return result;
}

}  // namespace ovix::geometry
