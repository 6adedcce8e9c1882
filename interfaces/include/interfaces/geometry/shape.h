// Binary forms of a geometry (the shape buffer in the shapefile record layout, and well-known
// binary) and the factory of empty geometries.
#pragma once
#include <ids/geometry/shape.h>
#include <interfaces/geometry/geometry.h>

// The shape buffer. A byte count passed in holds the buffer's size; it receives the bytes written
// or read. A buffer that is too small, truncated or inconsistent fails without being read past.
OVIX_INTERFACE_TYPE IOVIXShape : IUnknown {
  OVIX_IID(IID_IOVIXShape);
  virtual HRESULT get_ShapeSize(LONG * bytes) = 0;
  virtual HRESULT ExportShape(LONG * bytes, BYTE * buffer) = 0;
  virtual HRESULT ImportShape(LONG * bytes, BYTE * buffer) = 0;
};

// The shape buffer with export and import options; the options select packing that the plain
// layout does not use, so every option gives the plain layout.
OVIX_INTERFACE_TYPE IOVIXShape2 : IOVIXShape {
  OVIX_IID(IID_IOVIXShape2);
  virtual HRESULT get_ShapeSizeEx(LONG exportFlags, LONG * bytes) = 0;
  virtual HRESULT ExportShapeEx(LONG exportFlags, LONG * bytes, BYTE * buffer) = 0;
  virtual HRESULT ImportShapeEx(LONG importFlags, LONG * bytes, BYTE * buffer) = 0;
};

OVIX_INTERFACE_TYPE IWkb : IUnknown {
  OVIX_IID(IID_IWkb);
  virtual HRESULT get_WkbSize(LONG * bytes) = 0;
  virtual HRESULT ExportToWkb(LONG * bytes, BYTE * buffer) = 0;
  virtual HRESULT ImportFromWkb(LONG * bytes, BYTE * buffer) = 0;
};

OVIX_INTERFACE_TYPE IGeometryFactory : IUnknown {
  OVIX_IID(IID_IGeometryFactory);
  virtual HRESULT CreateEmptyGeometryByType(ovixGeometryType type, IGeometry * *geometry) = 0;
  // A geometry of the buffer's type; bytes receives the bytes read.
  virtual HRESULT CreateGeometryFromShape(LONG * bytes, BYTE * buffer, IGeometry * *geometry) = 0;
  virtual HRESULT CreateGeometryFromWkb(LONG * bytes, BYTE * buffer, IGeometry * *geometry) = 0;
};

// The geometry service: conversions between geometries and their binary forms for callers that
// hold only buffers. A byte count passed in holds the buffer's size and receives the bytes used.
OVIX_INTERFACE_TYPE IGeometryServer : IUnknown {
  OVIX_IID(IID_IGeometryServer);
  virtual HRESULT GetShapeSize(IGeometry * geometry, LONG * bytes) = 0;
  virtual HRESULT GeometryToShape(IGeometry * geometry, LONG * bytes, BYTE * buffer) = 0;
  virtual HRESULT ShapeToGeometry(LONG * bytes, BYTE * buffer, IGeometry * *geometry) = 0;
};

OVIX_INTERFACE_TYPE IGeometryServer2 : IGeometryServer {
  OVIX_IID(IID_IGeometryServer2);
  virtual HRESULT GetWkbSize(IGeometry * geometry, LONG * bytes) = 0;
  virtual HRESULT GeometryToWkb(IGeometry * geometry, LONG * bytes, BYTE * buffer) = 0;
  virtual HRESULT WkbToGeometry(LONG * bytes, BYTE * buffer, IGeometry * *geometry) = 0;
};
