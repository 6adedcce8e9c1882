// The two creatable services of the library: the geometry environment, which makes empty
// geometries of a type and geometries from their binary forms, and the spatial-reference
// environment, which makes coordinate systems from numbers, text and files, and their high- and
// low-precision forms.
#pragma once
#include <framework/unknown.h>

#include "com_support.h"

namespace ovix::geometry {

class GeometryEnvironment : public framework::Unknown, public IGeometryFactory {
 public:
  explicit GeometryEnvironment(IUnknown* outer) : framework::Unknown(outer) {}
  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"GeometryEnvironment"; }
  HRESULT GetCLSID(CLSID* clsid) override;

  HRESULT CreateEmptyGeometryByType(ovixGeometryType type, IGeometry** geometry) override;
  HRESULT CreateGeometryFromShape(LONG* bytes, BYTE* buffer, IGeometry** geometry) override;
  HRESULT CreateGeometryFromWkb(LONG* bytes, BYTE* buffer, IGeometry** geometry) override;
};

// The geometry service; other libraries aggregate it to offer it under their own class.
class GeometryServerImpl : public framework::Unknown, public IGeometryServer2 {
 public:
  explicit GeometryServerImpl(IUnknown* outer) : framework::Unknown(outer) {}
  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"GeometryServerImpl"; }
  HRESULT GetCLSID(CLSID* clsid) override;

  HRESULT GetShapeSize(IGeometry* geometry, LONG* bytes) override;
  HRESULT GeometryToShape(IGeometry* geometry, LONG* bytes, BYTE* buffer) override;
  HRESULT ShapeToGeometry(LONG* bytes, BYTE* buffer, IGeometry** geometry) override;
  HRESULT GetWkbSize(IGeometry* geometry, LONG* bytes) override;
  HRESULT GeometryToWkb(IGeometry* geometry, LONG* bytes, BYTE* buffer) override;
  HRESULT WkbToGeometry(LONG* bytes, BYTE* buffer, IGeometry** geometry) override;
};

class SpatialReferenceEnvironment : public framework::Unknown, public ISpatialReferenceFactory3 {
 public:
  explicit SpatialReferenceEnvironment(IUnknown* outer) : framework::Unknown(outer) {}
  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"SpatialReferenceEnvironment"; }
  HRESULT GetCLSID(CLSID* clsid) override;

  HRESULT CreateGeographicCoordinateSystem(LONG code,
                                           IGeographicCoordinateSystem** system) override;
  HRESULT CreateProjectedCoordinateSystem(LONG code, IProjectedCoordinateSystem** system) override;
  HRESULT CreateSpatialReferenceFromText(BSTR text, ISpatialReference** reference,
                                         LONG* charsRead) override;
  HRESULT CreateSpatialReferenceFromFile(BSTR path, ISpatialReference** reference) override;
  HRESULT CreateSpatialReference(LONG code, ISpatialReference** reference) override;
  HRESULT CreateGeoTransformation(LONG code, IGeoTransformation** transformation) override;
  HRESULT ConstructHighPrecisionSpatialReference(ISpatialReference* source, LONG xyDoublingCount,
                                                 LONG zDoublingCount, LONG mDoublingCount,
                                                 ISpatialReference** result) override;
  HRESULT ConstructLowPrecisionSpatialReference(VARIANT_BOOL strict, ISpatialReference* source,
                                                ISpatialReference** result) override;
};

}  // namespace ovix::geometry
