#include "geometry_object.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <string>

#include "geometry_bag.h"
#include <geometry/geometry_stream.h>
#include <geometry/relations.h>
#include <geometry/shape_buffer.h>
#include <geometry/shape_ops.h>
#include <geometry/wkb.h>

namespace ovix::geometry {
namespace {

const GUID& ClassOf(Kind kind, bool line) {
  if (line) return CLSID_Line;
  switch (kind) {
    case Kind::Point: return CLSID_Point;
    case Kind::Multipoint: return CLSID_Multipoint;
    case Kind::Polyline: return CLSID_Polyline;
    case Kind::Polygon: return CLSID_Polygon;
    case Kind::Envelope: return CLSID_Envelope;
    case Kind::MultiPatch: return CLSID_MultiPatch;
    case Kind::Null: break;
  }
  return GUID_NULL;
}

// The point value of an IPoint, through the library's access or the interface's own reads.
Vertex PointValue(IPoint* point) {
  if (!point) throw GeometryError(Errc::InvalidArgument, "no point");
  if (ComPtr<IGeometryEngineAccess> access = QueryAs<IGeometryEngineAccess>(point)) {
    const Geometry& g = access->Engine();
    if (g.kind() == Kind::Point && !g.isEmpty()) return g.vertices().front();
    throw GeometryError(Errc::EmptyGeometry, "empty point");
  }
  Vertex v;
  if (FAILED(point->QueryCoords(&v.x, &v.y)))
    throw GeometryError(Errc::InvalidArgument, "unreadable point");
  point->get_Z(&v.z);
  point->get_M(&v.m);
  point->get_ID(&v.id);
  return v;
}

// Writes a vertex into an existing point object.
void SetPoint(IPoint* point, const Vertex& v, const Geometry& from) {
  if (!point) throw GeometryError(Errc::InvalidArgument, "no point");
  ComPtr<IGeometryEngineAccess> access = QueryAs<IGeometryEngineAccess>(point);
  if (access && access->Engine().kind() == Kind::Point) {
    Geometry& g = access->Engine();
    g.setZAware(from.zAware());
    g.setMAware(from.mAware());
    g.setIdAware(from.idAware());
    g.vertices().assign(1, v);
    access->Changed();
    return;
  }
  if (FAILED(point->PutCoords(v.x, v.y)))
    throw GeometryError(Errc::InvalidArgument, "point not writable");
  point->put_Z(v.z);
  point->put_M(v.m);
  point->put_ID(v.id);
}

template <class T>
HRESULT Out(T* out, T value) {
  if (!out) return E_POINTER;
  *out = value;
  return S_OK;
}

}  // namespace

GeometryObject::GeometryObject(IUnknown* outer, Kind kind, bool line)
    : framework::Unknown(outer), value_(kind), line_(line) {
  if (kind == Kind::MultiPatch) value_.setZAware(true);
}

const wchar_t* GeometryObject::GetClassNameW() {
  if (line_) return L"Line";
  switch (value_.kind()) {
    case Kind::Point: return L"Point";
    case Kind::Multipoint: return L"Multipoint";
    case Kind::Polyline: return L"Polyline";
    case Kind::Polygon: return L"Polygon";
    case Kind::Envelope: return L"Envelope";
    case Kind::MultiPatch: return L"MultiPatch";
    case Kind::Null: break;
  }
  return L"Geometry";
}

HRESULT GeometryObject::GetCLSID(CLSID* clsid) { return GetClassID(clsid); }

HRESULT GeometryObject::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  const Kind k = value_.kind();
  const bool point = k == Kind::Point;
  const bool multipoint = k == Kind::Multipoint;
  const bool polyline = k == Kind::Polyline && !line_;
  const bool polygon = k == Kind::Polygon;
  const bool envelope = k == Kind::Envelope;
  const bool patch = k == Kind::MultiPatch;
  const bool topology = !envelope && !patch && !line_;
  if (riid == IID_IGeometry || riid == IID_IGeometry2 || riid == IID_IGeometry3 ||
      riid == IID_IGeometry4 || riid == IID_IGeometry5)
    return AnswerInterface(static_cast<IGeometry5*>(this), object);
  if (riid == IID_IGeometryEngineAccess)
    return AnswerInterface(static_cast<IGeometryEngineAccess*>(this), object);
  if (riid == IID_IClone) return AnswerInterface(static_cast<IClone*>(this), object);
  if (riid == IID_IPersist || riid == IID_IPersistStream)
    return AnswerInterface(static_cast<IPersistStream*>(this), object);
  if (riid == IID_IXMLSerialize) return AnswerInterface(static_cast<IXMLSerialize*>(this), object);
  if (riid == IID_IZAware) return AnswerInterface(static_cast<IZAware*>(this), object);
  if (riid == IID_IZ && !envelope) return AnswerInterface(static_cast<IZ*>(this), object);
  if (riid == IID_IMAware) return AnswerInterface(static_cast<IMAware*>(this), object);
  if (riid == IID_IPointIDAware && !envelope)
    return AnswerInterface(static_cast<IPointIDAware*>(this), object);
  if (riid == IID_IMSnap && !envelope) return AnswerInterface(static_cast<IMSnap*>(this), object);
  if (riid == IID_IAttributeAwareness)
    return AnswerInterface(static_cast<IAttributeAwareness*>(this), object);
  if ((riid == IID_IOVIXShape || riid == IID_IOVIXShape2) && !line_)
    return AnswerInterface(static_cast<IOVIXShape2*>(this), object);
  if (riid == IID_IWkb && !patch && !line_)
    return AnswerInterface(static_cast<IWkb*>(this), object);
  if (riid == IID_ITransform2D) return AnswerInterface(static_cast<ITransform2D*>(this), object);
  if (riid == IID_IRelationalOperator && !patch)
    return AnswerInterface(static_cast<IRelationalOperator*>(this), object);
  if (riid == IID_IProximityOperator && !patch)
    return AnswerInterface(static_cast<IProximityOperator*>(this), object);
  if ((riid == IID_ITopologicalOperator || riid == IID_ITopologicalOperator2 ||
       riid == IID_ITopologicalOperator3 || riid == IID_ITopologicalOperator4) &&
      topology)
    return AnswerInterface(static_cast<ITopologicalOperator4*>(this), object);
  if (riid == IID_IPoint && point) return AnswerInterface(static_cast<IPoint*>(this), object);
  if ((riid == IID_IEnvelope || riid == IID_IEnvelope2) && envelope)
    return AnswerInterface(static_cast<IEnvelope2*>(this), object);
  if (riid == IID_IArea && (polygon || envelope))
    return AnswerInterface(static_cast<IArea*>(this), object);
  if (riid == IID_IPointCollection && (multipoint || polyline || polygon || patch))
    return AnswerInterface(static_cast<IPointCollection*>(this), object);
  if (riid == IID_IGeometryCollection && (multipoint || polyline || polygon || patch))
    return AnswerInterface(static_cast<IGeometryCollection*>(this), object);
  if (riid == IID_ISegmentCollection && (polyline || polygon || line_))
    return AnswerInterface(static_cast<ISegmentCollection*>(this), object);
  if (riid == IID_ICurve && (polyline || polygon || line_))
    return AnswerInterface(static_cast<ICurve*>(static_cast<IPolyline6*>(this)), object);
  if (riid == IID_ILine && line_) return AnswerInterface(static_cast<ILine*>(this), object);
  if ((riid == IID_IPolyline || riid == IID_IPolyline6) && polyline)
    return AnswerInterface(static_cast<IPolyline6*>(this), object);
  if (riid == IID_IPolygon && polygon) return AnswerInterface(static_cast<IPolygon*>(this), object);
  if (riid == IID_IMultipoint && multipoint)
    return AnswerInterface(static_cast<IMultipoint*>(this), object);
  if (riid == IID_IMultiPatch && patch)
    return AnswerInterface(static_cast<IMultiPatch*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

void GeometryObject::Changed() {
  changed_ = true;
  knownSimple_ = false;
  dirty_ = true;
}

HRESULT GeometryObject::HandOut(const Geometry& value, IGeometry** out) {
  return NewGeometry(value, reference_.get(), false, out);
}

// IGeometry ---------------------------------------------------------------------------------

HRESULT GeometryObject::get_GeometryType(ovixGeometryType* type) {
  if (line_) return Out(type, ovixGeometryLine);
  return Out(type, static_cast<ovixGeometryType>(value_.kind()));
}

HRESULT GeometryObject::get_Dimension(LONG* dimension) {
  switch (value_.kind()) {
    case Kind::Point:
    case Kind::Multipoint: return Out<LONG>(dimension, 0);
    case Kind::Polyline: return Out<LONG>(dimension, 1);
    default: return Out<LONG>(dimension, 2);
  }
}

HRESULT GeometryObject::get_SpatialReference(ISpatialReference** reference) {
  if (!reference) return E_POINTER;
  return reference_.CopyTo(reference);
}

HRESULT GeometryObject::putref_SpatialReference(ISpatialReference* reference) {
  reference_ = ComPtr<ISpatialReference>(reference);
  dirty_ = true;
  return S_OK;
}

HRESULT GeometryObject::get_IsEmpty(VARIANT_BOOL* empty) {
  return Out(empty, VB(value_.isEmpty()));
}

HRESULT GeometryObject::SetEmpty() {
  value_.setEmpty();
  Changed();
  return S_OK;
}

HRESULT GeometryObject::QueryEnvelope(IEnvelope* envelope) {
  return Guarded(
      [&] {
        if (!envelope) return E_POINTER;
        ComPtr<IGeometryEngineAccess> access = QueryAs<IGeometryEngineAccess>(envelope);
        if (!access) return E_INVALIDARG;
        access->Engine() = EnvelopeOf(value_);
        access->Changed();
        ComPtr<IGeometry> target = QueryAs<IGeometry>(envelope);
        return target->putref_SpatialReference(reference_.get());
      },
      GeometryFailure);
}

HRESULT GeometryObject::get_Envelope(IEnvelope** envelope) {
  return Guarded(
      [&] {
        if (!envelope) return E_POINTER;
        *envelope = nullptr;
        ComPtr<IGeometry> made;
        HRESULT hr = HandOut(EnvelopeOf(value_), made.put());
        if (FAILED(hr)) return hr;
        return made->QueryInterface(IID_IEnvelope, reinterpret_cast<void**>(envelope));
      },
      GeometryFailure);
}

HRESULT GeometryObject::ProjectTo(ISpatialReference* reference) {
  return Guarded(
      [&] {
        if (!reference) return E_POINTER;
        const SpatialReference* to = SpatialReferenceValueOf(reference);
        const SpatialReference* from = SpatialReferenceValueOf(reference_.get());
        // A geometry without a spatial reference just takes the new one.
        if (from && !value_.isEmpty()) ovix::geometry::Project(value_, *from, *to);
        reference_ = ComPtr<ISpatialReference>(reference);
        Changed();
        return S_OK;
      },
      GeometryFailure);
}

HRESULT GeometryObject::Project(ISpatialReference* reference) { return ProjectTo(reference); }

HRESULT GeometryObject::ProjectThrough(ISpatialReference* reference,
                                       ovixTransformDirection direction, IUnknown* transformation) {
  if (!transformation) return ProjectTo(reference);
  return Guarded(
      [&] {
        if (!reference) return E_POINTER;
        if (direction != ovixTransformForward && direction != ovixTransformReverse)
          return E_INVALIDARG;
        // Only this library's geographic transformations can be gone through.
        ComPtr<IGeoTransformationEngineAccess> access =
            QueryAs<IGeoTransformationEngineAccess>(transformation);
        if (!access) return E_INVALIDARG;
        const SpatialReference* to = SpatialReferenceValueOf(reference);
        const SpatialReference* from = SpatialReferenceValueOf(reference_.get());
        // A geometry without a spatial reference just takes the new one.
        if (from && !value_.isEmpty()) {
          ovix::geometry::Project(value_, *from, *to, access->Engine(),
                                  direction == ovixTransformReverse);
        }
        reference_ = ComPtr<ISpatialReference>(reference);
        Changed();
        return S_OK;
      },
      GeometryFailure);
}

// Densifying while projecting is not done: segments stay straight in the target system.
HRESULT GeometryObject::ProjectEx(ISpatialReference* reference, ovixTransformDirection direction,
                                  IUnknown* transformation, VARIANT_BOOL, double, double) {
  return ProjectThrough(reference, direction, transformation);
}

// The hint tells how the pair of references relate; the projection needs none, and its result
// does not depend on it.
HRESULT GeometryObject::ProjectEx5(ISpatialReference* reference, ovixTransformDirection direction,
                                   IUnknown* transformation, VARIANT_BOOL, double, double, LONG) {
  return ProjectThrough(reference, direction, transformation);
}

HRESULT GeometryObject::SnapToSpatialReference() {
  return Guarded(
      [&] {
        if (const SpatialReference* sr = SpatialReferenceValueOf(reference_.get())) {
          sr->snap(value_);
          Changed();
        }
        return S_OK;
      },
      GeometryFailure);
}

HRESULT GeometryObject::QueryWKSEnvelope(WKSEnvelope* envelope) {
  if (!envelope) return E_POINTER;
  Box b = value_.box();
  if (b.empty()) {
    *envelope = {kNaN, kNaN, kNaN, kNaN};
  } else {
    *envelope = {b.xmin, b.ymin, b.xmax, b.ymax};
  }
  return S_OK;
}

HRESULT GeometryObject::get_GeometryChanged(VARIANT_BOOL* changed) {
  return Out(changed, VB(changed_));
}

HRESULT GeometryObject::put_GeometryChanged(VARIANT_BOOL changed) {
  changed_ = changed != VARIANT_FALSE;
  return S_OK;
}

// IPoint ------------------------------------------------------------------------------------

namespace {
Vertex& PointVertex(Geometry& g) {
  if (g.vertices().empty()) g.vertices().push_back(Vertex{kNaN, kNaN});
  return g.vertices().front();
}
double PointField(const Geometry& g, double Vertex::*field) {
  return g.vertices().empty() ? kNaN : g.vertices().front().*field;
}
}  // namespace

HRESULT GeometryObject::get_X(double* x) { return Out(x, PointField(value_, &Vertex::x)); }
HRESULT GeometryObject::get_Y(double* y) { return Out(y, PointField(value_, &Vertex::y)); }
HRESULT GeometryObject::get_Z(double* z) { return Out(z, PointField(value_, &Vertex::z)); }
HRESULT GeometryObject::get_M(double* m) { return Out(m, PointField(value_, &Vertex::m)); }
HRESULT GeometryObject::get_ID(LONG* id) {
  return Out<LONG>(id, value_.vertices().empty() ? 0 : value_.vertices().front().id);
}

HRESULT GeometryObject::SetPointField(double Vertex::*field, double value) {
  PointVertex(value_).*field = value;
  Changed();
  return S_OK;
}

HRESULT GeometryObject::put_X(double x) { return SetPointField(&Vertex::x, x); }
HRESULT GeometryObject::put_Y(double y) { return SetPointField(&Vertex::y, y); }
HRESULT GeometryObject::put_Z(double z) { return SetPointField(&Vertex::z, z); }
HRESULT GeometryObject::put_M(double m) { return SetPointField(&Vertex::m, m); }
HRESULT GeometryObject::put_ID(LONG id) {
  PointVertex(value_).id = id;
  Changed();
  return S_OK;
}

HRESULT GeometryObject::QueryCoords(double* x, double* y) {
  if (!x || !y) return E_POINTER;
  *x = PointField(value_, &Vertex::x);
  *y = PointField(value_, &Vertex::y);
  return S_OK;
}

HRESULT GeometryObject::PutCoords(double x, double y) {
  Vertex& v = PointVertex(value_);
  v.x = x;
  v.y = y;
  Changed();
  return S_OK;
}

// IEnvelope ---------------------------------------------------------------------------------

HRESULT GeometryObject::EnvelopeValue(double* out, double Box::*field) {
  if (!out) return E_POINTER;
  *out = value_.isEmpty() ? kNaN : value_.envelopeBox().*field;
  return S_OK;
}

HRESULT GeometryObject::SetEnvelopeValue(double value, double Box::*field) {
  Box b = value_.envelopeBox();
  if (b.empty()) b = Box{value, value, value, value};
  b.*field = value;
  value_.setEnvelopeBox(b);
  Changed();
  return S_OK;
}

HRESULT GeometryObject::get_XMin(double* v) { return EnvelopeValue(v, &Box::xmin); }
HRESULT GeometryObject::get_YMin(double* v) { return EnvelopeValue(v, &Box::ymin); }
HRESULT GeometryObject::get_XMax(double* v) { return EnvelopeValue(v, &Box::xmax); }
HRESULT GeometryObject::get_YMax(double* v) { return EnvelopeValue(v, &Box::ymax); }
HRESULT GeometryObject::put_XMin(double v) { return SetEnvelopeValue(v, &Box::xmin); }
HRESULT GeometryObject::put_YMin(double v) { return SetEnvelopeValue(v, &Box::ymin); }
HRESULT GeometryObject::put_XMax(double v) { return SetEnvelopeValue(v, &Box::xmax); }
HRESULT GeometryObject::put_YMax(double v) { return SetEnvelopeValue(v, &Box::ymax); }

HRESULT GeometryObject::RangeValue(double* out, bool z, bool max) {
  if (!out) return E_POINTER;
  const Range& r = z ? value_.envelopeZ() : value_.envelopeM();
  *out = r.empty() ? kNaN : (max ? r.max : r.min);
  return S_OK;
}

HRESULT GeometryObject::SetRangeValue(double value, bool z, bool max) {
  Range& r = z ? value_.envelopeZ() : value_.envelopeM();
  if (r.empty()) r = Range{value, value};
  (max ? r.max : r.min) = value;
  Changed();
  return S_OK;
}

HRESULT GeometryObject::get_ZMin(double* v) { return RangeValue(v, true, false); }
HRESULT GeometryObject::get_ZMax(double* v) { return RangeValue(v, true, true); }
HRESULT GeometryObject::get_MMin(double* v) { return RangeValue(v, false, false); }
HRESULT GeometryObject::get_MMax(double* v) { return RangeValue(v, false, true); }
HRESULT GeometryObject::put_ZMin(double v) { return SetRangeValue(v, true, false); }
HRESULT GeometryObject::put_ZMax(double v) { return SetRangeValue(v, true, true); }
HRESULT GeometryObject::put_MMin(double v) { return SetRangeValue(v, false, false); }
HRESULT GeometryObject::put_MMax(double v) { return SetRangeValue(v, false, true); }

HRESULT GeometryObject::get_Width(double* width) { return Out(width, value_.box().width()); }
HRESULT GeometryObject::get_Height(double* height) { return Out(height, value_.box().height()); }

HRESULT GeometryObject::QueryCoords(double* xmin, double* ymin, double* xmax, double* ymax) {
  if (!xmin || !ymin || !xmax || !ymax) return E_POINTER;
  EnvelopeValue(xmin, &Box::xmin);
  EnvelopeValue(ymin, &Box::ymin);
  EnvelopeValue(xmax, &Box::xmax);
  return EnvelopeValue(ymax, &Box::ymax);
}

HRESULT GeometryObject::PutCoords(double xmin, double ymin, double xmax, double ymax) {
  // The box is normalised so that its minimum is never above its maximum.
  Box b;
  b.add(xmin, ymin);
  b.add(xmax, ymax);
  value_.setEnvelopeBox(b);
  Changed();
  return S_OK;
}

HRESULT GeometryObject::Union(IEnvelope* other) {
  return Guarded(
      [&] {
        Geometry o = GeometryValueOf(other);
        Box b = value_.envelopeBox();
        b.add(o.box());
        value_.setEnvelopeBox(b);
        for (bool z : {true, false}) {
          Range& mine = z ? value_.envelopeZ() : value_.envelopeM();
          const Range theirs = z ? o.zRange() : o.mRange();
          if (!theirs.empty()) {
            mine.add(theirs.min);
            mine.add(theirs.max);
          }
        }
        Changed();
        return S_OK;
      },
      GeometryFailure);
}

HRESULT GeometryObject::Intersect(IEnvelope* other) {
  return Guarded(
      [&] {
        Box a = value_.envelopeBox();
        Box b = GeometryValueOf(other).box();
        Box r;
        if (a.intersects(b)) {
          r.add(std::max(a.xmin, b.xmin), std::max(a.ymin, b.ymin));
          r.add(std::min(a.xmax, b.xmax), std::min(a.ymax, b.ymax));
        }
        value_.setEnvelopeBox(r);
        Changed();
        return S_OK;
      },
      GeometryFailure);
}

HRESULT GeometryObject::Expand(double dx, double dy, VARIANT_BOOL asRatio) {
  Box b = value_.envelopeBox();
  if (b.empty()) return S_OK;
  double hx = asRatio ? b.width() * (dx - 1) / 2 : dx;
  double hy = asRatio ? b.height() * (dy - 1) / 2 : dy;
  Box r;
  r.add(b.xmin - hx, b.ymin - hy);
  r.add(b.xmax + hx, b.ymax + hy);
  value_.setEnvelopeBox(r);
  Changed();
  return S_OK;
}

HRESULT GeometryObject::Offset(double dx, double dy) { return Move(dx, dy); }

HRESULT GeometryObject::PutWKSCoords(const WKSEnvelope* e) {
  if (!e) return E_POINTER;
  return PutCoords(e->XMin, e->YMin, e->XMax, e->YMax);
}

HRESULT GeometryObject::QueryWKSCoords(WKSEnvelope* e) { return QueryWKSEnvelope(e); }

// IPointCollection --------------------------------------------------------------------------

HRESULT GeometryObject::get_PointCount(LONG* count) {
  return Out<LONG>(count, value_.pointCount());
}

HRESULT GeometryObject::get_Point(LONG index, IPoint** point) {
  return Guarded(
      [&] {
        if (!point) return E_POINTER;
        *point = nullptr;
        if (index < 0 || index >= value_.pointCount()) return E_INVALIDARG;
        Geometry p(Kind::Point);
        p.setZAware(value_.zAware());
        p.setMAware(value_.mAware());
        p.setIdAware(value_.idAware());
        p.addVertex(value_.vertices()[static_cast<size_t>(index)]);
        ComPtr<IGeometry> made;
        HRESULT hr = HandOut(p, made.put());
        if (FAILED(hr)) return hr;
        return made->QueryInterface(IID_IPoint, reinterpret_cast<void**>(point));
      },
      GeometryFailure);
}

HRESULT GeometryObject::QueryPoint(LONG index, IPoint* point) {
  return Guarded(
      [&] {
        if (index < 0 || index >= value_.pointCount()) return E_INVALIDARG;
        SetPoint(point, value_.vertices()[static_cast<size_t>(index)], value_);
        return S_OK;
      },
      GeometryFailure);
}

HRESULT GeometryObject::AddPoint(IPoint* point) {
  return Guarded(
      [&] {
        value_.addVertex(PointValue(point));
        Changed();
        return S_OK;
      },
      GeometryFailure);
}

HRESULT GeometryObject::UpdatePoint(LONG index, IPoint* point) {
  return Guarded(
      [&] {
        if (index < 0 || index >= value_.pointCount()) return E_INVALIDARG;
        value_.vertices()[static_cast<size_t>(index)] = PointValue(point);
        Changed();
        return S_OK;
      },
      GeometryFailure);
}

HRESULT GeometryObject::RemovePoints(LONG index, LONG count) {
  return Guarded(
      [&] {
        if (index < 0 || count < 0 || count > value_.pointCount() - index) return E_INVALIDARG;
        std::vector<Vertex> vs = value_.vertices();
        vs.erase(vs.begin() + index, vs.begin() + index + count);
        if (value_.partCount() == 0) {
          value_.vertices() = std::move(vs);
        } else {
          // Part starts past the removed run move back; parts left without vertices go.
          std::vector<int32_t> starts;
          std::vector<PatchKind> patches;
          for (int32_t p = 0; p < value_.partCount(); ++p) {
            auto shift = [&](int32_t at) { return at <= index ? at : std::max(index, at - count); };
            int32_t b = shift(value_.partBegin(p));
            int32_t e = shift(value_.partEnd(p));
            if (e > b) {
              starts.push_back(b);
              if (value_.kind() == Kind::MultiPatch)
                patches.push_back(value_.patchKinds()[static_cast<size_t>(p)]);
            }
          }
          value_.setParts(std::move(vs), std::move(starts), std::move(patches));
        }
        Changed();
        return S_OK;
      },
      GeometryFailure);
}

HRESULT GeometryObject::AddWKSPoints(LONG count, const WKSPoint* points) {
  return Guarded(
      [&] {
        if (count < 0 || (count > 0 && !points)) return E_INVALIDARG;
        for (LONG i = 0; i < count; ++i) value_.addVertex(Vertex{points[i].X, points[i].Y});
        Changed();
        return S_OK;
      },
      GeometryFailure);
}

HRESULT GeometryObject::QueryWKSPoints(LONG index, LONG count, WKSPoint* points) {
  if (index < 0 || count < 0 || count > value_.pointCount() - index) return E_INVALIDARG;
  if (count > 0 && !points) return E_POINTER;
  for (LONG i = 0; i < count; ++i) {
    const Vertex& v = value_.vertices()[static_cast<size_t>(index + i)];
    points[i] = {v.x, v.y};
  }
  return S_OK;
}

// IGeometryCollection -----------------------------------------------------------------------

HRESULT GeometryObject::get_GeometryCount(LONG* count) {
  return Out<LONG>(count,
                   value_.kind() == Kind::Multipoint ? value_.pointCount() : value_.partCount());
}

HRESULT GeometryObject::get_Geometry(LONG index, IGeometry** geometry) {
  return Guarded(
      [&] {
        if (!geometry) return E_POINTER;
        *geometry = nullptr;
        if (value_.kind() == Kind::Multipoint) {
          ComPtr<IPoint> p;
          HRESULT hr = get_Point(index, p.put());
          if (FAILED(hr)) return hr;
          return p->QueryInterface(IID_IGeometry, reinterpret_cast<void**>(geometry));
        }
        if (index < 0 || index >= value_.partCount()) return E_INVALIDARG;
        Geometry part(value_.kind());
        part.setZAware(value_.zAware());
        part.setMAware(value_.mAware());
        part.setIdAware(value_.idAware());
        PatchKind patch = value_.kind() == Kind::MultiPatch
                              ? value_.patchKinds()[static_cast<size_t>(index)]
                              : PatchKind::Ring;
        part.addPart(value_.part(index), patch);
        return HandOut(part, geometry);
      },
      GeometryFailure);
}

HRESULT GeometryObject::AddGeometry(IGeometry* geometry) {
  return Guarded(
      [&] {
        Geometry g = GeometryValueOf(geometry);
        if (value_.kind() == Kind::Multipoint) {
          if (g.kind() != Kind::Point && g.kind() != Kind::Multipoint) return E_INVALIDARG;
          for (const Vertex& v : g.vertices()) value_.addVertex(v);
        } else {
          bool fits = g.kind() == value_.kind() ||
                      (value_.kind() == Kind::Polyline && g.kind() == Kind::Polygon) ||
                      (value_.kind() == Kind::Polygon && g.kind() == Kind::Polyline);
          if (!fits) return E_INVALIDARG;
          for (int32_t p = 0; p < g.partCount(); ++p) {
            PatchKind patch = g.kind() == Kind::MultiPatch ? g.patchKinds()[static_cast<size_t>(p)]
                                                           : PatchKind::Ring;
            value_.addPart(g.part(p), patch);
          }
        }
        Changed();
        return S_OK;
      },
      GeometryFailure);
}

HRESULT GeometryObject::RemoveGeometries(LONG index, LONG count) {
  return Guarded(
      [&] {
        if (value_.kind() == Kind::Multipoint) return RemovePoints(index, count);
        if (index < 0 || count < 0 || count > value_.partCount() - index) return E_INVALIDARG;
        if (count == 0) return S_OK;
        return RemovePoints(value_.partBegin(index),
                            value_.partEnd(index + count - 1) - value_.partBegin(index));
      },
      GeometryFailure);
}

HRESULT GeometryObject::get_SegmentCount(LONG* count) {
  LONG n = 0;
  for (int32_t p = 0; p < value_.partCount(); ++p)
    n += std::max(0, value_.partEnd(p) - value_.partBegin(p) - 1);
  return Out(count, n);
}

// ICurve, ILine, IArea, IPolyline, IPolygon ---------------------------------------------------

HRESULT GeometryObject::get_Length(double* length) { return Out(length, Length(value_)); }

HRESULT GeometryObject::QueryFromPoint(IPoint* point) {
  return Guarded(
      [&] {
        if (value_.isEmpty()) return E_FAIL;
        SetPoint(point, value_.vertices().front(), value_);
        return S_OK;
      },
      GeometryFailure);
}

HRESULT GeometryObject::QueryToPoint(IPoint* point) {
  return Guarded(
      [&] {
        if (value_.isEmpty()) return E_FAIL;
        SetPoint(point, value_.vertices().back(), value_);
        return S_OK;
      },
      GeometryFailure);
}

HRESULT GeometryObject::QueryPointAlong(VARIANT_BOOL extendBeyond, double distance,
                                        VARIANT_BOOL asRatio, IPoint* point) {
  return Guarded(
      [&] {
        Geometry path = value_;
        if (path.kind() == Kind::Polygon) {
          // Along the boundary: the rings as paths.
          Geometry boundary(Kind::Polyline);
          for (int32_t p = 0; p < path.partCount(); ++p) boundary.addPart(path.part(p));
          path = boundary;
        }
        SetPoint(
            point,
            PointAlong(path, distance, asRatio != VARIANT_FALSE, extendBeyond != VARIANT_FALSE),
            value_);
        return S_OK;
      },
      GeometryFailure);
}

HRESULT GeometryObject::get_IsClosed(VARIANT_BOOL* closed) {
  if (!closed) return E_POINTER;
  bool all = !value_.isEmpty();
  for (int32_t p = 0; p < value_.partCount() && all; ++p) {
    const Vertex& a = value_.vertices()[static_cast<size_t>(value_.partBegin(p))];
    const Vertex& b = value_.vertices()[static_cast<size_t>(value_.partEnd(p) - 1)];
    all = a.x == b.x && a.y == b.y;
  }
  *closed = VB(all);
  return S_OK;
}

HRESULT GeometryObject::ReverseOrientation() {
  return Guarded(
      [&] {
        std::vector<Vertex> vs = value_.vertices();
        for (int32_t p = 0; p < value_.partCount(); ++p)
          std::reverse(vs.begin() + value_.partBegin(p), vs.begin() + value_.partEnd(p));
        value_.vertices() = std::move(vs);
        Changed();
        return S_OK;
      },
      GeometryFailure);
}

HRESULT GeometryObject::PutCoords(IPoint* from, IPoint* to) {
  return Guarded(
      [&] {
        Vertex a = PointValue(from);
        Vertex b = PointValue(to);
        value_.setParts({a, b}, {0});
        Changed();
        return S_OK;
      },
      GeometryFailure);
}

HRESULT GeometryObject::QueryCoords(IPoint* from, IPoint* to) {
  return Guarded(
      [&] {
        if (value_.pointCount() < 2) return E_FAIL;
        SetPoint(from, value_.vertices().front(), value_);
        SetPoint(to, value_.vertices().back(), value_);
        return S_OK;
      },
      GeometryFailure);
}

HRESULT GeometryObject::get_Angle(double* angle) {
  if (!angle) return E_POINTER;
  if (value_.pointCount() < 2) return E_FAIL;
  const Vertex& a = value_.vertices().front();
  const Vertex& b = value_.vertices().back();
  *angle = std::atan2(b.y - a.y, b.x - a.x);
  return S_OK;
}

HRESULT GeometryObject::get_Area(double* area) { return Out(area, ovix::geometry::Area(value_)); }

HRESULT GeometryObject::get_Centroid(IPoint** centroid) {
  return Guarded(
      [&] {
        if (!centroid) return E_POINTER;
        *centroid = nullptr;
        Vertex c = value_.kind() == Kind::Envelope ? Centroid(PolygonFromEnvelope(value_))
                                                   : Centroid(value_);
        ComPtr<IGeometry> made;
        HRESULT hr = HandOut(Geometry::MakePoint(c.x, c.y), made.put());
        if (FAILED(hr)) return hr;
        return made->QueryInterface(IID_IPoint, reinterpret_cast<void**>(centroid));
      },
      GeometryFailure);
}

HRESULT GeometryObject::QueryCentroid(IPoint* centroid) {
  return Guarded(
      [&] {
        Vertex c = value_.kind() == Kind::Envelope ? Centroid(PolygonFromEnvelope(value_))
                                                   : Centroid(value_);
        SetPoint(centroid, c, Geometry(Kind::Point));
        return S_OK;
      },
      GeometryFailure);
}

HRESULT GeometryObject::Generalize(double maxDeviation) {
  return Guarded(
      [&] {
        ovix::geometry::Generalize(value_, maxDeviation);
        Changed();
        return S_OK;
      },
      GeometryFailure);
}

HRESULT GeometryObject::Densify(double maxSegmentLength, double) {
  return Guarded(
      [&] {
        ovix::geometry::Densify(value_, maxSegmentLength);
        Changed();
        return S_OK;
      },
      GeometryFailure);
}

HRESULT GeometryObject::SplitAtPoint(IPoint* point, VARIANT_BOOL projectOnto, VARIANT_BOOL,
                                     VARIANT_BOOL* splitHappened, LONG* newPartIndex,
                                     LONG* newSegmentIndex) {
  return Guarded(
      [&] {
        Vertex at = PointValue(point);
        // Off the curve, a point is taken onto it only when asked; otherwise it must lie within the
        // spatial reference's tolerance.
        double tolerance = 0;
        if (const SpatialReference* sr = SpatialReferenceValueOf(reference_.get()))
          tolerance = sr->xyTolerance();
        if (projectOnto) tolerance = std::numeric_limits<double>::infinity();
        SplitResult r = ovix::geometry::SplitAtPoint(value_, at.x, at.y, tolerance);
        if (splitHappened) *splitHappened = VB(r.split);
        if (newPartIndex) *newPartIndex = r.split ? r.newPart : -1;
        if (newSegmentIndex) *newSegmentIndex = r.split ? 0 : -1;
        if (r.split) Changed();
        return S_OK;
      },
      GeometryFailure);
}

HRESULT GeometryObject::SimplifyNetwork() { return Simplify(); }
HRESULT GeometryObject::SimplifyNonPlanar() { return Simplify(); }

HRESULT GeometryObject::IsSimpleNonPlanar(ovixNonSimpleReasonEnum* reason, VARIANT_BOOL* simple) {
  return get_IsSimpleEx(reason, simple);
}

HRESULT GeometryObject::Close() {
  return Guarded(
      [&] {
        Geometry closed(Kind::Polygon);
        closed.setZAware(value_.zAware());
        closed.setMAware(value_.mAware());
        closed.setIdAware(value_.idAware());
        for (int32_t p = 0; p < value_.partCount(); ++p) {
          std::vector<Vertex> ring = value_.part(p);
          if (!ring.empty() && (ring.front().x != ring.back().x || ring.front().y != ring.back().y))
            ring.push_back(ring.front());
          closed.addPart(ring);
        }
        value_ = closed;
        Changed();
        return S_OK;
      },
      GeometryFailure);
}

HRESULT GeometryObject::SimplifyPreserveFromTo() { return Simplify(); }

HRESULT GeometryObject::get_ExteriorRingCount(LONG* count) {
  return Guarded(
      [&] {
        if (!count) return E_POINTER;
        LONG n = 0;
        for (int32_t p = 0; p < value_.partCount(); ++p)
          if (SignedArea2(value_.part(p)) < 0) ++n;
        *count = n;
        return S_OK;
      },
      GeometryFailure);
}

HRESULT GeometryObject::get_PatchType(LONG part, LONG* type) {
  if (!type) return E_POINTER;
  if (part < 0 || part >= value_.partCount()) return E_INVALIDARG;
  *type = static_cast<LONG>(value_.patchKinds()[static_cast<size_t>(part)]);
  return S_OK;
}

// Awareness ---------------------------------------------------------------------------------

HRESULT GeometryObject::get_ZAware(VARIANT_BOOL* aware) { return Out(aware, VB(value_.zAware())); }

HRESULT GeometryObject::put_ZAware(VARIANT_BOOL aware) {
  value_.setZAware(aware != VARIANT_FALSE || value_.kind() == Kind::MultiPatch);
  Changed();
  return S_OK;
}

HRESULT GeometryObject::get_ZSimple(VARIANT_BOOL* simple) {
  if (!simple) return E_POINTER;
  bool ok = true;
  if (value_.zAware()) {
    if (value_.kind() == Kind::Envelope) {
      ok = !value_.envelopeZ().empty() || value_.isEmpty();
    } else {
      for (const Vertex& v : value_.vertices()) ok = ok && std::isfinite(v.z);
    }
  }
  *simple = VB(ok);
  return S_OK;
}

HRESULT GeometryObject::DropZs() {
  for (Vertex& v : value_.vertices()) v.z = kNaN;
  value_.envelopeZ() = Range{};
  Changed();
  return S_OK;
}

HRESULT GeometryObject::SetConstantZ(double z) {
  for (Vertex& v : value_.vertices()) v.z = z;
  Changed();
  return S_OK;
}

HRESULT GeometryObject::CalculateNonSimpleZs() {
  std::vector<Vertex>& vs = value_.vertices();
  for (size_t i = 0; i < vs.size(); ++i) {
    if (std::isfinite(vs[i].z)) continue;
    double found = 0;
    for (size_t d = 1; d < vs.size(); ++d) {
      if (i >= d && std::isfinite(vs[i - d].z)) {
        found = vs[i - d].z;
        break;
      }
      if (i + d < vs.size() && std::isfinite(vs[i + d].z)) {
        found = vs[i + d].z;
        break;
      }
    }
    vs[i].z = found;
  }
  Changed();
  return S_OK;
}

HRESULT GeometryObject::get_HasVerticalSegments(VARIANT_BOOL* vertical) {
  if (!vertical) return E_POINTER;
  bool found = false;
  if (value_.zAware()) {
    for (int32_t p = 0; p < value_.partCount() && !found; ++p) {
      for (int32_t i = value_.partBegin(p) + 1; i < value_.partEnd(p) && !found; ++i) {
        const Vertex& a = value_.vertices()[static_cast<size_t>(i - 1)];
        const Vertex& b = value_.vertices()[static_cast<size_t>(i)];
        found = a.x == b.x && a.y == b.y && a.z != b.z && !std::isnan(a.z) && !std::isnan(b.z);
      }
    }
  }
  *vertical = VB(found);
  return S_OK;
}

HRESULT GeometryObject::get_MAware(VARIANT_BOOL* aware) { return Out(aware, VB(value_.mAware())); }

HRESULT GeometryObject::put_MAware(VARIANT_BOOL aware) {
  value_.setMAware(aware != VARIANT_FALSE);
  Changed();
  return S_OK;
}

HRESULT GeometryObject::get_MSimple(VARIANT_BOOL* simple) {
  if (!simple) return E_POINTER;
  bool ok = true;
  if (value_.mAware())
    for (const Vertex& v : value_.vertices()) ok = ok && !std::isnan(v.m);
  *simple = VB(ok);
  return S_OK;
}

HRESULT GeometryObject::DropMs() {
  for (Vertex& v : value_.vertices()) v.m = kNaN;
  value_.envelopeM() = Range{};
  Changed();
  return S_OK;
}

HRESULT GeometryObject::get_PointIDAware(VARIANT_BOOL* aware) {
  return Out(aware, VB(value_.idAware()));
}

HRESULT GeometryObject::put_PointIDAware(VARIANT_BOOL aware) {
  value_.setIdAware(aware != VARIANT_FALSE);
  Changed();
  return S_OK;
}

HRESULT GeometryObject::DropPointIDs() {
  for (Vertex& v : value_.vertices()) v.id = 0;
  Changed();
  return S_OK;
}

HRESULT GeometryObject::SnapMsToSpatialReference() {
  return Guarded(
      [&] {
        const SpatialReference* sr = SpatialReferenceValueOf(reference_.get());
        if (!sr || !sr->m().set || !value_.mAware()) return S_OK;
        // Only the measures: a reference without XY or Z precision snaps nothing else anyway, so
        // snap a copy that carries the M grid alone.
        SpatialReference mOnly;
        mOnly.setMFalseOriginAndUnits(sr->m().origin, sr->m().units);
        mOnly.snap(value_);
        Changed();
        return S_OK;
      },
      GeometryFailure);
}

HRESULT GeometryObject::get_AttributeAwareness(LONG* mask) {
  if (!mask) return E_POINTER;
  *mask = (value_.zAware() ? ovixAttributeZ : 0) | (value_.mAware() ? ovixAttributeM : 0) |
          (value_.idAware() ? ovixAttributePointID : 0);
  return S_OK;
}

HRESULT GeometryObject::put_AttributeAwareness(LONG mask) {
  if (mask & ~(ovixAttributeZ | ovixAttributeM | ovixAttributePointID)) return E_INVALIDARG;
  value_.setZAware((mask & ovixAttributeZ) != 0 || value_.kind() == Kind::MultiPatch);
  value_.setMAware((mask & ovixAttributeM) != 0);
  value_.setIdAware((mask & ovixAttributePointID) != 0);
  Changed();
  return S_OK;
}

// Shape buffer and well-known binary --------------------------------------------------------

HRESULT GeometryObject::WriteShape(LONG* bytes, BYTE* buffer, const std::vector<uint8_t>& data) {
  if (!bytes || !buffer) return E_POINTER;
  if (*bytes < 0 || static_cast<size_t>(*bytes) < data.size()) {
    *bytes = static_cast<LONG>(data.size());
    return E_INVALIDARG;
  }
  std::copy(data.begin(), data.end(), buffer);
  *bytes = static_cast<LONG>(data.size());
  return S_OK;
}

HRESULT GeometryObject::get_ShapeSize(LONG* bytes) {
  return Guarded(
      [&] {
        return Out<LONG>(bytes, static_cast<LONG>(ovix::geometry::ExportShape(value_).size()));
      },
      GeometryFailure);
}

HRESULT GeometryObject::ExportShape(LONG* bytes, BYTE* buffer) {
  return Guarded([&] { return WriteShape(bytes, buffer, ovix::geometry::ExportShape(value_)); },
                 GeometryFailure);
}

HRESULT GeometryObject::ImportShape(LONG* bytes, BYTE* buffer) {
  return Guarded(
      [&] {
        if (!bytes || !buffer) return E_POINTER;
        if (*bytes < 0) return E_INVALIDARG;
        Geometry g = ovix::geometry::ImportShape(buffer, static_cast<size_t>(*bytes));
        // A null shape empties this geometry; any other must be of this geometry's kind.
        if (g.kind() == Kind::Null) {
          value_.setEmpty();
        } else if (g.kind() == value_.kind() && !line_) {
          value_ = std::move(g);
        } else if (value_.kind() == Kind::Envelope) {
          value_ = EnvelopeOf(g);
        } else {
          return E_INVALIDARG;
        }
        Changed();
        return S_OK;
      },
      GeometryFailure);
}

HRESULT GeometryObject::get_ShapeSizeEx(LONG, LONG* bytes) { return get_ShapeSize(bytes); }
HRESULT GeometryObject::ExportShapeEx(LONG, LONG* bytes, BYTE* buffer) {
  return ExportShape(bytes, buffer);
}
HRESULT GeometryObject::ImportShapeEx(LONG, LONG* bytes, BYTE* buffer) {
  return ImportShape(bytes, buffer);
}

HRESULT GeometryObject::get_WkbSize(LONG* bytes) {
  return Guarded([&] { return Out<LONG>(bytes, static_cast<LONG>(ExportWkb(value_).size())); },
                 GeometryFailure);
}

HRESULT GeometryObject::ExportToWkb(LONG* bytes, BYTE* buffer) {
  return Guarded([&] { return WriteShape(bytes, buffer, ExportWkb(value_)); }, GeometryFailure);
}

HRESULT GeometryObject::ImportFromWkb(LONG* bytes, BYTE* buffer) {
  return Guarded(
      [&] {
        if (!bytes || !buffer) return E_POINTER;
        if (*bytes < 0) return E_INVALIDARG;
        Geometry g = ImportWkb(buffer, static_cast<size_t>(*bytes));
        if (g.kind() == Kind::Point && value_.kind() == Kind::Multipoint) {
          Geometry multi(Kind::Multipoint);
          multi.setZAware(g.zAware());
          multi.setMAware(g.mAware());
          for (const Vertex& v : g.vertices()) multi.addVertex(v);
          g = multi;
        }
        if (g.kind() != value_.kind()) return E_INVALIDARG;
        value_ = std::move(g);
        Changed();
        return S_OK;
      },
      GeometryFailure);
}

// Relations and topology --------------------------------------------------------------------

HRESULT GeometryObject::Relate(IGeometry* other, int relation, VARIANT_BOOL* result) {
  return Guarded(
      [&] {
        if (!result) return E_POINTER;
        Geometry o = GeometryValueOf(other);
        *result =
            VB(ovix::geometry::Relate(value_, o, static_cast<ovix::geometry::Relation>(relation)));
        return S_OK;
      },
      GeometryFailure);
}

HRESULT GeometryObject::Contains(IGeometry* o, VARIANT_BOOL* r) {
  return Relate(o, static_cast<int>(ovix::geometry::Relation::Contains), r);
}
HRESULT GeometryObject::Crosses(IGeometry* o, VARIANT_BOOL* r) {
  return Relate(o, static_cast<int>(ovix::geometry::Relation::Crosses), r);
}
HRESULT GeometryObject::Disjoint(IGeometry* o, VARIANT_BOOL* r) {
  return Relate(o, static_cast<int>(ovix::geometry::Relation::Disjoint), r);
}
HRESULT GeometryObject::Equals(IGeometry* o, VARIANT_BOOL* r) {
  return Relate(o, static_cast<int>(ovix::geometry::Relation::Equals), r);
}
HRESULT GeometryObject::Overlaps(IGeometry* o, VARIANT_BOOL* r) {
  return Relate(o, static_cast<int>(ovix::geometry::Relation::Overlaps), r);
}
HRESULT GeometryObject::Touches(IGeometry* o, VARIANT_BOOL* r) {
  return Relate(o, static_cast<int>(ovix::geometry::Relation::Touches), r);
}
HRESULT GeometryObject::Within(IGeometry* o, VARIANT_BOOL* r) {
  return Relate(o, static_cast<int>(ovix::geometry::Relation::Within), r);
}

HRESULT GeometryObject::Relation(IGeometry* other, BSTR pattern, VARIANT_BOOL* result) {
  return Guarded(
      [&] {
        if (!result) return E_POINTER;
        if (!pattern) return E_INVALIDARG;
        std::string narrow;
        for (UINT i = 0; i < SysStringLen(pattern); ++i) {
          wchar_t c = pattern[i];
          if (c > 0x7F) return E_INVALIDARG;
          narrow.push_back(static_cast<char>(c));
        }
        *result = VB(RelatePattern(value_, GeometryValueOf(other), narrow));
        return S_OK;
      },
      GeometryFailure);
}

HRESULT GeometryObject::get_IsKnownSimple(VARIANT_BOOL* known) {
  return Out(known, VB(knownSimple_));
}

HRESULT GeometryObject::put_IsKnownSimple(VARIANT_BOOL known) {
  knownSimple_ = known != VARIANT_FALSE;
  return S_OK;
}

HRESULT GeometryObject::get_IsSimple(VARIANT_BOOL* simple) {
  ovixNonSimpleReasonEnum reason;
  return get_IsSimpleEx(&reason, simple);
}

HRESULT GeometryObject::get_IsSimpleEx(ovixNonSimpleReasonEnum* reason, VARIANT_BOOL* simple) {
  return Guarded(
      [&] {
        if (!reason || !simple) return E_POINTER;
        NonSimpleReason r = CheckSimple(value_);
        *reason = static_cast<ovixNonSimpleReasonEnum>(r);
        *simple = VB(r == NonSimpleReason::None);
        if (r == NonSimpleReason::None) knownSimple_ = true;
        return S_OK;
      },
      GeometryFailure);
}

HRESULT GeometryObject::Simplify() {
  return Guarded(
      [&] {
        ovix::geometry::Simplify(value_);
        Changed();
        knownSimple_ = true;
        return S_OK;
      },
      GeometryFailure);
}

HRESULT GeometryObject::Buffer(double distance, IGeometry** result) {
  return Guarded(
      [&] {
        if (!result) return E_POINTER;
        *result = nullptr;
        return HandOut(ovix::geometry::Buffer(value_, distance), result);
      },
      GeometryFailure);
}

HRESULT GeometryObject::ConvexHull(IGeometry** result) {
  return Guarded(
      [&] {
        if (!result) return E_POINTER;
        *result = nullptr;
        return HandOut(ovix::geometry::ConvexHull(value_), result);
      },
      GeometryFailure);
}

HRESULT GeometryObject::get_Boundary(IGeometry** result) {
  return Guarded(
      [&] {
        if (!result) return E_POINTER;
        *result = nullptr;
        return HandOut(ovix::geometry::Boundary(value_), result);
      },
      GeometryFailure);
}

HRESULT GeometryObject::Combine(IGeometry* other, int op, Kind kind, IGeometry** result) {
  return Guarded(
      [&] {
        if (!result) return E_POINTER;
        *result = nullptr;
        Geometry r =
            ovix::geometry::Combine(value_, GeometryValueOf(other), static_cast<SetOperation>(op));
        if (kind != Kind::Null && r.kind() != kind) {
          // Asked for another dimension than the operands give: an empty geometry of that kind.
          Geometry empty(kind);
          empty.setZAware(value_.zAware());
          r = empty;
        }
        return HandOut(r, result);
      },
      GeometryFailure);
}

HRESULT GeometryObject::Intersect(IGeometry* other, ovixGeometryType resultType,
                                  IGeometry** result) {
  Kind kind = Kind::Null;
  switch (resultType) {
    case ovixGeometryPoint:
    case ovixGeometryMultipoint: kind = Kind::Multipoint; break;
    case ovixGeometryPolyline: kind = Kind::Polyline; break;
    case ovixGeometryPolygon: kind = Kind::Polygon; break;
    default: return E_INVALIDARG;
  }
  return Combine(other, static_cast<int>(SetOperation::Intersection), kind, result);
}

HRESULT GeometryObject::Union(IGeometry* other, IGeometry** result) {
  return Combine(other, static_cast<int>(SetOperation::Union), Kind::Null, result);
}
HRESULT GeometryObject::Difference(IGeometry* other, IGeometry** result) {
  return Combine(other, static_cast<int>(SetOperation::Difference), Kind::Null, result);
}
HRESULT GeometryObject::SymmetricDifference(IGeometry* other, IGeometry** result) {
  return Combine(other, static_cast<int>(SetOperation::SymmetricDifference), Kind::Null, result);
}

HRESULT GeometryObject::Cut(IGeometry* cutter, IGeometry** left, IGeometry** right) {
  return Guarded(
      [&] {
        if (!left || !right) return E_POINTER;
        *left = *right = nullptr;
        Geometry line = GeometryValueOf(cutter);
        std::vector<Geometry> pieces = ovix::geometry::Cut(value_, line);
        if (pieces.empty()) return E_FAIL;
        // A piece is left of the line when its centroid lies left of the first cutting segment.
        Geometry l(Kind::Polygon);
        Geometry r(Kind::Polygon);
        const Vertex& a = line.vertices()[0];
        const Vertex& b = line.vertices()[1];
        for (const Geometry& piece : pieces) {
          Vertex c = Centroid(piece);
          bool isLeft = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) > 0;
          Geometry& side = isLeft ? l : r;
          for (int32_t p = 0; p < piece.partCount(); ++p) side.addPart(piece.part(p));
        }
        HRESULT hr = HandOut(l, left);
        if (FAILED(hr)) return hr;
        return HandOut(r, right);
      },
      GeometryFailure);
}

HRESULT GeometryObject::Clip(IEnvelope* clipper) {
  return Guarded(
      [&] {
        Geometry box = GeometryValueOf(clipper);
        Kind kind = value_.kind() == Kind::Point ? Kind::Multipoint : value_.kind();
        Geometry r = ovix::geometry::Combine(value_, box, SetOperation::Intersection);
        if (r.kind() != kind) r = Geometry(kind);
        if (value_.kind() == Kind::Point) {
          Geometry p(Kind::Point);
          if (!r.isEmpty()) p.addVertex(r.vertices().front());
          r = p;
        }
        r.setZAware(value_.zAware());
        value_ = r;
        Changed();
        return S_OK;
      },
      GeometryFailure);
}

HRESULT GeometryObject::Cut2(IGeometry* cutter, IGeometryCollection** pieces) {
  return Guarded(
      [&] {
        if (!pieces) return E_POINTER;
        *pieces = nullptr;
        std::vector<Geometry> cut = ovix::geometry::Cut(value_, GeometryValueOf(cutter));
        ComPtr<IGeometryCollection> bag;
        HRESULT hr = NewGeometryBag(reference_.get(), bag.put());
        if (FAILED(hr)) return hr;
        for (const Geometry& piece : cut) {
          ComPtr<IGeometry> made;
          hr = HandOut(piece, made.put());
          if (FAILED(hr)) return hr;
          hr = bag->AddGeometry(made.get());
          if (FAILED(hr)) return hr;
        }
        *pieces = bag.detach();
        return S_OK;
      },
      GeometryFailure);
}

HRESULT GeometryObject::ReturnDistance(IGeometry* other, double* distance) {
  return Guarded(
      [&] {
        if (!distance) return E_POINTER;
        *distance = Distance(value_, GeometryValueOf(other));
        return S_OK;
      },
      GeometryFailure);
}

// ITransform2D ------------------------------------------------------------------------------

HRESULT GeometryObject::Move(double dx, double dy) {
  ovix::geometry::Move(value_, dx, dy);
  Changed();
  return S_OK;
}

HRESULT GeometryObject::MoveVector(ILine* vector) {
  return Guarded(
      [&] {
        Geometry line = GeometryValueOf(vector);
        if (line.pointCount() < 2) return E_INVALIDARG;
        const Vertex& a = line.vertices().front();
        const Vertex& b = line.vertices().back();
        return Move(b.x - a.x, b.y - a.y);
      },
      GeometryFailure);
}

HRESULT GeometryObject::Rotate(IPoint* origin, double angle) {
  return Guarded(
      [&] {
        Vertex o = PointValue(origin);
        ovix::geometry::Rotate(value_, o.x, o.y, angle);
        Changed();
        return S_OK;
      },
      GeometryFailure);
}

HRESULT GeometryObject::Scale(IPoint* origin, double sx, double sy) {
  return Guarded(
      [&] {
        Vertex o = PointValue(origin);
        ovix::geometry::Scale(value_, o.x, o.y, sx, sy);
        Changed();
        return S_OK;
      },
      GeometryFailure);
}

// IClone, IPersistStream --------------------------------------------------------------------

HRESULT GeometryObject::Clone(IClone** clone) {
  return Guarded(
      [&] {
        if (!clone) return E_POINTER;
        *clone = nullptr;
        ComPtr<IGeometry> made;
        HRESULT hr = NewGeometry(value_, reference_.get(), line_, made.put());
        if (FAILED(hr)) return hr;
        return made->QueryInterface(IID_IClone, reinterpret_cast<void**>(clone));
      },
      GeometryFailure);
}

HRESULT GeometryObject::Assign(IClone* source) {
  return Guarded(
      [&] {
        if (!source) return E_POINTER;
        CLSID mine = GUID_NULL;
        CLSID theirs = GUID_NULL;
        ComPtr<IPersist> persist = QueryAs<IPersist>(source);
        ComPtr<IGeometryEngineAccess> access = QueryAs<IGeometryEngineAccess>(source);
        GetClassID(&mine);
        if (!persist || !access || FAILED(persist->GetClassID(&theirs)) || mine != theirs)
          return E_INVALIDARG;
        value_ = access->Engine();
        ComPtr<IGeometry> other = QueryAs<IGeometry>(source);
        reference_ = nullptr;
        other->get_SpatialReference(reference_.put());
        Changed();
        return S_OK;
      },
      GeometryFailure);
}

HRESULT GeometryObject::IsEqual(IClone* other, VARIANT_BOOL* equal) {
  return Guarded(
      [&] {
        if (!equal) return E_POINTER;
        *equal = VARIANT_FALSE;
        if (!other) return E_POINTER;
        ComPtr<IGeometryEngineAccess> access = QueryAs<IGeometryEngineAccess>(other);
        if (!access) return S_OK;
        if (!access->Engine().identical(value_)) return S_OK;
        ComPtr<IGeometry> geometry = QueryAs<IGeometry>(other);
        ComPtr<ISpatialReference> theirs;
        geometry->get_SpatialReference(theirs.put());
        const SpatialReference* a = SpatialReferenceValueOf(reference_.get());
        const SpatialReference* b = SpatialReferenceValueOf(theirs.get());
        *equal = VB((!a && !b) || (a && b && a->isEqual(*b)));
        return S_OK;
      },
      GeometryFailure);
}

HRESULT GeometryObject::IsIdentical(IClone* other, VARIANT_BOOL* identical) {
  return SameObject(static_cast<IClone*>(this), other, identical);
}

HRESULT GeometryObject::GetClassID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = ClassOf(value_.kind(), line_);
  return S_OK;
}

