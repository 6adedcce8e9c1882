#include "environments.h"

#include <cmath>
#include <fstream>
#include <iterator>

#include "geometry_bag.h"
#include <geometry/shape_buffer.h>
#include "spatial_reference_object.h"
#include <geometry/wkb.h>

namespace ovix::geometry {
namespace {

std::string NarrowOf(BSTR text) {
  std::string out;
  for (UINT i = 0; i < SysStringLen(text); ++i) {
    wchar_t c = text[i];
    if (c < 0 || c > 0xFF) throw GeometryError(Errc::InvalidArgument, "text outside Latin-1");
    out.push_back(static_cast<char>(c));
  }
  return out;
}

HRESULT FromBuffer(LONG* bytes, BYTE* buffer, bool wkb, IGeometry** geometry) {
  return Guarded(
      [&] {
        if (!bytes || !buffer || !geometry) return E_POINTER;
        *geometry = nullptr;
        if (*bytes < 0) return E_INVALIDARG;
        Geometry g = wkb ? ImportWkb(buffer, static_cast<size_t>(*bytes))
                         : ImportShape(buffer, static_cast<size_t>(*bytes));
        if (g.kind() == Kind::Null) return E_INVALIDARG;  // a null shape has no type to make
        return NewGeometry(g, nullptr, false, geometry);
      },
      GeometryFailure);
}

// Halves a resolution doublings times (keeps it for -1).
double Doubled(double units, LONG doublings) {
  if (doublings < 0) return units;
  if (doublings > 60) throw GeometryError(Errc::InvalidArgument, "too many doublings");
  return units * std::ldexp(1.0, static_cast<int>(doublings));
}

}  // namespace

HRESULT GeometryEnvironment::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IGeometryFactory)
    return AnswerInterface(static_cast<IGeometryFactory*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT GeometryEnvironment::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_GeometryEnvironment;
  return S_OK;
}

HRESULT GeometryEnvironment::CreateEmptyGeometryByType(ovixGeometryType type,
                                                       IGeometry** geometry) {
  return Guarded(
      [&] {
        if (!geometry) return E_POINTER;
        *geometry = nullptr;
        switch (type) {
          case ovixGeometryPoint:
          case ovixGeometryMultipoint:
          case ovixGeometryPolyline:
          case ovixGeometryPolygon:
          case ovixGeometryEnvelope:
          case ovixGeometryMultiPatch: {
            Geometry g(static_cast<Kind>(type));
            g.setZAware(type == ovixGeometryMultiPatch);
            return NewGeometry(g, nullptr, false, geometry);
          }
          case ovixGeometryLine:
            return NewGeometry(Geometry(Kind::Polyline), nullptr, true, geometry);
          case ovixGeometryBag: {
            ComPtr<IGeometryCollection> bag;
            HRESULT hr = NewGeometryBag(nullptr, bag.put());
            if (FAILED(hr)) return hr;
            return bag->QueryInterface(IID_IGeometry, reinterpret_cast<void**>(geometry));
          }
          default: return E_INVALIDARG;
        }
      },
      GeometryFailure);
}

HRESULT GeometryEnvironment::CreateGeometryFromShape(LONG* bytes, BYTE* buffer,
                                                     IGeometry** geometry) {
  return FromBuffer(bytes, buffer, false, geometry);
}

HRESULT GeometryEnvironment::CreateGeometryFromWkb(LONG* bytes, BYTE* buffer,
                                                   IGeometry** geometry) {
  return FromBuffer(bytes, buffer, true, geometry);
}

HRESULT GeometryServerImpl::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IGeometryServer || riid == IID_IGeometryServer2)
    return AnswerInterface(static_cast<IGeometryServer2*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT GeometryServerImpl::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_GeometryServerImpl;
  return S_OK;
}

