// Geometries: points, multipoints, lines, polylines, polygons, envelopes, multipatches and bags,
// with their vertex collections and the awareness of Z, M and point IDs.
#pragma once
#include <ids/geometry/geometry.h>
#include <interfaces/geometry/spatial_reference.h>
#include <platform/oleauto.h>

enum ovixGeometryType : int32_t {
  ovixGeometryNull = 0,
  ovixGeometryPoint = 1,
  ovixGeometryMultipoint = 2,
  ovixGeometryPolyline = 3,
  ovixGeometryPolygon = 4,
  ovixGeometryEnvelope = 5,
  ovixGeometryPath = 6,
  ovixGeometryAny = 7,
  ovixGeometryMultiPatch = 9,
  ovixGeometryRing = 11,
  ovixGeometryLine = 13,
  ovixGeometryBag = 17,
};

// Why a geometry is not simple.
enum ovixNonSimpleReasonEnum : int32_t {
  ovixNonSimpleOK = 0,
  ovixNonSimpleSelfIntersections = 1,
  ovixNonSimpleRingOrientation = 2,
  ovixNonSimpleShortSegments = 3,
  ovixNonSimpleUnclosedRing = 4,
  ovixNonSimpleEmptyPart = 5,
  ovixNonSimpleDegenerateRing = 6,
  ovixNonSimpleZs = 9,
  ovixNonSimpleMultipoint = 10,
};

// Which way a transformation between two datums applies.
enum ovixTransformDirection : int32_t {
  ovixTransformForward = 0,
  ovixTransformReverse = 1,
};

struct WKSPoint {
  double X;
  double Y;
};

struct WKSEnvelope {
  double XMin;
  double YMin;
  double XMax;
  double YMax;
};

OVIX_INTERFACE_TYPE IEnvelope;

OVIX_INTERFACE_TYPE IGeometry : IUnknown {
  OVIX_IID(IID_IGeometry);
  virtual HRESULT get_GeometryType(ovixGeometryType * type) = 0;
  // 0 for points, 1 for curves, 2 for areas.
  virtual HRESULT get_Dimension(LONG * dimension) = 0;
  virtual HRESULT get_SpatialReference(ISpatialReference * *reference) = 0;
  // Assigns a spatial reference without projecting the coordinates.
  virtual HRESULT putref_SpatialReference(ISpatialReference * reference) = 0;
  virtual HRESULT get_IsEmpty(VARIANT_BOOL * empty) = 0;
  virtual HRESULT SetEmpty() = 0;
  // Copies the bounding box (and Z and M ranges) into an existing envelope.
  virtual HRESULT QueryEnvelope(IEnvelope * envelope) = 0;
  virtual HRESULT get_Envelope(IEnvelope * *envelope) = 0;
  // Projects the coordinates into another spatial reference, which the geometry then takes.
  virtual HRESULT Project(ISpatialReference * reference) = 0;
  // Rounds the coordinates onto the grid of the geometry's spatial reference.
  virtual HRESULT SnapToSpatialReference() = 0;
};

OVIX_INTERFACE_TYPE IGeometry2 : IGeometry {
  OVIX_IID(IID_IGeometry2);
  // Projects with a datum transformation (null for none) in a direction.
  virtual HRESULT ProjectEx(ISpatialReference * reference, ovixTransformDirection direction,
                            IUnknown * transformation, VARIANT_BOOL angularDensify,
                            double maxSegmentLength, double maxDeviation) = 0;
};

OVIX_INTERFACE_TYPE IGeometry3 : IGeometry2 {
  OVIX_IID(IID_IGeometry3);
  virtual HRESULT QueryWKSEnvelope(WKSEnvelope * envelope) = 0;
};

OVIX_INTERFACE_TYPE IGeometry4 : IGeometry3 {
  OVIX_IID(IID_IGeometry4);
  // The change marker: set by every change of the geometry, reset by its owner.
  virtual HRESULT get_GeometryChanged(VARIANT_BOOL * changed) = 0;
  virtual HRESULT put_GeometryChanged(VARIANT_BOOL changed) = 0;
};

