// The feature's shape: handed out as the object itself or a copy, replaced after the class's checks
// and adjustments, its changes, the envelope it had before the first change, and the class's area
// and length fields kept in step.
#include <interfaces/geodatabase/names.h>
#include <interfaces/geodatabase/result_codes.h>
#include <interfaces/system/clone.h>
#include <recordkitlib/recordkit_util.h>
#include <zyqcore/create_instance.h>

#include "rows/feature.h"
#include "rows/optional_query.h"

namespace recordkit {

namespace {

void ResetChangeMarker(IUnknown* geometry) {
  ComPtr<IGeometry4> marker;
  if (geometry) marker = QueryOptional<IGeometry4>(geometry);
  if (marker) marker->put_GeometryChanged(VARIANT_FALSE);
}

}  // namespace

ComPtr<IGeometry> Feature::CurrentShape() const {
  ComPtr<IGeometry> shape;
  const tagFieldValue* slot = shapeValue_ ? Slot(shapeFieldIndex_) : nullptr;
  if (slot && slot->value.vt == VT_UNKNOWN && slot->value.punkVal) {
    slot->value.punkVal->QueryInterface(IID_IGeometry, shape.put_void());
  }
  return shape;
}

HRESULT Feature::ClassSpatialReference(ComPtr<ISpatialReference>* reference) {
  *reference = nullptr;
  ComPtr<IGeoDataset> geoDataset = TableAs<IGeoDataset>();
  if (!geoDataset) return S_FALSE;
  return geoDataset->get_SpatialReference(reference->put());
}

ComPtr<IGeometryDef> Feature::ShapeGeometryDef() {
  ComPtr<IField> field;
  ComPtr<IGeometryDef> definition;
  if (fields_ && shapeFieldIndex_ >= 0 &&
      SUCCEEDED(fields_->get_Field(shapeFieldIndex_, field.put())) && field) {
    field->get_GeometryDef(definition.put());
  }
  return definition;
}

void Feature::CaptureOriginalEnvelope(IGeometry* geometry) {
  if (!geometry || !OriginalEnvelopeEmpty()) return;
  ComPtr<IGeometry3> envelope;
  if (FAILED(geometry->QueryInterface(IID_IGeometry3, envelope.put_void())) || !envelope) return;
  // Whichever call captures it, the envelope is kept in the class's spatial reference, so that it
  // compares with the shapes the class holds.
  ComPtr<ISpatialReference> own, target;
  geometry->get_SpatialReference(own.put());
  ClassSpatialReference(&target);
  bool same = !own || !target || own.get() == target.get();
  if (!same) {
    ComPtr<IClone> ownClone, targetClone;
    VARIANT_BOOL equal = VARIANT_FALSE;
    ownClone = QueryOptional<IClone>(own);
    targetClone = QueryOptional<IClone>(target);
    same =
        ownClone && targetClone && SUCCEEDED(ownClone->IsEqual(targetClone.get(), &equal)) && equal;
  }
  if (same) {
    envelope->QueryWKSEnvelope(&originalEnvelope_);
    return;
  }
  ComPtr<IClone> source, copy;
  ComPtr<IGeometry3> projected;
  if ((source = QueryOptional<IClone>(geometry)) && SUCCEEDED(source->Clone(copy.put())) && copy &&
      (projected = QueryOptional<IGeometry3>(copy)) &&
      SUCCEEDED(projected->Project(target.get()))) {
    projected->QueryWKSEnvelope(&originalEnvelope_);
  }
}

HRESULT Feature::get_Shape(IGeometry** shape) {
  if (!shape) return E_POINTER;
  *shape = nullptr;
  if (!shapeValue_) return E_FAIL;
  ComPtr<IGeometry> current = CurrentShape();
  if (!current) return S_OK;
  CaptureOriginalEnvelope(current.get());
  ResetChangeMarker(current.get());
  *shape = current.detach();
  return S_OK;
}

HRESULT Feature::get_ShapeCopy(IGeometry** shape) {
  if (!shape) return E_POINTER;
  *shape = nullptr;
  ComPtr<IGeometry> current;
  HRESULT hr = get_Shape(current.put());
  if (FAILED(hr) || !current) return hr;
  ComPtr<IClone> source, copy;
  if (FAILED(hr = current->QueryInterface(IID_IClone, source.put_void()))) return hr;
  if (FAILED(hr = source->Clone(copy.put()))) return hr;
  if (FAILED(hr = copy->QueryInterface(IID_IGeometry, reinterpret_cast<void**>(shape)))) return hr;
  ResetChangeMarker(*shape);
  return S_OK;
}

HRESULT Feature::putref_Shape(IGeometry* shape) {
  ComPtr<IField> field;
  if (!fields_ || FAILED(fields_->get_Field(shapeFieldIndex_, field.put())) || !field) {
    return recordkitlib::RecordkitUtil::ChainError(GDB_E_FIELD_INDEX_OUT_OF_RANGE, IID_IFeature);
  }
  VARIANT_BOOL editable = VARIANT_TRUE;
  if (SUCCEEDED(field->get_Editable(&editable)) && !editable) {
    return recordkitlib::RecordkitUtil::ChainError(GDB_E_FIELD_NOT_EDITABLE, IID_IFeature);
  }
  if (shape) {
    HRESULT hr = IsValidGeometry(shape);
    if (hr != S_OK) return recordkitlib::RecordkitUtil::ChainError(hr, IID_IFeature);
  }
  CaptureOriginalEnvelope(CurrentShape().get());
  return SetShape(shape);
}

HRESULT Feature::SetShape(IGeometry* shape) {
  if (isDeleted_ || !shapeValue_) return E_FAIL;
  tagFieldValue* slot = Slot(shapeFieldIndex_);
  if (!slot) return E_FAIL;
  HRESULT hr = S_OK;
  if (shape) {
    if (FAILED(hr = SetSpatialReferenceGeometry(shape))) return hr;
    if (FAILED(hr = AdjustMAwarenessAndSnap(shape))) return hr;
  }
  VARIANT_BOOL wasChanged = VARIANT_FALSE;
  get_ValueChanged(shapeFieldIndex_, &wasChanged);
  const ovixFieldValueStatus oldStatus = slot->status;
  if (FAILED(hr = CopyOriginalValue(shapeFieldIndex_))) return hr;
  slot->status = ovixFieldValueStatusSet;
  ComPtr<IFeatureEditImpl> edit;
  ControllingUnknown()->QueryInterface(IID_IFeatureEditImpl, edit.put_void());

  // The old geometry is kept until the new one is in place for good.
  ComPtr<IUnknown> old =
      ComPtr<IUnknown>::Adopt(slot->value.vt == VT_UNKNOWN ? slot->value.punkVal : nullptr);
  const VARTYPE oldType = slot->value.vt;
  if (oldType != VT_UNKNOWN) VariantClear(&slot->value);
  slot->value.vt = shape ? VT_UNKNOWN : VT_NULL;
  slot->value.punkVal = shape;
  if (shape) shape->AddRef();

  hr = edit ? edit->UpdateGeometryAttributes(shape) : S_OK;
  if (FAILED(hr)) {
    // A shape whose area and length could not be written is not kept: the old shape, its fields,
    // its status and its change record come back.
    if (shape) shape->Release();
    slot->value.vt = oldType == VT_UNKNOWN ? VT_UNKNOWN : VT_NULL;
    slot->value.punkVal = old.detach();
    slot->status = oldStatus;
    if (!wasChanged) put_ValueChanged(shapeFieldIndex_, VARIANT_FALSE);
    edit->UpdateGeometryAttributes(CurrentShape().get());
    return recordkitlib::RecordkitUtil::ChainError(GDB_E_GEOMETRY_ATTRIBUTES_FAILED,
                                                   IID_IFeatureBuffer);
  }
  // The class's invalid area, when it keeps one, gets the new shape.
  ComPtr<IInvalidArea> invalidArea;
  if (shape && SUCCEEDED(get_InvalidArea(invalidArea.put())) && invalidArea)
    invalidArea->Add(shape);
  return S_OK;
}

HRESULT Feature::UpdateGeometryAttributes(IGeometry* geometry) {
  ComPtr<IFeatureClassImpl> featureClass = TableAs<IFeatureClassImpl>();
  if (!featureClass) return S_FALSE;
  LONG index = -1;
  HRESULT hr = featureClass->get_AreaFieldIndex(&index);
  if (FAILED(hr)) return hr;
  if (index != -1) {
    VARIANT area;
    VariantInit(&area);
    area.vt = VT_R8;
    area.dblVal = 0.0;
    ComPtr<IArea> measured;
    if (geometry && (measured = QueryOptional<IArea>(geometry))) {
      measured->get_Area(&area.dblVal);
    }
    if (!Slot(index)) return E_FAIL;
    if (FAILED(hr = SetValue(index, area))) return hr;
  }
  index = -1;
  if (FAILED(hr = featureClass->get_LengthFieldIndex(&index))) return hr;
  if (index != -1) {
    VARIANT length;
    VariantInit(&length);
    length.vt = VT_R8;
    length.dblVal = 0.0;
    ComPtr<ICurve> measured;
    if (geometry && (measured = QueryOptional<ICurve>(geometry))) {
      measured->get_Length(&length.dblVal);
    }
    if (!Slot(index)) return E_FAIL;
    if (FAILED(hr = SetValue(index, length))) return hr;
  }
  return S_OK;
}

HRESULT Feature::get_ShapeFieldIndex(LONG* index) {
  if (!index) return E_POINTER;
  *index = shapeFieldIndex_;
  return S_OK;
}

HRESULT Feature::get_Extent(IEnvelope** extent) {
  if (!extent) return E_POINTER;
  *extent = nullptr;
  ComPtr<IEnvelope> envelope;
  if (FAILED(ZyqCreateInstance(CLSID_Envelope, nullptr, CLSCTX_ALL, IID_IEnvelope,
                               envelope.put_void())) ||
      !envelope) {
    return E_FAIL;
  }
  if (ComPtr<IGeometry> current = CurrentShape()) {
    if (FAILED(current->QueryEnvelope(envelope.get()))) return E_FAIL;
  }
  *extent = envelope.detach();
  return S_OK;
}

HRESULT Feature::get_FeatureType(ovixFeatureType* type) {
  if (!type) return E_POINTER;
  // A table that is no feature class holds simple features.
  *type = ovixFeatureTypeSimple;
  if (ComPtr<IFeatureClass> featureClass = TableAs<IFeatureClass>())
    featureClass->get_FeatureType(type);
  return S_OK;
}

HRESULT Feature::GetShapeChanged(VARIANT_BOOL* changed) {
  if (!changed) return E_POINTER;
  *changed = VARIANT_FALSE;
  ComPtr<IGeometry4> marker;
  if (ComPtr<IGeometry> current = CurrentShape()) marker = QueryOptional<IGeometry4>(current);
  if (marker) marker->get_GeometryChanged(changed);
  return S_OK;
}

HRESULT Feature::get_ShapeChanged(VARIANT_BOOL* changed) {
  if (!changed) return E_POINTER;
  HRESULT hr = get_ValueChanged(shapeFieldIndex_, changed);
  if (FAILED(hr)) return hr;
  if (!*changed) return GetShapeChanged(changed);
  return S_OK;
}

HRESULT Feature::put_ShapeChanged(VARIANT_BOOL changed) {
  return put_ValueChanged(shapeFieldIndex_, changed);
}

HRESULT Feature::get_OriginalShape(IGeometry** shape) {
  if (!shape) return E_POINTER;
  *shape = nullptr;
  VARIANT original;
  VariantInit(&original);
  HRESULT hr = get_OriginalValue(shapeFieldIndex_, &original);
  if (FAILED(hr)) return hr;
  if (original.vt == VT_UNKNOWN && original.punkVal) {
    original.punkVal->QueryInterface(IID_IGeometry, reinterpret_cast<void**>(shape));
  }
  VariantClear(&original);
  return S_OK;
}

HRESULT Feature::QueryOriginalEnvelope(WKSEnvelope* envelope) {
  if (!envelope) return E_POINTER;
  *envelope = originalEnvelope_;
  return S_OK;
}

HRESULT Feature::SetOriginalEnvelope(WKSEnvelope* envelope) {
  if (!envelope) return E_POINTER;
  originalEnvelope_ = *envelope;
  return S_OK;
}

}  // namespace recordkit
