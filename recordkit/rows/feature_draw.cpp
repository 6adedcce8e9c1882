// The feature drawing itself on a display, by its geometry's type and the symbol's kind, and its
// feature class's invalid area, which the feature hands on and adds its shape to.
#include <zyqcore/create_instance.h>

#include "rows/feature.h"
#include "rows/optional_query.h"

namespace recordkit {

namespace {

// A new point filled by `fill`, or empty when it cannot be made or filled.
template <class Fill>
ComPtr<IPoint> NewPoint(Fill fill) {
  ComPtr<IPoint> point;
  if (FAILED(ZyqCreateInstance(CLSID_Point, nullptr, CLSCTX_ALL, IID_IPoint, point.put_void())) ||
      !point)
    return {};
  if (FAILED(fill(point.get()))) return {};
  return point;
}

}  // namespace

HRESULT Feature::Draw(ovixDrawPhase phase, IDisplay* display, ISymbol* symbol,
                      VARIANT_BOOL symbolInstalled, IGeometry* geometry, ovixDrawStyle style) {
  if (!display) return E_UNEXPECTED;
  if (!symbolInstalled && symbol) display->SetSymbol(symbol);
  if (phase != ovixDPGeography && phase != ovixDPAnnotation && phase != ovixDPSelection)
    return E_NOTIMPL;
  if (!shapeValue_) return S_OK;
  ComPtr<IGeometry> drawn(geometry);
  if (!drawn) drawn = CurrentShape();
  if (!drawn) return S_OK;
  if (style != ovixDSNormal) return E_NOTIMPL;

  ovixGeometryType type = ovixGeometryNull;
  drawn->get_GeometryType(&type);
  ComPtr<IMarkerSymbol> marker = QueryOptional<IMarkerSymbol>(symbol);
  if (type == ovixGeometryPolyline) {
    // A marker symbol marks the middle of the line as well.
    ComPtr<ICurve> curve = QueryOptional<ICurve>(drawn.get());
    if (marker && curve) {
      ComPtr<IPoint> middle = NewPoint([&](IPoint* point) {
        return curve->QueryPointAlong(VARIANT_FALSE, 0.5, VARIANT_TRUE, point);
      });
      if (middle) display->DrawPoint(middle.get());
    }
    display->DrawPolyline(drawn.get());
    return S_OK;
  }
  if ((type == ovixGeometryPolygon || type == ovixGeometryMultiPatch) && marker) {
    // A marker symbol marks the area's centre instead of drawing the area.
    if (ComPtr<IArea> area = QueryOptional<IArea>(drawn.get())) {
      ComPtr<IPoint> centre;
      if (SUCCEEDED(area->get_Centroid(centre.put())) && centre) display->DrawPoint(centre.get());
    }
    return S_OK;
  }
  if (ComPtr<IDraw> draw = QueryOptional<IDraw>(display)) draw->Draw(drawn.get());
  return S_OK;
}

HRESULT Feature::putref_InvalidArea(IInvalidArea* area) {
  ComPtr<IFeatureClassDrawImpl> featureClass = TableAs<IFeatureClassDrawImpl>();
  if (!featureClass) return E_FAIL;
  featureClass->putref_InvalidArea(area);
  ComPtr<IGeometry> shape;
  if (area && SUCCEEDED(get_Shape(shape.put())) && shape) area->Add(shape.get());
  return S_OK;
}

HRESULT Feature::get_InvalidArea(IInvalidArea** area) {
  if (!area) return E_POINTER;
  *area = nullptr;
  if (ComPtr<IFeatureClassDrawImpl> featureClass = TableAs<IFeatureClassDrawImpl>()) {
    featureClass->get_InvalidArea(area);
  }
  return S_OK;
}

}  // namespace recordkit