OVIX_INTERFACE_TYPE IGeometry5 : IGeometry4 {
  OVIX_IID(IID_IGeometry5);
  // Projects with a datum transformation (null for none), a direction, densification settings
  // and a hint of how the two references relate (the hint does not change the result).
  virtual HRESULT ProjectEx5(ISpatialReference * reference, ovixTransformDirection direction,
                             IUnknown * transformation, VARIANT_BOOL angularDensify,
                             double maxSegmentLength, double maxDeviation, LONG hint) = 0;
};

OVIX_INTERFACE_TYPE IPoint : IGeometry {
  OVIX_IID(IID_IPoint);
  virtual HRESULT get_X(double* x) = 0;
  virtual HRESULT put_X(double x) = 0;
  virtual HRESULT get_Y(double* y) = 0;
  virtual HRESULT put_Y(double y) = 0;
  virtual HRESULT get_Z(double* z) = 0;
  virtual HRESULT put_Z(double z) = 0;
  virtual HRESULT get_M(double* m) = 0;
  virtual HRESULT put_M(double m) = 0;
  virtual HRESULT get_ID(LONG * id) = 0;
  virtual HRESULT put_ID(LONG id) = 0;
  virtual HRESULT QueryCoords(double* x, double* y) = 0;
  virtual HRESULT PutCoords(double x, double y) = 0;
};

OVIX_INTERFACE_TYPE IEnvelope : IGeometry {
  OVIX_IID(IID_IEnvelope);
  virtual HRESULT get_XMin(double* value) = 0;
  virtual HRESULT put_XMin(double value) = 0;
  virtual HRESULT get_YMin(double* value) = 0;
  virtual HRESULT put_YMin(double value) = 0;
  virtual HRESULT get_XMax(double* value) = 0;
  virtual HRESULT put_XMax(double value) = 0;
  virtual HRESULT get_YMax(double* value) = 0;
  virtual HRESULT put_YMax(double value) = 0;
  virtual HRESULT get_ZMin(double* value) = 0;
  virtual HRESULT put_ZMin(double value) = 0;
  virtual HRESULT get_ZMax(double* value) = 0;
  virtual HRESULT put_ZMax(double value) = 0;
  virtual HRESULT get_MMin(double* value) = 0;
  virtual HRESULT put_MMin(double value) = 0;
  virtual HRESULT get_MMax(double* value) = 0;
  virtual HRESULT put_MMax(double value) = 0;
  virtual HRESULT get_Width(double* width) = 0;
  virtual HRESULT get_Height(double* height) = 0;
  virtual HRESULT QueryCoords(double* xmin, double* ymin, double* xmax, double* ymax) = 0;
  virtual HRESULT PutCoords(double xmin, double ymin, double xmax, double ymax) = 0;
  // Grows to hold another envelope.
  virtual HRESULT Union(IEnvelope * other) = 0;
  // Shrinks to the part shared with another envelope (empty when none).
  virtual HRESULT Intersect(IEnvelope * other) = 0;
  // Grows by dx and dy on each side, or scales about the centre when asRatio.
  virtual HRESULT Expand(double dx, double dy, VARIANT_BOOL asRatio) = 0;
  virtual HRESULT Offset(double dx, double dy) = 0;
};

OVIX_INTERFACE_TYPE IEnvelope2 : IEnvelope {
  OVIX_IID(IID_IEnvelope2);
  virtual HRESULT PutWKSCoords(const WKSEnvelope* envelope) = 0;
  virtual HRESULT QueryWKSCoords(WKSEnvelope * envelope) = 0;
};