HRESULT GeometryObject::IsDirty() { return dirty_ ? S_OK : S_FALSE; }

// The stream form: the value's block, then the spatial reference's block (empty when none).
HRESULT GeometryObject::Save(IStream* stream, BOOL clearDirty) {
  return Guarded(
      [&] {
        if (!stream) return E_POINTER;
        HRESULT hr = WriteBlock(stream, SerializeGeometry(value_));
        if (FAILED(hr)) return hr;
        const SpatialReference* sr = SpatialReferenceValueOf(reference_.get());
        hr = WriteBlock(stream, sr ? sr->save() : std::vector<uint8_t>{});
        if (SUCCEEDED(hr) && clearDirty) dirty_ = false;
        return hr;
      },
      GeometryFailure);
}

HRESULT GeometryObject::Load(IStream* stream) {
  return Guarded(
      [&] {
        if (!stream) return E_POINTER;
        std::vector<uint8_t> block;
        HRESULT hr = ReadBlock(stream, &block);
        if (FAILED(hr)) return hr;
        Geometry g = DeserializeGeometry(block.data(), block.size());
        if (!Fits(g)) return kInvalidData;
        hr = ReadBlock(stream, &block);
        if (FAILED(hr)) return hr;
        ComPtr<ISpatialReference> reference;
        if (!block.empty()) {
          size_t used = 0;
          SpatialReference sr = SpatialReference::Load(block.data(), block.size(), &used);
          if (used != block.size()) return kInvalidData;
          hr = NewSpatialReference(sr, reference.put());
          if (FAILED(hr)) return hr;
        }
        value_ = std::move(g);
        reference_ = reference;
        changed_ = true;
        knownSimple_ = false;
        dirty_ = false;
        return S_OK;
      },
      GeometryFailure);
}

HRESULT GeometryObject::GetSizeMax(ULARGE_INTEGER* size) {
  return Guarded(
      [&] {
        if (!size) return E_POINTER;
        const SpatialReference* sr = SpatialReferenceValueOf(reference_.get());
        size->QuadPart = 8 + SerializeGeometry(value_).size() + (sr ? sr->save().size() : 0);
        return S_OK;
      },
      GeometryFailure);
}

}  // namespace ovix::geometry

namespace ovix::geometry {

HRESULT NewGeometry(const Geometry& value, ISpatialReference* reference, bool line,
                    IGeometry** out) {
  return Guarded(
      [&] {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (value.kind() == Kind::Null) return E_INVALIDARG;
        auto* object = new GeometryObject(nullptr, value.kind(), line);
        object->Engine() = value;
        object->SetReference(reference);
        return framework::HandOutNew(object, out);
      },
      GeometryFailure);
}

}  // namespace ovix::geometry
