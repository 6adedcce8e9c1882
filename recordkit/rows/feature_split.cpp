// The split of a feature: a polyline at a point, a polygon along a polyline. Every piece becomes
// a new feature of the class with its share of the attribute values; the source is deleted, or
// keeps one piece. The split is checked on a copy of the shape before the feature's relationships
// are cached and deleted, so that a split that cannot be made leaves them in place.
#include <interfaces/geodatabase/result_codes.h>
#include <interfaces/geometry/operators.h>
#include <interfaces/system/clone.h>
#include <recordkitlib/recordkit_util.h>
#include <zyqcore/create_instance.h>

#include "rows/feature.h"
#include "rows/optional_query.h"

namespace recordkit {

namespace {

// An independent copy of a geometry.
HRESULT CopyOf(IGeometry* geometry, ComPtr<IGeometry>* copy) {
  ComPtr<IClone> source, cloned;
  HRESULT hr = geometry->QueryInterface(IID_IClone, source.put_void());
  if (SUCCEEDED(hr)) hr = source->Clone(cloned.put());
  if (SUCCEEDED(hr)) hr = cloned->QueryInterface(IID_IGeometry, copy->put_void());
  return hr;
}

// The other geometry in the spatial reference of the shape: itself when both references are equal
// or both absent, else a projected copy; the other geometry is never changed.
HRESULT TransferSR(IGeometry* shape, IGeometry* other, ComPtr<IGeometry>* result) {
  *result = nullptr;
  if (!other) return S_OK;
  ComPtr<ISpatialReference> mine, theirs;
  if (shape) shape->get_SpatialReference(mine.put());
  other->get_SpatialReference(theirs.put());
  bool same = !mine && !theirs;
  if (mine && theirs) {
    ComPtr<IClone> a = QueryOptional<IClone>(mine.get()), b = QueryOptional<IClone>(theirs.get());
    VARIANT_BOOL equal = VARIANT_FALSE;
    same =
        mine.get() == theirs.get() || (a && b && SUCCEEDED(a->IsEqual(b.get(), &equal)) && equal);
  }
  if (same) {
    *result = ComPtr<IGeometry>(other);
    return S_OK;
  }
  HRESULT hr = CopyOf(other, result);
  if (FAILED(hr)) return hr;
  if (mine) (*result)->Project(mine.get());
  return S_OK;
}

// A new, empty polyline with the shape's spatial reference and vertex-attribute awareness.
HRESULT NewPolyline(IGeometry* shape, ComPtr<IGeometry>* line) {
  HRESULT hr =
      ZyqCreateInstance(CLSID_Polyline, nullptr, CLSCTX_ALL, IID_IGeometry, line->put_void());
  if (FAILED(hr)) return hr;
  ComPtr<ISpatialReference> reference;
  shape->get_SpatialReference(reference.put());
  if (reference) (*line)->putref_SpatialReference(reference.get());
  ComPtr<IAttributeAwareness> from = QueryOptional<IAttributeAwareness>(shape);
  ComPtr<IAttributeAwareness> to = QueryOptional<IAttributeAwareness>(line->get());
  LONG mask = 0;
  if (from && to && SUCCEEDED(from->get_AttributeAwareness(&mask)))
    to->put_AttributeAwareness(mask);
  return S_OK;
}

double Length(IGeometry* geometry) {
  double length = 0.0;
  if (ComPtr<ICurve> curve = QueryOptional<ICurve>(geometry)) curve->get_Length(&length);
  return length;
}

}  // namespace

HRESULT Feature::Split(IGeometry* splitter, ISet** pieces) {
  return SplitFeature(splitter, true, pieces);
}

HRESULT Feature::SplitWithUpdate(IGeometry* splitter, ISet** pieces) {
  return SplitFeature(splitter, false, pieces);
}

HRESULT Feature::SplitFeature(IGeometry* splitter, bool deleteSource, ISet** pieces) {
  if (!pieces) return E_POINTER;
  *pieces = nullptr;
  ComPtr<IGeometry> shape = CurrentShape();
  ComPtr<IGeometry> geometry;
  HRESULT hr = TransferSR(shape.get(), splitter, &geometry);
  if (FAILED(hr)) return hr;

  ovixGeometryType type = ovixGeometryNull;
  if (ComPtr<IFeatureClass> featureClass = TableAs<IFeatureClass>())
    featureClass->get_ShapeType(&type);
  if (type != ovixGeometryPolyline && type != ovixGeometryPolygon) {
    return recordkitlib::RecordkitUtil::ChainError(GDB_E_CLASS_CANNOT_SPLIT, IID_IFeatureEdit);
  }
  const bool polyline = type == ovixGeometryPolyline;
  ComPtr<IPoint> point = QueryOptional<IPoint>(geometry.get());
  ComPtr<IPolyline> cutter = QueryOptional<IPolyline>(geometry.get());
  if (polyline && !point)
    return recordkitlib::RecordkitUtil::ChainError(GDB_E_POLYLINE_SPLIT_NEEDS_POINT,
                                                   IID_IFeatureEdit);
  if (!polyline && !cutter)
    return recordkitlib::RecordkitUtil::ChainError(GDB_E_POLYGON_SPLIT_NEEDS_POLYLINE,
                                                   IID_IFeatureEdit);
  if (!shape) return E_FAIL;
  // The cut is tried on a copy first: a split that gives no pieces touches nothing.
  ComPtr<IGeometry> trial;
  if (FAILED(hr = CopyOf(shape.get(), &trial))) return hr;
  if (polyline) {
    ComPtr<IPolyline> line = QueryOptional<IPolyline>(trial.get());
    VARIANT_BOOL split = VARIANT_FALSE;
    if (!line) return E_FAIL;
    line->SimplifyNetwork();
    if (FAILED(hr = line->SplitAtPoint(point.get(), VARIANT_TRUE, VARIANT_TRUE, &split, nullptr,
                                       nullptr)))
      return hr;
    if (!split)
      return recordkitlib::RecordkitUtil::ChainError(GDB_E_POINT_DOES_NOT_SPLIT, IID_IFeatureEdit);
  } else {
    ComPtr<ITopologicalOperator4> area = QueryOptional<ITopologicalOperator4>(trial.get());
    ComPtr<IGeometryCollection> cut;
    LONG count = 0;
    if (!area) return E_FAIL;
    area->Simplify();
    if (FAILED(hr = area->Cut2(geometry.get(), cut.put()))) return hr;
    if (!cut || FAILED(cut->get_GeometryCount(&count)) || count == 0) {
      return recordkitlib::RecordkitUtil::ChainError(GDB_E_CUT_GIVES_NO_PIECES, IID_IFeatureEdit);
    }
  }

  ComPtr<ISet> infos;
  if (FAILED(hr = CacheAndDeleteRelationships(infos.put()))) return hr;
  ComPtr<ISet> made;
  hr = polyline ? SplitPolyline(geometry.get(), deleteSource, made.put())
                : SplitPolygon(geometry.get(), deleteSource, made.put());
  if (hr == S_FALSE) {
    hr = recordkitlib::RecordkitUtil::ChainError(
        polyline ? GDB_E_POINT_DOES_NOT_SPLIT : GDB_E_CUT_GIVES_NO_PIECES, IID_IFeatureEdit);
  }
  if (FAILED(hr)) return hr;
  if (FAILED(hr = SetSpatialReference())) return hr;
  if (deleteSource) {
    if (FAILED(hr = ReestablishRelationships(made.get(), infos.get()))) return hr;
  } else {
    ComPtr<IFeature> self;
    ControllingUnknown()->QueryInterface(IID_IFeature, self.put_void());
    made->Add(self.get());
    if (FAILED(hr = ReestablishRelationships(made.get(), infos.get()))) return hr;
    made->Remove(self.get());
    made->Reset();
  }
  *pieces = made.detach();
  return S_OK;
}

HRESULT Feature::CreateSibling(ComPtr<IFeature>* feature) {
  // The feature class makes its features: a class may make them otherwise than as plain rows.
  ComPtr<IFeatureClass> featureClass = TableAs<IFeatureClass>();
  if (!featureClass) return E_FAIL;
  HRESULT hr = featureClass->CreateFeature(feature->put());
  if (SUCCEEDED(hr) && !*feature) hr = E_FAIL;
  return hr;
}

HRESULT Feature::StorePiece(IGeometry* piece, ISet* pieces, bool polygonPiece) {
  ComPtr<IFeature> feature;
  HRESULT hr = CreateSibling(&feature);
  if (FAILED(hr)) return hr;
  hr = feature->putref_Shape(piece);
  if (hr == GDB_E_Z_NOT_SIMPLE && polygonPiece) {
    if (ComPtr<IZ> z = QueryOptional<IZ>(piece)) z->CalculateNonSimpleZs();
    hr = feature->putref_Shape(piece);
  }
  if (FAILED(hr)) return hr;
  if (FAILED(hr = ApportionAttributes(piece, feature.get()))) return hr;
  if (FAILED(hr = feature->Store())) return hr;
  return pieces->Add(feature.get());
}

HRESULT Feature::SplitPolyline(IGeometry* geometry, bool deleteSource, ISet** pieces) {
  if (!pieces) return E_POINTER;
  *pieces = nullptr;
  ComPtr<IPoint> point = QueryOptional<IPoint>(geometry);
  if (!point)
    return recordkitlib::RecordkitUtil::ChainError(GDB_E_POLYLINE_SPLIT_NEEDS_POINT,
                                                   IID_IFeatureEdit);
  ComPtr<IGeometry> shape;
  HRESULT hr = get_Shape(shape.put());
  if (FAILED(hr)) return hr;
  ComPtr<IPolyline> line = QueryOptional<IPolyline>(shape.get());
  if (!line) return E_FAIL;
  if (FAILED(hr = line->SimplifyNetwork())) return hr;
  VARIANT_BOOL split = VARIANT_FALSE;
  LONG firstAfter = 0;
  if (FAILED(hr = line->SplitAtPoint(point.get(), VARIANT_TRUE, VARIANT_TRUE, &split, &firstAfter,
                                     nullptr))) {
    return hr;
  }
  if (!split) return S_FALSE;
  ComPtr<IFeatureEvents> events;
  ControllingUnknown()->QueryInterface(IID_IFeatureEvents, events.put_void());
  if (events && FAILED(hr = events->OnSplit())) return hr;

  ComPtr<IGeometry> a, b;
  if (FAILED(hr = NewPolyline(shape.get(), &a)) || FAILED(hr = NewPolyline(shape.get(), &b)))
    return hr;
  ComPtr<IGeometryCollection> parts = QueryOptional<IGeometryCollection>(shape.get());
  ComPtr<IGeometryCollection> partsA = QueryOptional<IGeometryCollection>(a.get());
  ComPtr<IGeometryCollection> partsB = QueryOptional<IGeometryCollection>(b.get());
  LONG count = 0;
  if (!parts || !partsA || !partsB || FAILED(hr = parts->get_GeometryCount(&count)))
    return FAILED(hr) ? hr : E_FAIL;
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IGeometry> part;
    if (FAILED(hr = parts->get_Geometry(i, part.put()))) return hr;
    if (FAILED(hr = (i < firstAfter ? partsA : partsB)->AddGeometry(part.get()))) return hr;
  }
  const double lengthA = Length(a.get());
  const double lengthB = Length(b.get());
  // The shorter piece (B on equal lengths) becomes a new feature first.
  IGeometry* shorter = lengthB > lengthA ? a.get() : b.get();
  IGeometry* longer = lengthB > lengthA ? b.get() : a.get();