OVIX_INTERFACE_TYPE IPointCollection : IUnknown {
  OVIX_IID(IID_IPointCollection);
  virtual HRESULT get_PointCount(LONG * count) = 0;
  // A new point holding a copy of vertex index.
  virtual HRESULT get_Point(LONG index, IPoint * *point) = 0;
  virtual HRESULT QueryPoint(LONG index, IPoint * point) = 0;
  // Appends a vertex (to the last part of a polyline or polygon).
  virtual HRESULT AddPoint(IPoint * point) = 0;
  virtual HRESULT UpdatePoint(LONG index, IPoint * point) = 0;
  virtual HRESULT RemovePoints(LONG index, LONG count) = 0;
  virtual HRESULT AddWKSPoints(LONG count, const WKSPoint* points) = 0;
  virtual HRESULT QueryWKSPoints(LONG index, LONG count, WKSPoint * points) = 0;
};

OVIX_INTERFACE_TYPE IGeometryCollection : IUnknown {
  OVIX_IID(IID_IGeometryCollection);
  // Parts of a polyline or polygon, points of a multipoint, members of a bag.
  virtual HRESULT get_GeometryCount(LONG * count) = 0;
  // A new geometry holding a copy of the part (a polyline or polygon of that one part, a point);
  // a bag hands out its member itself.
  virtual HRESULT get_Geometry(LONG index, IGeometry * *geometry) = 0;
  // Appends the parts of the geometry (or the point), or the geometry itself to a bag.
  virtual HRESULT AddGeometry(IGeometry * geometry) = 0;
  virtual HRESULT RemoveGeometries(LONG index, LONG count) = 0;
};

OVIX_INTERFACE_TYPE ISegmentCollection : IUnknown {
  OVIX_IID(IID_ISegmentCollection);
  virtual HRESULT get_SegmentCount(LONG * count) = 0;
};

OVIX_INTERFACE_TYPE ICurve : IGeometry {
  OVIX_IID(IID_ICurve);
  virtual HRESULT get_Length(double* length) = 0;
  virtual HRESULT QueryFromPoint(IPoint * point) = 0;
  virtual HRESULT QueryToPoint(IPoint * point) = 0;
  // The point at a distance (or ratio of the length) along the curve; extendBeyond extends the
  // end segments for distances outside the curve.
  virtual HRESULT QueryPointAlong(VARIANT_BOOL extendBeyond, double distance, VARIANT_BOOL asRatio,
                                  IPoint* point) = 0;
  virtual HRESULT get_IsClosed(VARIANT_BOOL * closed) = 0;
  virtual HRESULT ReverseOrientation() = 0;
};

OVIX_INTERFACE_TYPE IArea : IUnknown {
  OVIX_IID(IID_IArea);
  virtual HRESULT get_Area(double* area) = 0;
  virtual HRESULT get_Centroid(IPoint * *centroid) = 0;
  virtual HRESULT QueryCentroid(IPoint * centroid) = 0;
};

OVIX_INTERFACE_TYPE ILine : ICurve {
  OVIX_IID(IID_ILine);
  virtual HRESULT PutCoords(IPoint * from, IPoint * to) = 0;
  virtual HRESULT QueryCoords(IPoint * from, IPoint * to) = 0;
  // Radians counter-clockwise from the positive x axis.
  virtual HRESULT get_Angle(double* angle) = 0;
};

OVIX_INTERFACE_TYPE IPolyline : ICurve {
  OVIX_IID(IID_IPolyline);
  virtual HRESULT Generalize(double maxDeviation) = 0;
  virtual HRESULT Densify(double maxSegmentLength, double maxDeviation) = 0;
  // Splits the part nearest the point there; a point off the curve is projected onto it when
  // projectOnto, otherwise it must lie on it. splitHappened, newPartIndex and newSegmentIndex may
  // be null.
  virtual HRESULT SplitAtPoint(IPoint * point, VARIANT_BOOL projectOnto, VARIANT_BOOL createPart,
                               VARIANT_BOOL * splitHappened, LONG * newPartIndex,
                               LONG * newSegmentIndex) = 0;
  // Drops zero-length segments and empty parts.
  virtual HRESULT SimplifyNetwork() = 0;
};

OVIX_INTERFACE_TYPE IPolyline6 : IPolyline {
  OVIX_IID(IID_IPolyline6);
  virtual HRESULT SimplifyNonPlanar() = 0;
  virtual HRESULT IsSimpleNonPlanar(ovixNonSimpleReasonEnum * reason, VARIANT_BOOL * simple) = 0;
};

