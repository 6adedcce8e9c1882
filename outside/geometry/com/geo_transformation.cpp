#include "geo_transformation.h"

#include "spatial_reference_object.h"

namespace ovix::geometry {

HRESULT GeoTransformationObject::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IGeoTransformation || riid == IID_ITransformation)
    return AnswerInterface(static_cast<IGeoTransformation*>(this), object);
  if (riid == IID_IGeoTransformationEngineAccess)
    return AnswerInterface(static_cast<IGeoTransformationEngineAccess*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT GeoTransformationObject::get_Name(BSTR* name) {
  return Guarded(
      [&] {
        if (!name) return E_POINTER;
        *name = WideOf(value_.name());
        return *name ? S_OK : E_OUTOFMEMORY;
      },
      GeometryFailure);
}

HRESULT GeoTransformationObject::GetSpatialReferences(ISpatialReference** from,
                                                      ISpatialReference** to) {
  return Guarded(
      [&] {
        if (!from || !to) return E_POINTER;
        *from = nullptr;
        *to = nullptr;
        SpatialReference near = value_.from(), far = value_.to();
        SpatialReferenceObject::ApplyDefaults(near);
        SpatialReferenceObject::ApplyDefaults(far);
        ComPtr<ISpatialReference> first, second;
        HRESULT hr = NewSpatialReference(near, first.put());
        if (SUCCEEDED(hr)) hr = NewSpatialReference(far, second.put());
        if (FAILED(hr)) return hr;
        *from = first.detach();
        *to = second.detach();
        return S_OK;
      },
      GeometryFailure);
}

HRESULT NewGeoTransformation(const GeoTransformation& value, IGeoTransformation** out) {
  return Guarded(
      [&] {
        if (!out) return E_POINTER;
        *out = nullptr;
        auto* object = new GeoTransformationObject(nullptr);
        object->SetValue(value);
        return framework::HandOutNew(object, out);
      },
      GeometryFailure);
}

}  // namespace ovix::geometry
