// The feature's shape. The shape checks, projection, snapping and the change marker are not built
// yet: these answer E_NOTIMPL so that no caller mistakes them for working.
#include "rows/feature.h"

HRESULT Feature::get_ShapeCopy(IGeometry** shape) {
  if (!shape) return E_POINTER;
  *shape = nullptr;
  return E_NOTIMPL;
}

HRESULT Feature::get_Shape(IGeometry** shape) {
  if (!shape) return E_POINTER;
  *shape = nullptr;
  return E_NOTIMPL;
}

HRESULT Feature::putref_Shape(IGeometry*) { return E_NOTIMPL; }

HRESULT Feature::get_Extent(IEnvelope** extent) {
  if (!extent) return E_POINTER;
  *extent = nullptr;
  return E_NOTIMPL;
}

HRESULT Feature::get_FeatureType(ovixFeatureType* type) {
  if (!type) return E_POINTER;
  return E_NOTIMPL;
}
