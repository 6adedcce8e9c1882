// Operators on geometries: relations, topology, distance and 2D transformations.
#pragma once
#include <ids/geometry/operators.h>
#include <interfaces/geometry/geometry.h>

OVIX_INTERFACE_TYPE IRelationalOperator : IUnknown {
  OVIX_IID(IID_IRelationalOperator);
  virtual HRESULT Contains(IGeometry * other, VARIANT_BOOL * result) = 0;
  virtual HRESULT Crosses(IGeometry * other, VARIANT_BOOL * result) = 0;
  virtual HRESULT Disjoint(IGeometry * other, VARIANT_BOOL * result) = 0;
  virtual HRESULT Equals(IGeometry * other, VARIANT_BOOL * result) = 0;
  virtual HRESULT Overlaps(IGeometry * other, VARIANT_BOOL * result) = 0;
  virtual HRESULT Touches(IGeometry * other, VARIANT_BOOL * result) = 0;
  virtual HRESULT Within(IGeometry * other, VARIANT_BOOL * result) = 0;
  // The intersection-matrix test: nine characters of T, F, *, 0, 1, 2.
  virtual HRESULT Relation(IGeometry * other, BSTR pattern, VARIANT_BOOL * result) = 0;
};

OVIX_INTERFACE_TYPE ITopologicalOperator : IUnknown {
  OVIX_IID(IID_ITopologicalOperator);
  virtual HRESULT get_IsKnownSimple(VARIANT_BOOL * known) = 0;
  virtual HRESULT get_IsSimple(VARIANT_BOOL * simple) = 0;
  virtual HRESULT Simplify() = 0;
  virtual HRESULT Buffer(double distance, IGeometry** result) = 0;
  virtual HRESULT ConvexHull(IGeometry * *result) = 0;
  virtual HRESULT get_Boundary(IGeometry * *result) = 0;
  // The part shared with another geometry, of the given dimension (ovixGeometryType of the
  // result's kind: point 1 is read as multipoint, 3 polyline, 4 polygon).
  virtual HRESULT Intersect(IGeometry * other, ovixGeometryType resultType,
                            IGeometry * *result) = 0;
  virtual HRESULT Union(IGeometry * other, IGeometry * *result) = 0;
  virtual HRESULT Difference(IGeometry * other, IGeometry * *result) = 0;
  virtual HRESULT SymmetricDifference(IGeometry * other, IGeometry * *result) = 0;
  // Cuts a polygon by a polyline into the area left and the area right of it.
  virtual HRESULT Cut(IGeometry * cutter, IGeometry * *left, IGeometry * *right) = 0;
  // Keeps the part inside an envelope.
  virtual HRESULT Clip(IEnvelope * clipper) = 0;
};

OVIX_INTERFACE_TYPE ITopologicalOperator2 : ITopologicalOperator {
  OVIX_IID(IID_ITopologicalOperator2);
  // Tells the operator whether the geometry is known to be simple.
  virtual HRESULT put_IsKnownSimple(VARIANT_BOOL known) = 0;
};

OVIX_INTERFACE_TYPE ITopologicalOperator3 : ITopologicalOperator2 {
  OVIX_IID(IID_ITopologicalOperator3);
  virtual HRESULT get_IsSimpleEx(ovixNonSimpleReasonEnum * reason, VARIANT_BOOL * simple) = 0;
};

OVIX_INTERFACE_TYPE ITopologicalOperator4 : ITopologicalOperator3 {
  OVIX_IID(IID_ITopologicalOperator4);
  // Cuts a polygon by a polyline into a bag of pieces, in the order the cut finds them; a line
  // that does not cut the polygon gives an empty bag.
  virtual HRESULT Cut2(IGeometry * cutter, IGeometryCollection * *pieces) = 0;
};

OVIX_INTERFACE_TYPE IProximityOperator : IUnknown {
  OVIX_IID(IID_IProximityOperator);
  virtual HRESULT ReturnDistance(IGeometry * other, double* distance) = 0;
};

OVIX_INTERFACE_TYPE ITransform2D : IUnknown {
  OVIX_IID(IID_ITransform2D);
  virtual HRESULT Move(double dx, double dy) = 0;
  // Moves by the vector from a line's start to its end.
  virtual HRESULT MoveVector(ILine * vector) = 0;
  // Counter-clockwise, in radians, about a point.
  virtual HRESULT Rotate(IPoint * origin, double angle) = 0;
  virtual HRESULT Scale(IPoint * origin, double sx, double sy) = 0;
};
