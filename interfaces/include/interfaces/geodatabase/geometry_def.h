// The geometry definition of a shape column: shape kind, Z and M, spatial reference and the grid
// sizes of its spatial index.
#pragma once
#include <ids/geodatabase/geometry_def.h>
#include <interfaces/geometry/geometry.h>
#include <interfaces/geometry/spatial_reference.h>
#include <platform/oleauto.h>

OVIX_INTERFACE_TYPE IGeometryDef : IUnknown {
  OVIX_IID(IID_IGeometryDef);
  virtual HRESULT get_AvgNumPoints(LONG * count) = 0;
  virtual HRESULT get_GeometryType(ovixGeometryType * type) = 0;
  virtual HRESULT get_GridSize(LONG index, DOUBLE * size) = 0;
  virtual HRESULT get_GridCount(LONG * count) = 0;
  virtual HRESULT get_SpatialReference(ISpatialReference * *reference) = 0;
  virtual HRESULT get_HasZ(VARIANT_BOOL * hasZ) = 0;
  virtual HRESULT get_HasM(VARIANT_BOOL * hasM) = 0;
};

OVIX_INTERFACE_TYPE IGeometryDefEdit : IGeometryDef {
  OVIX_IID(IID_IGeometryDefEdit);
  virtual HRESULT put_AvgNumPoints(LONG count) = 0;
  virtual HRESULT put_GeometryType(ovixGeometryType type) = 0;
  virtual HRESULT put_GridSize(LONG index, DOUBLE size) = 0;
  virtual HRESULT put_GridCount(LONG count) = 0;
  virtual HRESULT putref_SpatialReference(ISpatialReference * reference) = 0;
  virtual HRESULT put_HasZ(VARIANT_BOOL hasZ) = 0;
  virtual HRESULT put_HasM(VARIANT_BOOL hasM) = 0;
};

// Whether the shape column's spatial index is a grid index; set by stores, not persisted.
OVIX_INTERFACE_TYPE IGeometryDefImpl : IUnknown {
  OVIX_IID(IID_IGeometryDefImpl);
  virtual HRESULT get_HasGrids(VARIANT_BOOL * hasGrids) = 0;
  virtual HRESULT put_HasGrids(VARIANT_BOOL hasGrids) = 0;
};
