// The component class of every geometry kind but the bag: a point, multipoint, line, polyline,
// polygon, envelope or multipatch over the engine's value, with its spatial reference. Which
// interfaces it answers depends on its kind.
#pragma once
#include <framework/unknown.h>
#include <interfaces/system/clone.h>
#include <interfaces/xml/xml_serialize.h>

#include "com_support.h"

namespace ovix::geometry {

class GeometryObject : public framework::Unknown,
                       public IGeometry5,
                       public IPoint,
                       public IEnvelope2,
                       public IPointCollection,
                       public IGeometryCollection,
                       public ISegmentCollection,
                       public IArea,
                       public ILine,
                       public IPolyline6,
                       public IPolygon,
                       public IMultipoint,
                       public IMultiPatch,
                       public IZAware,
                       public IZ,
                       public IMAware,
                       public IPointIDAware,
                       public IMSnap,
                       public IAttributeAwareness,
                       public IOVIXShape2,
                       public IWkb,
                       public IRelationalOperator,
                       public ITopologicalOperator4,
                       public IProximityOperator,
                       public ITransform2D,
                       public IClone,
                       public IPersistStream,
                       public IXMLSerialize,
                       public IGeometryEngineAccess {
 public:
  GeometryObject(IUnknown* outer, Kind kind, bool line);
  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override;
  HRESULT GetCLSID(CLSID* clsid) override;

  // Engine access.
  Geometry& Engine() override { return value_; }
  void Changed() override;
  void SetReference(ISpatialReference* reference) {
    reference_ = ComPtr<ISpatialReference>(reference);
  }

  // IGeometry to IGeometry5
  HRESULT get_GeometryType(ovixGeometryType* type) override;
  HRESULT get_Dimension(LONG* dimension) override;
  HRESULT get_SpatialReference(ISpatialReference** reference) override;
  HRESULT putref_SpatialReference(ISpatialReference* reference) override;
  HRESULT get_IsEmpty(VARIANT_BOOL* empty) override;
  HRESULT SetEmpty() override;
  HRESULT QueryEnvelope(IEnvelope* envelope) override;
  HRESULT get_Envelope(IEnvelope** envelope) override;
  HRESULT Project(ISpatialReference* reference) override;
  HRESULT SnapToSpatialReference() override;
  HRESULT ProjectEx(ISpatialReference* reference, ovixTransformDirection direction,
                    IUnknown* transformation, VARIANT_BOOL angularDensify, double maxSegmentLength,
                    double maxDeviation) override;
  HRESULT QueryWKSEnvelope(WKSEnvelope* envelope) override;
  HRESULT get_GeometryChanged(VARIANT_BOOL* changed) override;
  HRESULT put_GeometryChanged(VARIANT_BOOL changed) override;
  HRESULT ProjectEx5(ISpatialReference* reference, ovixTransformDirection direction,
                     IUnknown* transformation, VARIANT_BOOL angularDensify, double maxSegmentLength,
                     double maxDeviation, LONG hint) override;

  // IPoint
  HRESULT get_X(double* x) override;
  HRESULT put_X(double x) override;
  HRESULT get_Y(double* y) override;
  HRESULT put_Y(double y) override;
  HRESULT get_Z(double* z) override;
  HRESULT put_Z(double z) override;
  HRESULT get_M(double* m) override;
  HRESULT put_M(double m) override;
  HRESULT get_ID(LONG* id) override;
  HRESULT put_ID(LONG id) override;
  HRESULT QueryCoords(double* x, double* y) override;
  HRESULT PutCoords(double x, double y) override;

  // IEnvelope, IEnvelope2
  HRESULT get_XMin(double* value) override;
  HRESULT put_XMin(double value) override;
  HRESULT get_YMin(double* value) override;
  HRESULT put_YMin(double value) override;
  HRESULT get_XMax(double* value) override;
  HRESULT put_XMax(double value) override;
  HRESULT get_YMax(double* value) override;
  HRESULT put_YMax(double value) override;
  HRESULT get_ZMin(double* value) override;
  HRESULT put_ZMin(double value) override;
  HRESULT get_ZMax(double* value) override;
  HRESULT put_ZMax(double value) override;
  HRESULT get_MMin(double* value) override;
  HRESULT put_MMin(double value) override;
  HRESULT get_MMax(double* value) override;
  HRESULT put_MMax(double value) override;
  HRESULT get_Width(double* width) override;
  HRESULT get_Height(double* height) override;
  HRESULT QueryCoords(double* xmin, double* ymin, double* xmax, double* ymax) override;
  HRESULT PutCoords(double xmin, double ymin, double xmax, double ymax) override;
  HRESULT Union(IEnvelope* other) override;
  HRESULT Intersect(IEnvelope* other) override;
  HRESULT Expand(double dx, double dy, VARIANT_BOOL asRatio) override;
  HRESULT Offset(double dx, double dy) override;
  HRESULT PutWKSCoords(const WKSEnvelope* envelope) override;
  HRESULT QueryWKSCoords(WKSEnvelope* envelope) override;

  // IPointCollection
  HRESULT get_PointCount(LONG* count) override;
  HRESULT get_Point(LONG index, IPoint** point) override;
  HRESULT QueryPoint(LONG index, IPoint* point) override;
  HRESULT AddPoint(IPoint* point) override;
  HRESULT UpdatePoint(LONG index, IPoint* point) override;
  HRESULT RemovePoints(LONG index, LONG count) override;
  HRESULT AddWKSPoints(LONG count, const WKSPoint* points) override;
  HRESULT QueryWKSPoints(LONG index, LONG count, WKSPoint* points) override;

  // IGeometryCollection, ISegmentCollection
  HRESULT get_GeometryCount(LONG* count) override;
  HRESULT get_Geometry(LONG index, IGeometry** geometry) override;
  HRESULT AddGeometry(IGeometry* geometry) override;
  HRESULT RemoveGeometries(LONG index, LONG count) override;
  HRESULT get_SegmentCount(LONG* count) override;

  // ICurve, ILine, IArea, IPolyline6, IPolygon, IMultiPatch
  HRESULT get_Length(double* length) override;
  HRESULT QueryFromPoint(IPoint* point) override;
  HRESULT QueryToPoint(IPoint* point) override;
  HRESULT QueryPointAlong(VARIANT_BOOL extendBeyond, double distance, VARIANT_BOOL asRatio,
                          IPoint* point) override;
  HRESULT get_IsClosed(VARIANT_BOOL* closed) override;
  HRESULT ReverseOrientation() override;
  HRESULT PutCoords(IPoint* from, IPoint* to) override;
  HRESULT QueryCoords(IPoint* from, IPoint* to) override;
  HRESULT get_Angle(double* angle) override;
  HRESULT get_Area(double* area) override;
  HRESULT get_Centroid(IPoint** centroid) override;
  HRESULT QueryCentroid(IPoint* centroid) override;
  HRESULT Generalize(double maxDeviation) override;
  HRESULT Densify(double maxSegmentLength, double maxDeviation) override;
  HRESULT SplitAtPoint(IPoint* point, VARIANT_BOOL projectOnto, VARIANT_BOOL createPart,
                       VARIANT_BOOL* splitHappened, LONG* newPartIndex,
                       LONG* newSegmentIndex) override;
  HRESULT SimplifyNetwork() override;
  HRESULT SimplifyNonPlanar() override;
  HRESULT IsSimpleNonPlanar(ovixNonSimpleReasonEnum* reason, VARIANT_BOOL* simple) override;
  HRESULT Close() override;
  HRESULT SimplifyPreserveFromTo() override;
  HRESULT get_ExteriorRingCount(LONG* count) override;
  HRESULT get_PatchType(LONG part, LONG* type) override;

  // IZAware, IZ, IMAware, IPointIDAware
  HRESULT get_ZAware(VARIANT_BOOL* aware) override;
  HRESULT put_ZAware(VARIANT_BOOL aware) override;
  HRESULT get_ZSimple(VARIANT_BOOL* simple) override;
  HRESULT DropZs() override;
  HRESULT SetConstantZ(double z) override;
  HRESULT CalculateNonSimpleZs() override;
  HRESULT get_HasVerticalSegments(VARIANT_BOOL* vertical) override;
  HRESULT get_MAware(VARIANT_BOOL* aware) override;
  HRESULT put_MAware(VARIANT_BOOL aware) override;
  HRESULT get_MSimple(VARIANT_BOOL* simple) override;
  HRESULT DropMs() override;
  HRESULT get_PointIDAware(VARIANT_BOOL* aware) override;
  HRESULT put_PointIDAware(VARIANT_BOOL aware) override;
  HRESULT DropPointIDs() override;
  HRESULT SnapMsToSpatialReference() override;
  HRESULT get_AttributeAwareness(LONG* mask) override;
  HRESULT put_AttributeAwareness(LONG mask) override;

  // IOVIXShape, IOVIXShape2, IWkb
  HRESULT get_ShapeSize(LONG* bytes) override;
  HRESULT ExportShape(LONG* bytes, BYTE* buffer) override;
  HRESULT ImportShape(LONG* bytes, BYTE* buffer) override;
  HRESULT get_ShapeSizeEx(LONG exportFlags, LONG* bytes) override;
  HRESULT ExportShapeEx(LONG exportFlags, LONG* bytes, BYTE* buffer) override;
  HRESULT ImportShapeEx(LONG importFlags, LONG* bytes, BYTE* buffer) override;
  HRESULT get_WkbSize(LONG* bytes) override;
  HRESULT ExportToWkb(LONG* bytes, BYTE* buffer) override;
  HRESULT ImportFromWkb(LONG* bytes, BYTE* buffer) override;

  // IRelationalOperator
  HRESULT Contains(IGeometry* other, VARIANT_BOOL* result) override;
  HRESULT Crosses(IGeometry* other, VARIANT_BOOL* result) override;
  HRESULT Disjoint(IGeometry* other, VARIANT_BOOL* result) override;
  HRESULT Equals(IGeometry* other, VARIANT_BOOL* result) override;
  HRESULT Overlaps(IGeometry* other, VARIANT_BOOL* result) override;
  HRESULT Touches(IGeometry* other, VARIANT_BOOL* result) override;
  HRESULT Within(IGeometry* other, VARIANT_BOOL* result) override;
  HRESULT Relation(IGeometry* other, BSTR pattern, VARIANT_BOOL* result) override;

  // ITopologicalOperator to ITopologicalOperator4, IProximityOperator
  HRESULT get_IsKnownSimple(VARIANT_BOOL* known) override;
  HRESULT put_IsKnownSimple(VARIANT_BOOL known) override;
  HRESULT get_IsSimple(VARIANT_BOOL* simple) override;
  HRESULT get_IsSimpleEx(ovixNonSimpleReasonEnum* reason, VARIANT_BOOL* simple) override;
  HRESULT Simplify() override;
  HRESULT Buffer(double distance, IGeometry** result) override;
  HRESULT ConvexHull(IGeometry** result) override;
  HRESULT get_Boundary(IGeometry** result) override;
  HRESULT Intersect(IGeometry* other, ovixGeometryType resultType, IGeometry** result) override;
  HRESULT Union(IGeometry* other, IGeometry** result) override;
  HRESULT Difference(IGeometry* other, IGeometry** result) override;
  HRESULT SymmetricDifference(IGeometry* other, IGeometry** result) override;
  HRESULT Cut(IGeometry* cutter, IGeometry** left, IGeometry** right) override;
  HRESULT Clip(IEnvelope* clipper) override;
  HRESULT Cut2(IGeometry* cutter, IGeometryCollection** pieces) override;
  HRESULT ReturnDistance(IGeometry* other, double* distance) override;

  // ITransform2D
  HRESULT Move(double dx, double dy) override;
  HRESULT MoveVector(ILine* vector) override;
  HRESULT Rotate(IPoint* origin, double angle) override;
  HRESULT Scale(IPoint* origin, double sx, double sy) override;

  // IClone, IPersistStream
  HRESULT Clone(IClone** clone) override;
  HRESULT Assign(IClone* source) override;
  HRESULT IsEqual(IClone* other, VARIANT_BOOL* equal) override;
  HRESULT IsIdentical(IClone* other, VARIANT_BOOL* identical) override;
  HRESULT GetClassID(CLSID* clsid) override;
  HRESULT IsDirty() override;
  HRESULT Load(IStream* stream) override;
  HRESULT Save(IStream* stream, BOOL clearDirty) override;
  HRESULT GetSizeMax(ULARGE_INTEGER* size) override;

  // IXMLSerialize
  HRESULT Serialize(IXMLSerializeData* data) override;
  HRESULT Deserialize(IXMLSerializeData* data) override;

 private:
  // Whether a persisted value can be this object's: one of its kind, or an empty one for an
  // envelope.
  bool Fits(const Geometry& g) const {
    return g.kind() == value_.kind() || (value_.kind() == Kind::Envelope && g.kind() == Kind::Null);
  }
  IGeometry* AsGeometry() { return static_cast<IGeometry5*>(this); }
  bool IsPath() const { return value_.kind() == Kind::Polyline || value_.kind() == Kind::Polygon; }
  HRESULT SetPointField(double Vertex::*field, double value);
  HRESULT EnvelopeValue(double* out, double Box::*field);
  HRESULT SetEnvelopeValue(double value, double Box::*field);
  HRESULT RangeValue(double* out, bool z, bool max);
  HRESULT SetRangeValue(double value, bool z, bool max);
  HRESULT Relate(IGeometry* other, int relation, VARIANT_BOOL* result);
  HRESULT Combine(IGeometry* other, int op, Kind kind, IGeometry** result);
  HRESULT HandOut(const Geometry& value, IGeometry** out);
  HRESULT ProjectTo(ISpatialReference* reference);
  // Through a geographic transformation of this library in a direction; none is ProjectTo.
  HRESULT ProjectThrough(ISpatialReference* reference, ovixTransformDirection direction,
                         IUnknown* transformation);
  HRESULT WriteShape(LONG* bytes, BYTE* buffer, const std::vector<uint8_t>& data);

  Geometry value_;
  bool line_;
  ComPtr<ISpatialReference> reference_;
  bool changed_ = false;
  bool knownSimple_ = false;
  bool dirty_ = false;
};

}  // namespace ovix::geometry