  ComPtr<ISet> made;
  if (FAILED(hr = ZyqCreateInstance(CLSID_Set, nullptr, CLSCTX_ALL, IID_ISet, made.put_void())))
    return hr;
  if (FAILED(hr = StorePiece(shorter, made.get(), false))) return hr;
  if (deleteSource) {
    if (FAILED(hr = StorePiece(longer, made.get(), false)) || FAILED(hr = Delete())) return hr;
  } else {
    if (FAILED(hr = putref_Shape(longer)) ||
        FAILED(hr = ApportionAttributesEx(longer, lengthA + lengthB, nullptr)) ||
        FAILED(hr = Store())) {
      return hr;
    }
  }
  made->Reset();
  *pieces = made.detach();
  return S_OK;
}

HRESULT Feature::SplitPolygon(IGeometry* geometry, bool deleteSource, ISet** pieces) {
  if (!pieces) return E_POINTER;
  *pieces = nullptr;
  if (!QueryOptional<IPolyline>(geometry)) {
    return recordkitlib::RecordkitUtil::ChainError(GDB_E_POLYGON_SPLIT_NEEDS_POLYLINE,
                                                   IID_IFeatureEdit);
  }
  ComPtr<IGeometry> shape;
  HRESULT hr = get_Shape(shape.put());
  if (FAILED(hr)) return hr;
  double whole = 0.0;
  ComPtr<IArea> area = QueryOptional<IArea>(shape.get());
  ComPtr<ITopologicalOperator4> topology = QueryOptional<ITopologicalOperator4>(shape.get());
  if (!area || !topology) return E_FAIL;
  area->get_Area(&whole);
  topology->Simplify();
  ComPtr<IGeometryCollection> cut;
  if (FAILED(hr = topology->Cut2(geometry, cut.put()))) return hr;
  LONG count = 0;
  if (!cut || FAILED(cut->get_GeometryCount(&count)) || count == 0) return S_FALSE;
  ComPtr<IFeatureEvents> events;
  ControllingUnknown()->QueryInterface(IID_IFeatureEvents, events.put_void());
  if (events && FAILED(hr = events->OnSplit())) return hr;

  ComPtr<ISet> made;
  if (FAILED(hr = ZyqCreateInstance(CLSID_Set, nullptr, CLSCTX_ALL, IID_ISet, made.put_void())))
    return hr;
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IGeometry> piece;
    if (FAILED(hr = cut->get_Geometry(i, piece.put()))) return hr;
    if (!QueryOptional<IPolygon>(piece.get())) return E_FAIL;
    const bool last = i == count - 1;
    if (!last || deleteSource) {
      if (FAILED(hr = StorePiece(piece.get(), made.get(), true))) return hr;
      continue;
    }
    // The source keeps the last piece.
    hr = putref_Shape(piece.get());
    if (hr == GDB_E_Z_NOT_SIMPLE) {
      if (ComPtr<IZ> z = QueryOptional<IZ>(piece.get())) z->CalculateNonSimpleZs();
      hr = putref_Shape(piece.get());
    }
    if (FAILED(hr) || FAILED(hr = ApportionAttributesEx(piece.get(), whole, nullptr)) ||
        FAILED(hr = Store())) {
      return hr;
    }
    if (FAILED(hr = made->Add(static_cast<IFeature*>(this)))) return hr;
  }
  if (deleteSource && FAILED(hr = Delete())) return hr;
  made->Reset();
  *pieces = made.detach();
  return S_OK;
}

}  // namespace recordkit