namespace {
HRESULT ToBuffer(IGeometry* geometry, bool wkb, LONG* bytes, BYTE* buffer) {
  return Guarded(
      [&] {
        if (!bytes) return E_POINTER;
        Geometry g = GeometryValueOf(geometry);
        std::vector<uint8_t> data = wkb ? ExportWkb(g) : ExportShape(g);
        if (!buffer) {
          *bytes = static_cast<LONG>(data.size());
          return S_OK;
        }
        if (*bytes < 0 || static_cast<size_t>(*bytes) < data.size()) {
          *bytes = static_cast<LONG>(data.size());
          return E_INVALIDARG;
        }
        std::copy(data.begin(), data.end(), buffer);
        *bytes = static_cast<LONG>(data.size());
        return S_OK;
      },
      GeometryFailure);
}
}  // namespace

HRESULT GeometryServerImpl::GetShapeSize(IGeometry* geometry, LONG* bytes) {
  return ToBuffer(geometry, false, bytes, nullptr);
}
HRESULT GeometryServerImpl::GeometryToShape(IGeometry* geometry, LONG* bytes, BYTE* buffer) {
  if (!buffer) return E_POINTER;
  return ToBuffer(geometry, false, bytes, buffer);
}
HRESULT GeometryServerImpl::ShapeToGeometry(LONG* bytes, BYTE* buffer, IGeometry** geometry) {
  return FromBuffer(bytes, buffer, false, geometry);
}
HRESULT GeometryServerImpl::GetWkbSize(IGeometry* geometry, LONG* bytes) {
  return ToBuffer(geometry, true, bytes, nullptr);
}
HRESULT GeometryServerImpl::GeometryToWkb(IGeometry* geometry, LONG* bytes, BYTE* buffer) {
  if (!buffer) return E_POINTER;
  return ToBuffer(geometry, true, bytes, buffer);
}
HRESULT GeometryServerImpl::WkbToGeometry(LONG* bytes, BYTE* buffer, IGeometry** geometry) {
  return FromBuffer(bytes, buffer, true, geometry);
}

HRESULT SpatialReferenceEnvironment::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_ISpatialReferenceFactory || riid == IID_ISpatialReferenceFactory2 ||
      riid == IID_ISpatialReferenceFactory3)
    return AnswerInterface(static_cast<ISpatialReferenceFactory3*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT SpatialReferenceEnvironment::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_SpatialReferenceEnvironment;
  return S_OK;
}

namespace {
HRESULT MakeReference(SpatialReference value, REFIID riid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  SpatialReferenceObject::ApplyDefaults(value);
  ComPtr<ISpatialReference> made;
  HRESULT hr = NewSpatialReference(value, made.put());
  if (FAILED(hr)) return hr;
  return made->QueryInterface(riid, out);
}
}  // namespace

HRESULT SpatialReferenceEnvironment::CreateGeographicCoordinateSystem(
    LONG code, IGeographicCoordinateSystem** system) {
  return Guarded(
      [&] {
        return MakeReference(SpatialReference::FromCode(code, CoordSysKind::Geographic),
                             IID_IGeographicCoordinateSystem, reinterpret_cast<void**>(system));
      },
      GeometryFailure);
}

HRESULT SpatialReferenceEnvironment::CreateProjectedCoordinateSystem(
    LONG code, IProjectedCoordinateSystem** system) {
  return Guarded(
      [&] {
        return MakeReference(SpatialReference::FromCode(code, CoordSysKind::Projected),
                             IID_IProjectedCoordinateSystem, reinterpret_cast<void**>(system));
      },
      GeometryFailure);
}

HRESULT SpatialReferenceEnvironment::CreateSpatialReference(LONG code,
                                                            ISpatialReference** reference) {
  return Guarded(
      [&] {
        SpatialReference value;
        try {
          value = SpatialReference::FromCode(code, CoordSysKind::Projected);
        } catch (const GeometryError&) {
          value = SpatialReference::FromCode(code, CoordSysKind::Geographic);
        }
        return MakeReference(value, IID_ISpatialReference, reinterpret_cast<void**>(reference));
      },
      GeometryFailure);
}

