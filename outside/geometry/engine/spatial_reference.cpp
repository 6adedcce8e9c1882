#include <geometry/spatial_reference.h>

#include <proj.h>

#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>

#include <geometry/byte_io.h>

namespace ovix::geometry {
namespace {

// The dialect of projection files written beside shapefiles.
constexpr PJ_WKT_TYPE kProjectionFileDialect = PJ_WKT1_ESRI;
constexpr double kEquatorMetresPerRadian = 6378137.0;
constexpr double kHighPrecisionSpan = 9007199254740990.0;  // 2^53 - 2 integer steps
constexpr double kLowPrecisionSpan = 2147483645.0;         // 2^31 - 3 integer steps
constexpr double kDefaultTolerance = 0.001;
constexpr uint32_t kStreamVersion = 1;

class ProjContext {
 public:
  ProjContext() : ctx_(proj_context_create()) { proj_log_level(ctx_, PJ_LOG_NONE); }
  ~ProjContext() { proj_context_destroy(ctx_); }
  ProjContext(const ProjContext&) = delete;
  ProjContext& operator=(const ProjContext&) = delete;
  PJ_CONTEXT* get() const { return ctx_; }

 private:
  PJ_CONTEXT* ctx_;
};

PJ_CONTEXT* Ctx() {
  thread_local ProjContext context;
  return context.get();
}

struct PjDeleter {
  void operator()(PJ* p) const { proj_destroy(p); }
};
using PjPtr = std::unique_ptr<PJ, PjDeleter>;

PjPtr Create(const std::string& text) {
  if (text.empty()) return nullptr;
  PROJ_STRING_LIST warnings = nullptr;
  PROJ_STRING_LIST errors = nullptr;
  PjPtr pj(proj_create_from_wkt(Ctx(), text.c_str(), nullptr, &warnings, &errors));
  proj_string_list_destroy(warnings);
  proj_string_list_destroy(errors);
  return pj;
}

CoordSysKind KindOf(const PJ* pj) {
  if (!pj) return CoordSysKind::Unknown;
  switch (proj_get_type(pj)) {
    case PJ_TYPE_GEOGRAPHIC_2D_CRS:
    case PJ_TYPE_GEOGRAPHIC_3D_CRS: return CoordSysKind::Geographic;
    case PJ_TYPE_PROJECTED_CRS: return CoordSysKind::Projected;
    default: return CoordSysKind::Unknown;
  }
}

double Span(bool high) { return high ? kHighPrecisionSpan : kLowPrecisionSpan; }

void CheckUnits(double units) {
  if (!(units > 0) || !std::isfinite(units))
    throw GeometryError(Errc::InvalidArgument, "units must be positive");
}

void CheckRange(double min, double max) {
  if (!std::isfinite(min) || !std::isfinite(max) || !(max > min))
    throw GeometryError(Errc::InvalidArgument, "a domain needs its minimum below its maximum");
}

double SnapValue(double v, const AxisPrecision& p, double origin) {
  if (!p.set || std::isnan(v)) return v;
  return origin + std::round((v - origin) * p.units) / p.units;
}

void WriteAxis(ByteWriter& w, const AxisPrecision& a) {
  w.u8(a.set ? 1 : 0);
  w.f64(a.origin);
  w.f64(a.units);
}

AxisPrecision ReadAxis(ByteReader& r) {
  AxisPrecision a;
  a.set = r.u8() != 0;
  a.origin = r.f64();
  a.units = r.f64();
  if (a.set && (!(a.units > 0) || !std::isfinite(a.units) || !std::isfinite(a.origin)))
    throw GeometryError(Errc::BadBuffer, "stored precision out of range");
  return a;
}

using SharedPj = std::shared_ptr<PJ>;

// Each thread keeps the operations it made last, since making one is slow; a caller holds the
// ones it uses, so that making another cannot free them.
SharedPj Kept(const std::string& first, const std::string& second,
              const std::function<PjPtr()>& make) {
  // The context is made first so that it outlives the cached operations at thread exit.
  Ctx();
  thread_local std::map<std::pair<std::string, std::string>, SharedPj> cache;
  auto key = std::make_pair(first, second);
  if (auto found = cache.find(key); found != cache.end()) return found->second;
  PjPtr op = make();
  PjPtr norm(op ? proj_normalize_for_visualization(Ctx(), op.get()) : nullptr);
  if (!norm) throw GeometryError(Errc::ProjectionFailed, "no coordinate operation");
  constexpr size_t kKept = 16;
  if (cache.size() >= kKept) cache.clear();
  return cache.emplace(key, SharedPj(norm.release(), PjDeleter())).first->second;
}

// The operation from one system to the other with longitude (easting) first, whatever the
// systems' axis order.
SharedPj Operation(const std::string& from, const std::string& to) {
  return Kept(from, to, [&] {
    PjPtr a = Create(from);
    PjPtr b = Create(to);
    if (!a || !b) throw GeometryError(Errc::ProjectionFailed, "coordinate system not readable");
    return PjPtr(proj_create_crs_to_crs_from_pj(Ctx(), a.get(), b.get(), nullptr, nullptr));
  });
}

// A geographic transformation's operation from its definition, longitude first.
SharedPj DatumShift(const std::string& definition) {
  return Kept(definition, std::string(),
              [&] { return PjPtr(proj_create(Ctx(), definition.c_str())); });
}

// Runs an operation over coordinates in place; a coordinate it cannot transform throws.
void Run(PJ* op, PJ_DIRECTION direction, std::vector<double>& xs, std::vector<double>& ys) {
  size_t n = xs.size();
  if (n == 0) return;
  proj_errno_reset(op);
  proj_trans_generic(op, direction, xs.data(), sizeof(double), n, ys.data(), sizeof(double), n,
                     nullptr, 0, 0, nullptr, 0, 0);
  for (size_t i = 0; i < n; ++i)
    if (!std::isfinite(xs[i]) || !std::isfinite(ys[i]))
      throw GeometryError(Errc::ProjectionFailed,
                          "a coordinate lies outside the operation's reach");
}

// Hands every coordinate of a geometry to `transform` and takes back what it made; an envelope
// becomes the box of its outline transformed, sampled along each side, since edges bend.
void TransformCoordinates(
    Geometry& g, const std::function<void(std::vector<double>&, std::vector<double>&)>& transform) {
  std::vector<double> xs;
  std::vector<double> ys;
  if (g.kind() == Kind::Envelope) {
    if (g.isEmpty()) return;
    Box box = g.envelopeBox();
    constexpr int kSteps = 16;
    for (int i = 0; i <= kSteps; ++i) {
      double t = static_cast<double>(i) / kSteps;
      double x = box.xmin + t * box.width();
      double y = box.ymin + t * box.height();
      xs.insert(xs.end(), {x, x, box.xmin, box.xmax});
      ys.insert(ys.end(), {box.ymin, box.ymax, y, y});
    }
    transform(xs, ys);
    Box out;
    for (size_t i = 0; i < xs.size(); ++i) out.add(xs[i], ys[i]);
    g.setEnvelopeBox(out);
    return;
  }
  for (const Vertex& v : g.vertices()) {
    xs.push_back(v.x);
    ys.push_back(v.y);
  }
  transform(xs, ys);
  for (size_t i = 0; i < xs.size(); ++i) {
    g.vertices()[i].x = xs[i];
    g.vertices()[i].y = ys[i];
  }
}

void CheckKnown(const SpatialReference& from, const SpatialReference& to) {
  if (from.kind() == CoordSysKind::Unknown || to.kind() == CoordSysKind::Unknown)
    throw GeometryError(Errc::ProjectionFailed,
                        "cannot project to or from an unknown coordinate system");
}

std::string TextOf(const PJ* pj) {
  const char* text = pj ? proj_as_wkt(Ctx(), pj, PJ_WKT2_2019, nullptr) : nullptr;
  if (!text) throw GeometryError(Errc::InvalidArgument, "definition without text");
  return text;
}

}  // namespace

SpatialReference::SpatialReference() = default;

void SpatialReference::adopt(const std::string& text) {
  PjPtr pj = Create(text);
  kind_ = KindOf(pj.get());
  const char* options[] = {"MULTILINE=NO", nullptr};
  const char* wkt = nullptr;
  if (kind_ != CoordSysKind::Unknown) {
    wkt = proj_as_wkt(Ctx(), pj.get(), kProjectionFileDialect, options);
    if (!wkt) wkt = proj_as_wkt(Ctx(), pj.get(), PJ_WKT1_GDAL, options);
    // A system whose own text does not read back as one (a zero unit writes its parameters as
    // not-a-number) is not kept: it could be neither saved nor projected.
    PjPtr back = Create(wkt ? wkt : text);
    if (KindOf(back.get()) != kind_) kind_ = CoordSysKind::Unknown;
  }
  if (kind_ == CoordSysKind::Unknown) {
    name_ = "Unknown";
    text_.clear();
    code_ = 0;
    unitFactor_ = 1;
    return;
  }
  const char* name = proj_get_name(pj.get());
  name_ = name ? name : "";
  text_ = wkt ? wkt : text;
  PjPtr cs(proj_crs_get_coordinate_system(Ctx(), pj.get()));
  double factor = 0;
  if (cs &&
      proj_cs_get_axis_info(Ctx(), cs.get(), 0, nullptr, nullptr, nullptr, &factor, nullptr,
                            nullptr, nullptr) &&
      factor > 0)
    unitFactor_ = factor;
  code_ = 0;
  if (const char* id = proj_get_id_code(pj.get(), 0)) {
    code_ = static_cast<int32_t>(std::strtol(id, nullptr, 10));
  } else {
    int* confidence = nullptr;
    PJ_OBJ_LIST* matches = proj_identify(Ctx(), pj.get(), "EPSG", nullptr, &confidence);
    if (matches && proj_list_get_count(matches) > 0 && confidence && confidence[0] >= 90) {
      PjPtr best(proj_list_get(Ctx(), matches, 0));
      if (const char* bestId = best ? proj_get_id_code(best.get(), 0) : nullptr)
        code_ = static_cast<int32_t>(std::strtol(bestId, nullptr, 10));
    }
    proj_int_list_destroy(confidence);
    proj_list_destroy(matches);
  }
}

SpatialReference SpatialReference::FromText(const std::string& text) {
  SpatialReference sr;
  sr.adopt(text);
  return sr;
}

void SpatialReference::setCoordinateSystem(const std::string& text, int32_t code) {
  adopt(text);
  if (kind_ != CoordSysKind::Unknown && code != 0) code_ = code;
}

SpatialReference SpatialReference::FromCode(int32_t code, CoordSysKind expected) {
  std::string id = std::to_string(code);
  PjPtr pj(proj_create_from_database(Ctx(), "EPSG", id.c_str(), PJ_CATEGORY_CRS, 0, nullptr));
  if (!pj || KindOf(pj.get()) != expected)
    throw GeometryError(Errc::InvalidArgument, "no such coordinate system");
  const char* wkt = proj_as_wkt(Ctx(), pj.get(), PJ_WKT2_2019, nullptr);
  if (!wkt) throw GeometryError(Errc::InvalidArgument, "coordinate system without text");
  SpatialReference sr;
  sr.adopt(wkt);
  sr.code_ = code;
  return sr;
}

void SpatialReference::setFalseOriginAndUnits(double x, double y, double units) {
  CheckUnits(units);
  xy_ = {true, x, units};
  falseY_ = y;
}

void SpatialReference::setZFalseOriginAndUnits(double origin, double units) {
  CheckUnits(units);
  z_ = {true, origin, units};
}

void SpatialReference::setMFalseOriginAndUnits(double origin, double units) {
  CheckUnits(units);
  m_ = {true, origin, units};
}

double SpatialReference::span() const { return Span(highPrecision_); }

Box SpatialReference::domain() const {
  Box b;
  if (!xy_.set) return b;
  double extent = span() / xy_.units;
  b.add(xy_.origin, falseY_);
  b.add(xy_.origin + extent, falseY_ + extent);
  return b;
}

Range SpatialReference::zDomain() const {
  Range r;
  if (z_.set) {
    r.add(z_.origin);
    r.add(z_.origin + span() / z_.units);
  }
  return r;
}

Range SpatialReference::mDomain() const {
  Range r;
  if (m_.set) {
    r.add(m_.origin);
    r.add(m_.origin + span() / m_.units);
  }
  return r;
}

void SpatialReference::setDomain(double xmin, double xmax, double ymin, double ymax) {
  CheckRange(xmin, xmax);
  CheckRange(ymin, ymax);
  setFalseOriginAndUnits(xmin, ymin, span() / std::max(xmax - xmin, ymax - ymin));
}

void SpatialReference::setZDomain(double min, double max) {
  CheckRange(min, max);
  setZFalseOriginAndUnits(min, span() / (max - min));
}

void SpatialReference::setMDomain(double min, double max) {
  CheckRange(min, max);
  setMFalseOriginAndUnits(min, span() / (max - min));
}

double SpatialReference::xyResolution() const { return xy_.set ? 1 / xy_.units : 0; }
double SpatialReference::zResolution() const { return z_.set ? 1 / z_.units : 0; }
double SpatialReference::mResolution() const { return m_.set ? 1 / m_.units : 0; }

void SpatialReference::setXYResolution(double resolution) {
  CheckUnits(resolution);
  if (!xy_.set) {
    Box h = horizon();
    xy_.origin = h.xmin;
    falseY_ = h.ymin;
  }
  setFalseOriginAndUnits(xy_.origin, falseY_, 1 / resolution);
}

void SpatialReference::setZResolution(double resolution) {
  CheckUnits(resolution);
  setZFalseOriginAndUnits(z_.set ? z_.origin : -100000.0, 1 / resolution);
}

void SpatialReference::setMResolution(double resolution) {
  CheckUnits(resolution);
  setMFalseOriginAndUnits(m_.set ? m_.origin : -100000.0, 1 / resolution);
}

Box SpatialReference::horizon() const {
  Box b;
  if (kind_ == CoordSysKind::Geographic) {
    // 400 degrees in the system's angular unit.
    double limit = 400.0 * (M_PI / 180.0) / unitFactor_;
    b.add(-limit, -limit);
    b.add(limit, limit);
  } else {
    double limit = 1e8 / unitFactor_;
    b.add(-limit, -limit);
    b.add(limit, limit);
  }
  return b;
}

void SpatialReference::constructFromHorizon() {
  Box h = horizon();
  double units = xy_.set ? xy_.units : span() / std::max(h.width(), h.height());
  setFalseOriginAndUnits(h.xmin, h.ymin, units);
}

void SpatialReference::setDefaultXYResolution() {
  double resolution = defaultXYTolerance() / 10;
  Box h = horizon();
  // A low-precision grid has too few steps for a fine resolution over the whole horizon.
  resolution = std::max(resolution, std::max(h.width(), h.height()) / span());
  setXYResolution(resolution);
}

void SpatialReference::setDefaultZResolution() {
  setZResolution(std::max(kDefaultTolerance / 10, 200000.0 / span()));
}
void SpatialReference::setDefaultMResolution() {
  setMResolution(std::max(kDefaultTolerance / 10, 200000.0 / span()));
}

double SpatialReference::defaultXYTolerance() const {
  if (kind_ == CoordSysKind::Geographic)
    return kDefaultTolerance / kEquatorMetresPerRadian / unitFactor_;
  return kDefaultTolerance / unitFactor_;
}

void SpatialReference::setXYTolerance(double t) {
  if (!(t > 0) || !std::isfinite(t))
    throw GeometryError(Errc::InvalidArgument, "tolerance must be positive");
  xyTolerance_ = t;
}
void SpatialReference::setZTolerance(double t) {
  if (!(t > 0) || !std::isfinite(t))
    throw GeometryError(Errc::InvalidArgument, "tolerance must be positive");
  zTolerance_ = t;
}
void SpatialReference::setMTolerance(double t) {
  if (!(t > 0) || !std::isfinite(t))
    throw GeometryError(Errc::InvalidArgument, "tolerance must be positive");
  mTolerance_ = t;
}
void SpatialReference::setDefaultXYTolerance() { xyTolerance_ = defaultXYTolerance(); }
void SpatialReference::setDefaultZTolerance() { zTolerance_ = kDefaultTolerance; }
void SpatialReference::setDefaultMTolerance() { mTolerance_ = kDefaultTolerance; }

bool SpatialReference::xyToleranceValid() const {
  return xyTolerance_ > 0 && xyTolerance_ >= xyResolution();
}

bool SpatialReference::isEqual(const SpatialReference& other) const {
  if (kind_ != other.kind_) return false;
  if (kind_ == CoordSysKind::Unknown) return true;
  if (text_ == other.text_) return true;
  PjPtr a = Create(text_);
  PjPtr b = Create(other.text_);
  if (!a || !b) return false;
  return proj_is_equivalent_to_with_ctx(Ctx(), a.get(), b.get(),
                                        PJ_COMP_EQUIVALENT_EXCEPT_AXIS_ORDER_GEOGCRS) != 0;
}

bool SpatialReference::isPrecisionEqual(const SpatialReference& o) const {
  auto same = [](const AxisPrecision& a, const AxisPrecision& b) {
    return a.set == b.set && (!a.set || (a.origin == b.origin && a.units == b.units));
  };
  return highPrecision_ == o.highPrecision_ && same(xy_, o.xy_) &&
         (!xy_.set || falseY_ == o.falseY_) && same(z_, o.z_) && same(m_, o.m_);
}

void SpatialReference::snap(Geometry& g) const {
  if (g.kind() == Kind::Envelope) {
    if (g.isEmpty() || !xy_.set) return;
    Box b = g.envelopeBox();
    Box snapped;
    snapped.add(SnapValue(b.xmin, xy_, xy_.origin), SnapValue(b.ymin, xy_, falseY_));
    snapped.add(SnapValue(b.xmax, xy_, xy_.origin), SnapValue(b.ymax, xy_, falseY_));
    g.setEnvelopeBox(snapped);
    return;
  }
  for (Vertex& v : g.vertices()) {
    v.x = SnapValue(v.x, xy_, xy_.origin);
    v.y = SnapValue(v.y, xy_, falseY_);
    if (g.zAware()) v.z = SnapValue(v.z, z_, z_.origin);
    if (g.mAware()) v.m = SnapValue(v.m, m_, m_.origin);
  }
}

std::vector<uint8_t> SpatialReference::save() const {
  ByteWriter w;
  w.u32(kStreamVersion);
  w.i32(static_cast<int32_t>(kind_));
  w.i32(code_);
  w.u32(static_cast<uint32_t>(text_.size()));
  for (char c : text_) w.u8(static_cast<uint8_t>(c));
  w.u8(highPrecision_ ? 1 : 0);
  WriteAxis(w, xy_);
  w.f64(falseY_);
  WriteAxis(w, z_);
  WriteAxis(w, m_);
  w.f64(xyTolerance_);
  w.f64(zTolerance_);
  w.f64(mTolerance_);
  return std::move(w.bytes());
}

SpatialReference SpatialReference::Load(const uint8_t* data, size_t size, size_t* consumed) {
  ByteReader r(data, size);
  if (r.u32() != kStreamVersion)
    throw GeometryError(Errc::BadBuffer, "unknown spatial reference version");
  int32_t kind = r.i32();
  if (kind < 0 || kind > 2) throw GeometryError(Errc::BadBuffer, "unknown coordinate system kind");
  int32_t code = r.i32();
  uint32_t length = r.u32();
  r.need(length, 1);
  std::string text;
  text.reserve(length);
  for (uint32_t i = 0; i < length; ++i) text.push_back(static_cast<char>(r.u8()));
  SpatialReference sr;
  if (static_cast<CoordSysKind>(kind) != CoordSysKind::Unknown) sr.setCoordinateSystem(text, code);
  sr.highPrecision_ = r.u8() != 0;
  sr.xy_ = ReadAxis(r);
  sr.falseY_ = r.f64();
  if (sr.xy_.set && !std::isfinite(sr.falseY_))
    throw GeometryError(Errc::BadBuffer, "stored precision out of range");
  sr.z_ = ReadAxis(r);
  sr.m_ = ReadAxis(r);
  sr.xyTolerance_ = r.f64();
  sr.zTolerance_ = r.f64();
  sr.mTolerance_ = r.f64();
  if (consumed) *consumed = r.position();
  return sr;
}

void Project(Geometry& g, const SpatialReference& from, const SpatialReference& to) {
  if (from.isEqual(to)) return;
  CheckKnown(from, to);
  SharedPj op = Operation(from.text(), to.text());
  TransformCoordinates(
      g, [&](std::vector<double>& xs, std::vector<double>& ys) { Run(op.get(), PJ_FWD, xs, ys); });
}

GeoTransformation GeoTransformation::FromCode(int32_t code) {
  std::string id = std::to_string(code);
  PjPtr op(proj_create_from_database(Ctx(), "EPSG", id.c_str(), PJ_CATEGORY_COORDINATE_OPERATION, 0,
                                     nullptr));
  if (!op || proj_get_type(op.get()) != PJ_TYPE_TRANSFORMATION ||
      !proj_coordoperation_is_instantiable(Ctx(), op.get()))
    throw GeometryError(Errc::InvalidArgument, "no such geographic transformation");
  PjPtr source(proj_get_source_crs(Ctx(), op.get()));
  PjPtr target(proj_get_target_crs(Ctx(), op.get()));
  if (KindOf(source.get()) != CoordSysKind::Geographic ||
      KindOf(target.get()) != CoordSysKind::Geographic)
    throw GeometryError(Errc::InvalidArgument, "not a transformation between geographic systems");
  GeoTransformation t;
  t.code_ = code;
  const char* name = proj_get_name(op.get());
  t.name_ = name ? name : "";
  t.text_ = TextOf(op.get());
  t.from_ = SpatialReference::FromText(TextOf(source.get()));
  t.to_ = SpatialReference::FromText(TextOf(target.get()));
  return t;
}

void Project(Geometry& g, const SpatialReference& from, const SpatialReference& to,
             const GeoTransformation& transformation, bool reverse) {
  CheckKnown(from, to);
  const SpatialReference& near = reverse ? transformation.to() : transformation.from();
  const SpatialReference& far = reverse ? transformation.from() : transformation.to();
  SharedPj into = Operation(from.text(), near.text());
  SharedPj across = DatumShift(transformation.text());
  SharedPj onto = Operation(far.text(), to.text());
  TransformCoordinates(g, [&](std::vector<double>& xs, std::vector<double>& ys) {
    Run(into.get(), PJ_FWD, xs, ys);
    Run(across.get(), reverse ? PJ_INV : PJ_FWD, xs, ys);
    Run(onto.get(), PJ_FWD, xs, ys);
  });
}

}  // namespace ovix::geometry
