// Spatial references: a coordinate system (unknown, geographic or projected) with the precision of
// its XY, Z and M values, their tolerances, and the factory that makes them.
#pragma once
#include <ids/geometry/spatial_reference.h>
#include <platform/oleauto.h>

struct IGeoTransformation;

OVIX_INTERFACE_TYPE ISpatialReference : IUnknown {
  OVIX_IID(IID_ISpatialReference);
  virtual HRESULT get_Name(BSTR * name) = 0;
  // The number of the definition in the registry of coordinate systems; 0 when none is known.
  virtual HRESULT get_FactoryCode(LONG * code) = 0;
  // The projection-file text of the coordinate system (empty for an unknown system).
  virtual HRESULT ExportToText(BSTR * text) = 0;
  virtual HRESULT HasXYPrecision(VARIANT_BOOL * has) = 0;
  virtual HRESULT HasZPrecision(VARIANT_BOOL * has) = 0;
  virtual HRESULT HasMPrecision(VARIANT_BOOL * has) = 0;
  virtual HRESULT GetDomain(double* xmin, double* xmax, double* ymin, double* ymax) = 0;
  virtual HRESULT SetDomain(double xmin, double xmax, double ymin, double ymax) = 0;
  virtual HRESULT GetFalseOriginAndUnits(double* falseX, double* falseY, double* xyUnits) = 0;
  virtual HRESULT SetFalseOriginAndUnits(double falseX, double falseY, double xyUnits) = 0;
  virtual HRESULT GetZDomain(double* zmin, double* zmax) = 0;
  virtual HRESULT SetZDomain(double zmin, double zmax) = 0;
  virtual HRESULT GetZFalseOriginAndUnits(double* falseZ, double* zUnits) = 0;
  virtual HRESULT SetZFalseOriginAndUnits(double falseZ, double zUnits) = 0;
  virtual HRESULT GetMDomain(double* mmin, double* mmax) = 0;
  virtual HRESULT SetMDomain(double mmin, double mmax) = 0;
  virtual HRESULT GetMFalseOriginAndUnits(double* falseM, double* mUnits) = 0;
  virtual HRESULT SetMFalseOriginAndUnits(double falseM, double mUnits) = 0;
  // VARIANT_TRUE when both have the same false origins, units and high-precision setting.
  virtual HRESULT IsPrecisionEqual(ISpatialReference * other, VARIANT_BOOL * equal) = 0;
};

OVIX_INTERFACE_TYPE ISpatialReferenceResolution : IUnknown {
  OVIX_IID(IID_ISpatialReferenceResolution);
  // Puts the XY false origin at the corner of the coordinate system's horizon.
  virtual HRESULT ConstructFromHorizon() = 0;
  virtual HRESULT SetDefaultXYResolution() = 0;
  virtual HRESULT SetDefaultZResolution() = 0;
  virtual HRESULT SetDefaultMResolution() = 0;
  // standardUnits: in metres (projected) or radians (geographic) rather than the system's units.
  virtual HRESULT get_XYResolution(VARIANT_BOOL standardUnits, double* resolution) = 0;
  virtual HRESULT put_XYResolution(VARIANT_BOOL standardUnits, double resolution) = 0;
  virtual HRESULT get_ZResolution(VARIANT_BOOL standardUnits, double* resolution) = 0;
  virtual HRESULT put_ZResolution(VARIANT_BOOL standardUnits, double resolution) = 0;
  virtual HRESULT get_MResolution(double* resolution) = 0;
  virtual HRESULT put_MResolution(double resolution) = 0;
};

// Validity of a tolerance.
enum ovixSRToleranceEnum : int32_t {
  ovixSRToleranceOK = 0,
  ovixSRToleranceIsTooSmall = 1,
  ovixSRToleranceIsTooLarge = 2,
  ovixSRToleranceIsNaN = 3,
};

OVIX_INTERFACE_TYPE ISpatialReferenceTolerance : IUnknown {
  OVIX_IID(IID_ISpatialReferenceTolerance);
  virtual HRESULT SetDefaultXYTolerance() = 0;
  virtual HRESULT SetDefaultZTolerance() = 0;
  virtual HRESULT SetDefaultMTolerance() = 0;
  virtual HRESULT get_XYTolerance(double* tolerance) = 0;
  virtual HRESULT put_XYTolerance(double tolerance) = 0;
  virtual HRESULT get_ZTolerance(double* tolerance) = 0;
  virtual HRESULT put_ZTolerance(double tolerance) = 0;
  virtual HRESULT get_MTolerance(double* tolerance) = 0;
  virtual HRESULT put_MTolerance(double tolerance) = 0;
  virtual HRESULT get_XYToleranceValid(ovixSRToleranceEnum * state) = 0;
};

