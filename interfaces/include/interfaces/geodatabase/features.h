// The feature side of the generic row object: its shape, the shape's changes, the hooks of
// aggregating features, and the edits that keep shapes in their class's spatial reference and the
// class's area and length fields in step; and what a feature class offers its features.
#pragma once
#include <ids/geodatabase/features.h>
#include <interfaces/geodatabase/rows.h>
#include <interfaces/geometry/geometry.h>
#include <interfaces/geometry/spatial_reference.h>
#include <interfaces/objects/set.h>
#include <platform/oleauto.h>

OVIX_INTERFACE_TYPE IFeatureBuffer : IRowBuffer {
  OVIX_IID(IID_IFeatureBuffer);
  virtual HRESULT get_Shape(IGeometry * *shape) = 0;
  virtual HRESULT putref_Shape(IGeometry * shape) = 0;
};

// For components that set shapes on a client's behalf: no editability or validity check.
OVIX_INTERFACE_TYPE IFeatureBufferImpl : IUnknown {
  OVIX_IID(IID_IFeatureBufferImpl);
  virtual HRESULT SetShape(IGeometry * shape) = 0;
  virtual HRESULT get_ShapeFieldIndex(LONG * index) = 0;
};

// Hooks that aggregating features override.
OVIX_INTERFACE_TYPE IFeatureEvents : IUnknown {
  OVIX_IID(IID_IFeatureEvents);
  virtual HRESULT InitShape() = 0;
  virtual HRESULT OnSplit() = 0;
  virtual HRESULT OnMerge() = 0;
};

OVIX_INTERFACE_TYPE IFeatureChanges : IUnknown {
  OVIX_IID(IID_IFeatureChanges);
  virtual HRESULT get_ShapeChanged(VARIANT_BOOL * changed) = 0;
  virtual HRESULT get_OriginalShape(IGeometry * *shape) = 0;
};

OVIX_INTERFACE_TYPE IFeatureChangesImpl : IUnknown {
  OVIX_IID(IID_IFeatureChangesImpl);
  virtual HRESULT put_ShapeChanged(VARIANT_BOOL changed) = 0;
  virtual HRESULT QueryOriginalEnvelope(WKSEnvelope * envelope) = 0;
  virtual HRESULT SetOriginalEnvelope(WKSEnvelope * envelope) = 0;
};

// The edits of a feature that its class and its set operations call.
OVIX_INTERFACE_TYPE IFeatureEditImpl : IUnknown {
  OVIX_IID(IID_IFeatureEditImpl);
  virtual HRESULT SetSpatialReference() = 0;
  virtual HRESULT SetSpatialReferenceGeometry(IGeometry * geometry) = 0;
  virtual HRESULT SetSpatialReferenceToSpecified(IGeometry * geometry,
                                                 ISpatialReference * reference) = 0;
  virtual HRESULT SetSpatialReferenceSet(ISet * features) = 0;
  virtual HRESULT VerifySpatialReference(VARIANT_BOOL * verified) = 0;
  virtual HRESULT VerifySpatialReferenceSet(ISet * features, VARIANT_BOOL * verified) = 0;
  virtual HRESULT VerifySpatialReferenceGeometry(IGeometry * geometry, VARIANT_BOOL * verified) = 0;
  virtual HRESULT InitGeometryUpdate(ISet * features, VARIANT_BOOL * created) = 0;
  virtual HRESULT InitGeometryUpdateSetSpatialReference(ISet * features,
                                                        VARIANT_BOOL * created) = 0;
  // Writes the class's area and length fields from the geometry (null writes 0.0).
  virtual HRESULT UpdateGeometryAttributes(IGeometry * geometry) = 0;
  virtual HRESULT FinishMove(ISet * rest, ILine * moveVector, VARIANT_BOOL created) = 0;
  virtual HRESULT FinishRotate(ISet * rest, IPoint * origin, double angle,
                               VARIANT_BOOL created) = 0;
  virtual HRESULT ApportionAttributes(IGeometry * piece, IRowBuffer * target) = 0;
  virtual HRESULT ApportionAttributesEx(IGeometry * piece, double wholeMeasure,
                                        IRowBuffer* target) = 0;
  virtual HRESULT CacheAndDeleteRelationships(ISet * *infos) = 0;
  virtual HRESULT ReestablishRelationships(ISet * pieces, ISet * infos) = 0;
};