HRESULT SpatialReferenceEnvironment::CreateGeoTransformation(LONG code,
                                                             IGeoTransformation** transformation) {
  return Guarded(
      [&] {
        if (!transformation) return E_POINTER;
        *transformation = nullptr;
        return NewGeoTransformation(GeoTransformation::FromCode(code), transformation);
      },
      GeometryFailure);
}

HRESULT SpatialReferenceEnvironment::CreateSpatialReferenceFromText(BSTR text,
                                                                    ISpatialReference** reference,
                                                                    LONG* charsRead) {
  return Guarded(
      [&] {
        if (!reference) return E_POINTER;
        *reference = nullptr;
        if (!text) return E_INVALIDARG;
        std::string narrow = NarrowOf(text);
        HRESULT hr = MakeReference(SpatialReference::FromText(narrow), IID_ISpatialReference,
                                   reinterpret_cast<void**>(reference));
        if (SUCCEEDED(hr) && charsRead) *charsRead = static_cast<LONG>(SysStringLen(text));
        return hr;
      },
      GeometryFailure);
}

HRESULT SpatialReferenceEnvironment::CreateSpatialReferenceFromFile(BSTR path,
                                                                    ISpatialReference** reference) {
  return Guarded(
      [&] {
        if (!reference) return E_POINTER;
        *reference = nullptr;
        if (!path) return E_INVALIDARG;
        std::ifstream in(NarrowOf(path), std::ios::binary);
        if (!in) return HRESULT_FROM_WIN32(2);  // ERROR_FILE_NOT_FOUND
        // A projection file is one short line; anything larger is not one.
        constexpr size_t kLimit = 1 << 20;
        std::string text;
        text.reserve(4096);
        char c;
        while (text.size() <= kLimit && in.get(c)) text.push_back(c);
        if (text.size() > kLimit) return E_INVALIDARG;
        return MakeReference(SpatialReference::FromText(text), IID_ISpatialReference,
                             reinterpret_cast<void**>(reference));
      },
      GeometryFailure);
}

HRESULT SpatialReferenceEnvironment::ConstructHighPrecisionSpatialReference(
    ISpatialReference* source, LONG xyDoublings, LONG zDoublings, LONG mDoublings,
    ISpatialReference** result) {
  return Guarded(
      [&] {
        if (!source || !result) return E_INVALIDARG;
        *result = nullptr;
        SpatialReference value = *SpatialReferenceValueOf(source);
        value.setHighPrecision(true);
        // The finer grid keeps each false origin; its units grow by the doublings asked for.
        if (value.xy().set)
          value.setFalseOriginAndUnits(value.xy().origin, value.falseY(),
                                       Doubled(value.xy().units, xyDoublings));
        if (value.z().set)
          value.setZFalseOriginAndUnits(value.z().origin, Doubled(value.z().units, zDoublings));
        if (value.m().set)
          value.setMFalseOriginAndUnits(value.m().origin, Doubled(value.m().units, mDoublings));
        return NewSpatialReference(value, result);
      },
      GeometryFailure);
}

HRESULT SpatialReferenceEnvironment::ConstructLowPrecisionSpatialReference(
    VARIANT_BOOL strict, ISpatialReference* source, ISpatialReference** result) {
  return Guarded(
      [&] {
        if (!source || !result) return E_INVALIDARG;
        *result = nullptr;
        SpatialReference value = *SpatialReferenceValueOf(source);
        value.setHighPrecision(false);
        if (value.xy().set) {
          // The coarser grid must still reach across the horizon from the false origin.
          Box h = value.horizon();
          double reach = std::max(h.xmax - value.xy().origin, h.ymax - value.falseY());
          double units = value.xy().units;
          if (reach > 0 && value.span() / units < reach) {
            if (strict) return E_FAIL;
            units = value.span() / reach;
          }
          value.setFalseOriginAndUnits(value.xy().origin, value.falseY(), units);
        }
        return NewSpatialReference(value, result);
      },
      GeometryFailure);
}

}  // namespace ovix::geometry