OVIX_INTERFACE_TYPE IControlPrecision : IUnknown {
  OVIX_IID(IID_IControlPrecision);
  // Whether geometries given this reference are snapped to its grid; always so here.
  virtual HRESULT get_IsPrecisionControlled(VARIANT_BOOL * controlled) = 0;
};

OVIX_INTERFACE_TYPE IControlPrecision2 : IControlPrecision {
  OVIX_IID(IID_IControlPrecision2);
  virtual HRESULT get_IsHighPrecision(VARIANT_BOOL * high) = 0;
  virtual HRESULT put_IsHighPrecision(VARIANT_BOOL high) = 0;
};

OVIX_INTERFACE_TYPE IGeographicCoordinateSystem : ISpatialReference {
  OVIX_IID(IID_IGeographicCoordinateSystem);
  // Radians per angular unit of the system.
  virtual HRESULT get_RadiansPerUnit(double* radians) = 0;
};

OVIX_INTERFACE_TYPE IProjectedCoordinateSystem : ISpatialReference {
  OVIX_IID(IID_IProjectedCoordinateSystem);
  // Metres per linear unit of the system.
  virtual HRESULT get_MetersPerUnit(double* meters) = 0;
};

OVIX_INTERFACE_TYPE IProjectedCoordinateSystem5 : IProjectedCoordinateSystem {
  OVIX_IID(IID_IProjectedCoordinateSystem5);
  // The rectangle that the system's coordinates can reach, in its linear unit.
  virtual HRESULT GetHorizon(double* xmin, double* ymin, double* xmax, double* ymax) = 0;
};

OVIX_INTERFACE_TYPE IUnknownCoordinateSystem : ISpatialReference {
  OVIX_IID(IID_IUnknownCoordinateSystem);
};

OVIX_INTERFACE_TYPE ICompareCoordinateSystems : IUnknown {
  OVIX_IID(IID_ICompareCoordinateSystems);
  // VARIANT_TRUE when both references have the same coordinate system, so that no projection is
  // needed between them; precision is not compared. includeVertical also compares the vertical
  // systems, which these references do not carry.
  virtual HRESULT CompareCoordinateSystems(ISpatialReference * other, VARIANT_BOOL includeVertical,
                                           VARIANT_BOOL * same) = 0;
};

OVIX_INTERFACE_TYPE ISpatialReferenceFactory : IUnknown {
  OVIX_IID(IID_ISpatialReferenceFactory);
  virtual HRESULT CreateGeographicCoordinateSystem(LONG code,
                                                   IGeographicCoordinateSystem * *system) = 0;
  virtual HRESULT CreateProjectedCoordinateSystem(LONG code,
                                                  IProjectedCoordinateSystem * *system) = 0;
  // Reads projection-file text; text that names no known system gives an unknown coordinate
  // system. charsRead receives the number of characters taken (may be null).
  virtual HRESULT CreateSpatialReferenceFromText(BSTR text, ISpatialReference * *reference,
                                                 LONG * charsRead) = 0;
  // Reads a projection file.
  virtual HRESULT CreateSpatialReferenceFromFile(BSTR path, ISpatialReference * *reference) = 0;
};

OVIX_INTERFACE_TYPE ISpatialReferenceFactory2 : ISpatialReferenceFactory {
  OVIX_IID(IID_ISpatialReferenceFactory2);
  // A geographic or projected system by number.
  virtual HRESULT CreateSpatialReference(LONG code, ISpatialReference * *reference) = 0;
  // A transformation between the geographic systems of two datums by number
  // (<interfaces/geometry/transformation.h>).
  virtual HRESULT CreateGeoTransformation(LONG code, IGeoTransformation * *transformation) = 0;
};

OVIX_INTERFACE_TYPE ISpatialReferenceFactory3 : ISpatialReferenceFactory2 {
  OVIX_IID(IID_ISpatialReferenceFactory3);
  // The high-precision reference with the same coordinate system, tolerances and (where the grid
  // allows) false origins. Each doubling count halves that resolution so many times; -1 keeps the
  // source's resolution.
  virtual HRESULT ConstructHighPrecisionSpatialReference(
      ISpatialReference * source, LONG xyDoublingCount, LONG zDoublingCount, LONG mDoublingCount,
      ISpatialReference * *result) = 0;
  // The low-precision reference closest to the source; strict fails when the source's domain
  // cannot be covered at its resolution.
  virtual HRESULT ConstructLowPrecisionSpatialReference(
      VARIANT_BOOL strict, ISpatialReference * source, ISpatialReference * *result) = 0;
};
