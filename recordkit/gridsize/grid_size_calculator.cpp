#include "gridsize/grid_size_calculator.h"

#include <interfaces/geodatabase/fields.h>
#include <interfaces/geodatabase/table_impl.h>
#include <platform/com_ptr.h>

#include <cmath>

namespace recordkit {

HRESULT GridSizeCalculator::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IGridSizeCalculator)
    return AnswerInterface(static_cast<IGridSizeCalculator*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT GridSizeCalculator::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_GridSizeCalculator;
  return S_OK;
}

HRESULT GridSizeCalculator::ShapeType(IFeatureClass* featureClass, ovixGeometryType* type) {
  ComPtr<IClass> schema;
  ComPtr<IFields> fields;
  HRESULT hr = featureClass->QueryInterface(IID_IClass, schema.put_void());
  if (SUCCEEDED(hr)) hr = schema->get_Fields(fields.put());
  if (FAILED(hr)) return hr;
  if (!fields) return E_FAIL;
  // The shape field is the class's field of the geometry type.
  LONG count = 0;
  if (FAILED(hr = fields->get_FieldCount(&count))) return hr;
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IField> field;
    ovixFieldType fieldType = ovixFieldTypeInteger;
    if (FAILED(fields->get_Field(i, field.put())) || !field ||
        FAILED(field->get_Type(&fieldType)) || fieldType != ovixFieldTypeGeometry) {
      continue;
    }
    ComPtr<IGeometryDef> definition;
    if (FAILED(hr = field->get_GeometryDef(definition.put()))) return hr;
    if (!definition) return E_FAIL;
    return definition->get_GeometryType(type);
  }
  return E_FAIL;
}

HRESULT GridSizeCalculator::Calculate(IFeatureClass* featureClass, ITrackCancel* cancel) {
  if (!featureClass) return E_POINTER;
  sizes_[0] = sizes_[1] = sizes_[2] = 0;
  ovixGeometryType type = ovixGeometryNull;
  HRESULT hr = ShapeType(featureClass, &type);
  if (FAILED(hr)) return hr;
  if (type == ovixGeometryPoint) {
    const LONG count = recordkitlib::GridSizeCalc::CountRows(featureClass);
    if (count == 0) return S_FALSE;
    WKSEnvelope extent{};
    if (FAILED(hr = recordkitlib::GridSizeCalc::ReadExtent(featureClass, &extent))) return hr;
    const double area = (extent.XMax - extent.XMin) * (extent.YMax - extent.YMin);
    if (area == 0) return S_FALSE;
    // One point per cell on average.
    sizes_[0] = std::sqrt(area / count);
    return S_OK;
  }
  if (FAILED(hr = engine_.Calculate(featureClass, cancel))) return hr;
  HRESULT sized = engine_.GetGridSizes(&sizes_[0], &sizes_[1], &sizes_[2]);
  return FAILED(sized) ? sized : hr;
}

HRESULT GridSizeCalculator::get_GridSize(LONG level, DOUBLE* size) {
  if (!size) return E_POINTER;
  *size = 0.0;
  if (level < 0 || level > 2) return E_UNEXPECTED;
  *size = sizes_[level];
  return S_OK;
}

}  // namespace recordkit
