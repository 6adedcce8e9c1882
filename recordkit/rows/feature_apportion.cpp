// The apportioning of a feature's attribute values to a piece of it: by the split policy of each
// field's domain the value is duplicated, replaced by the subtype's default, or scaled by the
// piece's share of the feature's length or area.
#include <interfaces/geodatabase/domains.h>
#include <interfaces/geodatabase/table_impl.h>

#include <cmath>
#include <limits>

#include "rows/feature.h"

namespace recordkit {

namespace {

// The length of a curve or the area of a polygon: the measure a geometry-ratio share is taken of.
HRESULT MeasureOf(IGeometry* geometry, bool area, double* measure) {
  *measure = 0.0;
  if (!geometry) return E_FAIL;
  if (area) {
    ComPtr<IArea> surface;
    HRESULT hr = geometry->QueryInterface(IID_IArea, surface.put_void());
    return FAILED(hr) ? hr : surface->get_Area(measure);
  }
  ComPtr<ICurve> curve;
  HRESULT hr = geometry->QueryInterface(IID_ICurve, curve.put_void());
  return FAILED(hr) ? hr : curve->get_Length(measure);
}

bool IsPolygon(IGeometry* geometry) {
  ovixGeometryType type = ovixGeometryNull;
  return geometry && SUCCEEDED(geometry->get_GeometryType(&type)) && type == ovixGeometryPolygon;
}

// r × v for a value of a numeric type; integers round halves away from zero for positive products
// and move toward zero for negative ones (r × v + 0.5, truncated). A product that does not fit the
// integer type is refused rather than wrapped.
HRESULT Scale(const VARIANT& value, double ratio, VARIANT* scaled) {
  VariantInit(scaled);
  switch (value.vt) {
    case VT_I2:
    case VT_I4: {
      const double product =
          std::trunc(ratio * (value.vt == VT_I2 ? value.iVal : value.lVal) + 0.5);
      const double low =
          value.vt == VT_I2 ? std::numeric_limits<SHORT>::min() : std::numeric_limits<LONG>::min();
      const double high =
          value.vt == VT_I2 ? std::numeric_limits<SHORT>::max() : std::numeric_limits<LONG>::max();
      if (!(product >= low && product <= high)) return DISP_E_OVERFLOW;
      scaled->vt = value.vt;
      if (value.vt == VT_I2) {
        scaled->iVal = static_cast<SHORT>(product);
      } else {
        scaled->lVal = static_cast<LONG>(product);
      }
      return S_OK;
    }
    case VT_R4: {
      const double product = ratio * value.fltVal;
      if (std::fabs(product) > std::numeric_limits<float>::max()) return DISP_E_OVERFLOW;
      scaled->vt = VT_R4;
      scaled->fltVal = static_cast<float>(product);
      return S_OK;
    }
    case VT_R8:
      scaled->vt = VT_R8;
      scaled->dblVal = ratio * value.dblVal;
      return S_OK;
    default: return VariantCopy(scaled, &value);
  }
}

struct OwnedVariant {
  OwnedVariant() { VariantInit(&v); }
  ~OwnedVariant() { VariantClear(&v); }
  OwnedVariant(const OwnedVariant&) = delete;
  OwnedVariant& operator=(const OwnedVariant&) = delete;
  VARIANT v;
};

}  // namespace

HRESULT Feature::ApportionAttributes(IGeometry* piece, IRowBuffer* target) {
  return ApportionAttributesEx(piece, 0.0, target);
}

HRESULT Feature::ApportionAttributesEx(IGeometry* piece, double wholeMeasure, IRowBuffer* target) {
  LONG code = 0;
  if (FAILED(get_SubtypeCode(&code))) return CopyAttributes(target);
  ComPtr<IFeatureClassImpl> featureClass = TableAs<IFeatureClassImpl>();
  if (!featureClass) return S_FALSE;
  LONG areaIndex = -1, lengthIndex = -1;
  HRESULT hr = featureClass->get_AreaFieldIndex(&areaIndex);
  if (SUCCEEDED(hr)) hr = featureClass->get_LengthFieldIndex(&lengthIndex);
  if (FAILED(hr)) return hr;
  ComPtr<IFields> fields;
  LONG count = 0;
  if (FAILED(hr = get_Fields(fields.put())) || FAILED(hr = fields->get_FieldCount(&count)))
    return hr;
  ComPtr<ISubtypes> subtypes = TableAs<ISubtypes>();
  if (!subtypes) return E_NOINTERFACE;

  // The piece's share of the whole: with a target the row's shape is still the whole; without one
  // the row's shape is already the piece and the whole measure is given. A whole of zero length or
  // area has no shares, so the ratio is refused rather than divided by zero.
  auto ratio = [&](double* r) -> HRESULT {
    if (!piece) return E_FAIL;
    double part = 0.0, whole = wholeMeasure;
    HRESULT result = S_OK;
    if (target) {
      ComPtr<IGeometry> shape = CurrentShape();
      const bool area = IsPolygon(piece);
      if (FAILED(result = MeasureOf(piece, area, &part)) ||
          FAILED(result = MeasureOf(shape.get(), area, &whole))) {
        return result;
      }
    } else {
      ComPtr<IGeometry> shape = CurrentShape();
      if (FAILED(result = MeasureOf(shape.get(), IsPolygon(shape.get()), &part))) return result;
    }
    if (!(std::fabs(whole) > 0.0) || !std::isfinite(whole) || !std::isfinite(part)) return E_FAIL;
    *r = part / whole;
    return S_OK;
  };
  // Writes into the target's field, or into the row's own field when there is no target.
  auto write = [&](LONG index, VARIANT value) {
    return target ? target->put_Value(index, value) : put_Value(index, value);
  };

  for (LONG i = 0; i < count; ++i) {
    if (i == areaIndex || i == lengthIndex) continue;
    ComPtr<IField> field;
    ovixFieldType type = ovixFieldTypeInteger;
    if (FAILED(hr = fields->get_Field(i, field.put())) || FAILED(hr = field->get_Type(&type)))
      return hr;
    if (type == ovixFieldTypeOID || type == ovixFieldTypeGeometry || type == ovixFieldTypeGlobalID)
      continue;
    OwnedVariant value;
    if (FAILED(hr = get_Value(i, &value.v))) return hr;
    if (value.v.vt == VT_NULL) {
      if (target && FAILED(hr = target->put_Value(i, value.v))) return hr;
      continue;
    }
    BString name;
    if (FAILED(hr = field->get_Name(&name))) return hr;
    ComPtr<IDomain> domain;
    if (FAILED(hr = subtypes->get_Domain(code, name, domain.put()))) return hr;
    if (hr == S_FALSE || !domain) {
      if (target && FAILED(hr = target->put_Value(i, value.v))) return hr;
      continue;
    }
    ovixSplitPolicyType policy = static_cast<ovixSplitPolicyType>(0);
    if (FAILED(hr = domain->get_SplitPolicy(&policy))) return hr;
    if (policy == ovixSPTGeometryRatio) {
      double r = 0.0;
      OwnedVariant scaled;
      if (FAILED(hr = ratio(&r)) || FAILED(hr = Scale(value.v, r, &scaled.v)) ||
          FAILED(hr = write(i, scaled.v))) {
        return hr;
      }
    } else if (policy == ovixSPTDuplicate) {
      if (target && FAILED(hr = target->put_Value(i, value.v))) return hr;
    } else if (policy == ovixSPTDefaultValue) {
      OwnedVariant fallback;
      const bool hasDefault = subtypes->get_DefaultValue(code, name, &fallback.v) == S_OK;
      if (FAILED(hr = write(i, hasDefault ? fallback.v : value.v))) return hr;
    }
  }
  return S_OK;
}

HRESULT Feature::SplitAttributes(IFeature* other) {
  if (!other) return E_POINTER;
  ComPtr<IGeometry> shape;
  HRESULT hr = other->get_Shape(shape.put());
  if (FAILED(hr)) return hr;
  ComPtr<IRowBuffer> buffer;
  if (FAILED(hr = other->QueryInterface(IID_IRowBuffer, buffer.put_void()))) return hr;
  return ApportionAttributesEx(shape.get(), 0.0, buffer.get());
}

}  // namespace recordkit