OVIX_INTERFACE_TYPE IPolygon : ICurve {
  OVIX_IID(IID_IPolygon);
  virtual HRESULT Generalize(double maxDeviation) = 0;
  virtual HRESULT Densify(double maxSegmentLength, double maxDeviation) = 0;
  // Closes every ring.
  virtual HRESULT Close() = 0;
  // Makes the polygon simple, keeping each ring's start where it can.
  virtual HRESULT SimplifyPreserveFromTo() = 0;
  virtual HRESULT get_ExteriorRingCount(LONG * count) = 0;
};

OVIX_INTERFACE_TYPE IMultipoint : IGeometry { OVIX_IID(IID_IMultipoint); };

OVIX_INTERFACE_TYPE IMultiPatch : IGeometry {
  OVIX_IID(IID_IMultiPatch);
  // The patch kind of a part (0 triangle strip, 1 triangle fan, 2 outer ring, 3 inner ring,
  // 4 first ring, 5 ring).
  virtual HRESULT get_PatchType(LONG part, LONG * type) = 0;
};

OVIX_INTERFACE_TYPE IGeometryBag : IGeometry { OVIX_IID(IID_IGeometryBag); };

OVIX_INTERFACE_TYPE IZAware : IUnknown {
  OVIX_IID(IID_IZAware);
  virtual HRESULT get_ZAware(VARIANT_BOOL * aware) = 0;
  virtual HRESULT put_ZAware(VARIANT_BOOL aware) = 0;
  // VARIANT_FALSE when a Z-aware geometry has a vertex whose Z is not a number.
  virtual HRESULT get_ZSimple(VARIANT_BOOL * simple) = 0;
  virtual HRESULT DropZs() = 0;
};

OVIX_INTERFACE_TYPE IZ : IUnknown {
  OVIX_IID(IID_IZ);
  virtual HRESULT SetConstantZ(double z) = 0;
  // Gives every Z that is not a number the value of its nearest neighbour with one (0 when none).
  virtual HRESULT CalculateNonSimpleZs() = 0;
  // VARIANT_TRUE when a segment rises straight up: its two ends share x and y but not z. Older
  // stores cannot hold such segments.
  virtual HRESULT get_HasVerticalSegments(VARIANT_BOOL * vertical) = 0;
};

OVIX_INTERFACE_TYPE IMAware : IUnknown {
  OVIX_IID(IID_IMAware);
  virtual HRESULT get_MAware(VARIANT_BOOL * aware) = 0;
  virtual HRESULT put_MAware(VARIANT_BOOL aware) = 0;
  // VARIANT_FALSE when an M-aware geometry has a vertex without a measure.
  virtual HRESULT get_MSimple(VARIANT_BOOL * simple) = 0;
  virtual HRESULT DropMs() = 0;
};

OVIX_INTERFACE_TYPE IMSnap : IUnknown {
  OVIX_IID(IID_IMSnap);
  // Rounds the measures onto the M grid of the geometry's spatial reference.
  virtual HRESULT SnapMsToSpatialReference() = 0;
};

// The vertex attributes a geometry carries, as one mask, to copy them between geometries.
enum ovixAttributeAwarenessBits : int32_t {
  ovixAttributeZ = 1,
  ovixAttributeM = 2,
  ovixAttributePointID = 4,
};

OVIX_INTERFACE_TYPE IAttributeAwareness : IUnknown {
  OVIX_IID(IID_IAttributeAwareness);
  virtual HRESULT get_AttributeAwareness(LONG * mask) = 0;
  virtual HRESULT put_AttributeAwareness(LONG mask) = 0;
};

OVIX_INTERFACE_TYPE IPointIDAware : IUnknown {
  OVIX_IID(IID_IPointIDAware);
  virtual HRESULT get_PointIDAware(VARIANT_BOOL * aware) = 0;
  virtual HRESULT put_PointIDAware(VARIANT_BOOL aware) = 0;
  virtual HRESULT DropPointIDs() = 0;
};