struct IDisplayFeedback;

// Set operations on features, on any one feature of the set.
OVIX_INTERFACE_TYPE IFeatureEdit : IRowEdit {
  OVIX_IID(IID_IFeatureEdit);
  // Takes this feature out of the set; the generic feature gives no display feedback.
  virtual HRESULT BeginMoveSet(ISet * features, IPoint * start, IDisplayFeedback * *feedback) = 0;
  virtual HRESULT MoveSet(ISet * features, ILine * moveVector) = 0;
  virtual HRESULT RotateSet(ISet * features, IPoint * origin, double angle) = 0;
  virtual HRESULT Split(IGeometry * splitter, ISet * *pieces) = 0;
  virtual HRESULT SplitAttributes(IFeature * other) = 0;
};

OVIX_INTERFACE_TYPE IFeatureEdit2 : IFeatureEdit {
  OVIX_IID(IID_IFeatureEdit2);
  virtual HRESULT SplitWithUpdate(IGeometry * splitter, ISet * *pieces) = 0;
};

// Geometries judged and repaired by the rules of a feature's class.
OVIX_INTERFACE_TYPE IFeatureSimplify : IUnknown {
  OVIX_IID(IID_IFeatureSimplify);
  // Brings the geometry into the class's spatial reference and makes it simple, in place.
  virtual HRESULT SimplifyGeometry(IGeometry * geometry) = 0;
};

OVIX_INTERFACE_TYPE IFeatureSimplify2 : IFeatureSimplify {
  OVIX_IID(IID_IFeatureSimplify2);
  virtual HRESULT get_IsSimpleGeometry(IGeometry * geometry, ovixNonSimpleReasonEnum * reason,
                                       VARIANT_BOOL * simple) = 0;
};

OVIX_INTERFACE_TYPE IFeatureProject : IUnknown {
  OVIX_IID(IID_IFeatureProject);
  // Projects the feature's own shape, through the transformation its class keeps for the pair.
  virtual HRESULT Project(ISpatialReference * reference) = 0;
};

// A dataset with a spatial reference.
OVIX_INTERFACE_TYPE IGeoDataset : IUnknown {
  OVIX_IID(IID_IGeoDataset);
  // Null when the dataset has none.
  virtual HRESULT get_SpatialReference(ISpatialReference * *reference) = 0;
  virtual HRESULT get_Extent(IEnvelope * *extent) = 0;
};

// What a feature class offers its features.
OVIX_INTERFACE_TYPE IFeatureClassImpl : IUnknown {
  OVIX_IID(IID_IFeatureClassImpl);
  // -1 with S_FALSE when the class has no such field.
  virtual HRESULT get_AreaFieldIndex(LONG * index) = 0;
  virtual HRESULT get_LengthFieldIndex(LONG * index) = 0;
  // The transformation the class keeps for the pair of spatial references; E_FAIL when none.
  virtual HRESULT GetProjectionHintInfo(ISpatialReference * from, ISpatialReference * to,
                                        ovixTransformDirection * direction,
                                        IUnknown * *transformation, LONG * hint) = 0;
};

// Asked of a class extension: whether the class takes a point as the shape of its features.
OVIX_INTERFACE_TYPE IFeatureClassCreation : IUnknown {
  OVIX_IID(IID_IFeatureClassCreation);
  virtual HRESULT get_AcceptsPointShapes(VARIANT_BOOL * accepts) = 0;
};
