// Enumeration of geometries: the shapes of the features of a feature class or a selection set that
// pass a filter, handed out one after the other.
#pragma once
#include <ids/geodatabase/enum_geometry.h>
#include <platform/oleauto.h>

struct IGeometry;
struct IQueryFilter;

OVIX_INTERFACE_TYPE IEnumGeometry : IUnknown {
  OVIX_IID(IID_IEnumGeometry);
  // The next geometry, or null with S_FALSE past the last one.
  virtual HRESULT Next(IGeometry * *geometry) = 0;
  // Starts again at the first geometry.
  virtual HRESULT Reset() = 0;
  // The number of geometries the source holds.
  virtual HRESULT get_Count(LONG * count) = 0;
};

// Binds a geometry enumerator to its source and its filter.
OVIX_INTERFACE_TYPE IEnumGeometryBind : IUnknown {
  OVIX_IID(IID_IEnumGeometryBind);
  // The source is a feature class or a selection set; no filter takes every feature.
  virtual HRESULT BindGeometrySource(IQueryFilter * outputFilter, IUnknown * source) = 0;
  virtual HRESULT get_GeometrySource(IUnknown * *source) = 0;
  virtual HRESULT get_OutputFilter(IQueryFilter * *outputFilter) = 0;
};
