// Geometries made simple by the rule of their kind in the class's spatial reference, the test of
// simplicity with its reason, and the projection of the feature's own shape.
#include <interfaces/geometry/operators.h>

#include "rows/feature.h"
#include "rows/optional_query.h"

namespace recordkit {

HRESULT Feature::SimplifyGeometry(IGeometry* geometry) {
  if (!geometry) return S_OK;
  ComPtr<IPolygon> polygon;
  polygon = QueryOptional<IPolygon>(geometry);
  ComPtr<ISpatialReference> reference;
  HRESULT hr = table_ ? ClassSpatialReference(&reference) : S_OK;
  if (FAILED(hr)) return hr;
  if (reference) {
    // A polygon is made simple in its own reference before the projection, and again after it.
    if (polygon && FAILED(hr = polygon->SimplifyPreserveFromTo())) return hr;
    if (FAILED(hr = geometry->Project(reference.get()))) return hr;
  }
  ComPtr<IZ> z;
  ComPtr<IZAware> zAware;
  VARIANT_BOOL aware = VARIANT_FALSE;
  z = QueryOptional<IZ>(geometry);
  zAware = QueryOptional<IZAware>(geometry);
  if (z && zAware && SUCCEEDED(zAware->get_ZAware(&aware)) && aware &&
      FAILED(hr = z->CalculateNonSimpleZs())) {
    return hr;
  }
  if (polygon) return polygon->SimplifyPreserveFromTo();
  ComPtr<IPolyline6> polyline;
  if ((polyline = QueryOptional<IPolyline6>(geometry))) {
    return polyline->SimplifyNonPlanar();
  }
  ComPtr<ITopologicalOperator> topological;
  if ((topological = QueryOptional<ITopologicalOperator>(geometry))) {
    return topological->Simplify();
  }
  return E_NOINTERFACE;
}

HRESULT Feature::get_IsSimpleGeometry(IGeometry* geometry, ovixNonSimpleReasonEnum* reason,
                                      VARIANT_BOOL* simple) {
  if (!reason || !simple) return E_POINTER;
  *reason = ovixNonSimpleOK;
  *simple = VARIANT_TRUE;
  if (!geometry) return S_OK;
  ComPtr<IZAware> zAware;
  VARIANT_BOOL aware = VARIANT_FALSE;
  zAware = QueryOptional<IZAware>(geometry);
  if (zAware && SUCCEEDED(zAware->get_ZAware(&aware)) && aware) {
    VARIANT_BOOL zSimple = VARIANT_TRUE;
    HRESULT hr = zAware->get_ZSimple(&zSimple);
    if (FAILED(hr) || !zSimple) {
      *reason = ovixNonSimpleZs;
      *simple = VARIANT_FALSE;
      return hr;
    }
  }
  ovixGeometryType type = ovixGeometryNull;
  HRESULT hr = geometry->get_GeometryType(&type);
  if (FAILED(hr)) return hr;
  if (type == ovixGeometryPolygon || type == ovixGeometryPolyline) {
    ComPtr<ITopologicalOperator3> topological;
    if (FAILED(hr = geometry->QueryInterface(IID_ITopologicalOperator3, topological.put_void())))
      return hr;
    topological->put_IsKnownSimple(VARIANT_FALSE);
    if (type == ovixGeometryPolygon) return topological->get_IsSimpleEx(reason, simple);
    ComPtr<IPolyline6> polyline;
    if (FAILED(hr = geometry->QueryInterface(IID_IPolyline6, polyline.put_void()))) return hr;
    return polyline->IsSimpleNonPlanar(reason, simple);
  }
  ComPtr<ITopologicalOperator2> topological;
  if (FAILED(hr = geometry->QueryInterface(IID_ITopologicalOperator2, topological.put_void())))
    return hr;
  topological->put_IsKnownSimple(VARIANT_FALSE);
  hr = topological->get_IsSimple(simple);
  *reason = !*simple && type == ovixGeometryMultipoint ? ovixNonSimpleMultipoint : ovixNonSimpleOK;
  return hr;
}

HRESULT Feature::Project(ISpatialReference* reference) {
  ComPtr<IGeometry> shape;
  HRESULT hr = get_Shape(shape.put());
  if (FAILED(hr)) return hr;
  if (!shape) return S_OK;
  CaptureOriginalEnvelope(shape.get());
  ComPtr<ISpatialReference> source;
  shape->get_SpatialReference(source.put());
  if (!source && table_) {
    // A shape without a reference is taken to be in the class's, and projected from there.
    if (FAILED(hr = ClassSpatialReference(&source))) return hr;
    if (source) shape->putref_SpatialReference(source.get());
  }
  ComPtr<IFeatureClassImpl> featureClass = TableAs<IFeatureClassImpl>();
  ComPtr<IGeometry5> shape5;
  shape5 = QueryOptional<IGeometry5>(shape);
  ovixTransformDirection direction = ovixTransformForward;
  ComPtr<IUnknown> transformation;
  LONG hint = 0;
  if (featureClass && shape5 && source &&
      SUCCEEDED(featureClass->GetProjectionHintInfo(source.get(), reference, &direction,
                                                    transformation.put(), &hint))) {
    return shape5->ProjectEx5(reference, direction, transformation.get(), VARIANT_FALSE, 0.0, 0.0,
                              hint);
  }
  if (FAILED(hr = shape->Project(reference))) return hr;
  return S_OK;
}

}  // namespace recordkit
