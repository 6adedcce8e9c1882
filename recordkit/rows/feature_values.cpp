// The row's values: reads and writes of its slots, the table-side setters, the values saved before
// the first change of each field, and the per-slot status words.
#include <interfaces/geodatabase/result_codes.h>
#include <interfaces/geodatabase/table_impl.h>
#include <platform/guarded.h>
#include <recordkitlib/guid_format.h>
#include <recordkitlib/recordkit_util.h>

#include <algorithm>
#include <cwchar>

#include "rows/feature.h"

namespace recordkit {

void Feature::VariantDeleter::operator()(VARIANT* v) const {
  VariantClear(v);
  delete v;
}

BString Feature::ClassAndOidText() {
  ComPtr<IDataset> dataset = TableAs<IDataset>();
  if (!dataset || !oidValue_ || oidValue_->value.vt != VT_I4) return BString();
  BString name;
  if (FAILED(dataset->get_Name(&name))) return BString();
  wchar_t text[512];
  swprintf(text, sizeof text / sizeof text[0], L" (class name: %ls, oid: %d)",
           name.get() ? name.get() : L"", static_cast<int>(oidValue_->value.lVal));
  return BString(text);
}

HRESULT Feature::get_Value(LONG index, VARIANT* value) {
  if (isDeleted_) return recordkitlib::RecordkitUtil::ChainError(GDB_E_ROW_DELETED, IID_IRowBuffer);
  if (!value) return E_POINTER;
  if (!InRange(index)) {
    BString text = ClassAndOidText();
    return recordkitlib::RecordkitUtil::ChainError(GDB_E_FIELD_INDEX_OUT_OF_RANGE, IID_IRowBuffer,
                                                   text.get());
  }
  VariantInit(value);
  tagFieldValue* slot = Slot(index);
  if (!slot) return S_OK;
  return VariantCopy(value, &slot->value);
}

HRESULT Feature::put_Value(LONG index, VARIANT value) {
  if (!Slot(index))
    return recordkitlib::RecordkitUtil::ChainError(GDB_E_INDEX_OUT_OF_RANGE, IID_IRowBuffer);
  if (index == shapeFieldIndex_) {
    // Through the controlling unknown, so that an aggregating outer object's shape handling runs.
    ComPtr<IFeature> feature;
    if (FAILED(ControllingUnknown()->QueryInterface(IID_IFeature, feature.put_void())) || !feature)
      return E_FAIL;
    if (value.vt == VT_NULL) return feature->putref_Shape(nullptr);
    if (value.vt != VT_UNKNOWN) return E_FAIL;
    ComPtr<IGeometry> shape;
    if (value.punkVal) value.punkVal->QueryInterface(IID_IGeometry, shape.put_void());
    return feature->putref_Shape(shape.get());
  }
  ComPtr<IField> field;
  if (FAILED(fields_->get_Field(index, field.put())) || !field) return E_FAIL;
  VARIANT_BOOL editable = VARIANT_TRUE;
  if (SUCCEEDED(field->get_Editable(&editable)) && !editable) {
    return recordkitlib::RecordkitUtil::ChainError(GDB_E_FIELD_NOT_EDITABLE, IID_IRowBuffer);
  }
  return SetValue(index, value);
}

HRESULT Feature::SetValue(LONG index, VARIANT value) {
  if (isDeleted_) return recordkitlib::RecordkitUtil::ChainError(GDB_E_ROW_DELETED, IID_IRowBuffer);
  if (index == oidFieldIndex_) return S_FALSE;
  tagFieldValue* slot = Slot(index);
  if (!slot) return E_FAIL;
  ComPtr<IField> field;
  if (FAILED(fields_->get_Field(index, field.put())) || !field) return E_FAIL;
  ovixFieldType type = ovixFieldTypeInteger;
  if (FAILED(field->get_Type(&type))) return E_FAIL;
  if (type == ovixFieldTypeGlobalID) return S_FALSE;

  bool storeNull = value.vt == VT_NULL;
  if (type == ovixFieldTypeGUID && value.vt == VT_BSTR) {
    if (!value.bstrVal || !value.bstrVal[0]) {
      storeNull = true;
    } else if (!recordkitlib::RecordkitUtil::ValidateGuidFormat(value.bstrVal)) {
      BString name;
      field->get_Name(&name);
      return recordkitlib::RecordkitUtil::ChainError(GDB_E_BAD_GUID, IID_IRowBuffer, name.get());
    }
  }
  if (storeNull) {
    VARIANT_BOOL nullable = VARIANT_FALSE;
    field->get_IsNullable(&nullable);
    if (!nullable) {
      BString name;
      field->get_Name(&name);
      return recordkitlib::RecordkitUtil::ChainError(GDB_E_FIELD_NOT_NULLABLE, IID_IRowBuffer,
                                                     name.get());
    }
    HRESULT hr = CopyOriginalValue(index);
    if (FAILED(hr)) return hr;
    VariantClear(&slot->value);
    slot->value.vt = VT_NULL;
    slot->status = ovixFieldValueStatusSet;
    return S_OK;
  }

  const VARTYPE vt = static_cast<VARTYPE>(fieldTypes_[index] & 0xFFFF);
  if (vt == VT_UNKNOWN && value.vt != VT_UNKNOWN) return E_INVALIDARG;
  if (value.vt == vt) {
    // Copied aside first, so a failed copy leaves the slot and its saved value as they were.
    VARIANT copy;
    VariantInit(&copy);
    HRESULT hr = VariantCopy(&copy, &value);
    if (FAILED(hr)) return hr;
    if (FAILED(hr = CopyOriginalValue(index))) {
      VariantClear(&copy);
      return hr;
    }
    VariantClear(&slot->value);
    slot->value = copy;
  } else {
    VARIANT converted;
    VariantInit(&converted);
    if (FAILED(VariantChangeType(&converted, &value, 0, vt))) {
      VariantClear(&converted);
      BString name;
      field->get_Name(&name);
      return recordkitlib::RecordkitUtil::ChainError(GDB_E_CANNOT_CONVERT_VALUE, IID_IFeature,
                                                     name.get());
    }
    HRESULT hr = CopyOriginalValue(index);
    if (FAILED(hr)) {
      VariantClear(&converted);
      return hr;
    }
    VariantClear(&slot->value);
    slot->value = converted;
  }
  slot->status = ovixFieldValueStatusSet;
  return S_OK;
}

HRESULT Feature::SetOIDValue(LONG oid) {
  if (isDeleted_) return recordkitlib::RecordkitUtil::ChainError(GDB_E_ROW_DELETED, IID_IRowBuffer);
  tagFieldValue* slot = oidFieldIndex_ == -1 ? nullptr : Slot(oidFieldIndex_);
  if (!slot) return S_FALSE;
  VariantClear(&slot->value);
  slot->value.vt = VT_I4;
  slot->value.lVal = oid;
  slot->status = ovixFieldValueStatusSet;
  return S_OK;
}

HRESULT Feature::SetGlobalIDValue2(LONG index, BSTR globalID) {
  if (isDeleted_) return recordkitlib::RecordkitUtil::ChainError(GDB_E_ROW_DELETED, IID_IRowBuffer);
  tagFieldValue* slot = Slot(index);
  if (!slot) return E_INVALIDARG;
  BSTR copy = nullptr;
  if (globalID) {
    copy = SysAllocString(globalID);
    if (!copy) return E_OUTOFMEMORY;
  }
  VariantClear(&slot->value);
  slot->value.vt = VT_BSTR;
  slot->value.bstrVal = copy;
  slot->status = ovixFieldValueStatusSet;
  return S_OK;
}

HRESULT Feature::SetGlobalIDValue(BSTR globalID) {
  ComPtr<IClassImpl> classImpl = TableAs<IClassImpl>();
  if (!classImpl) return E_FAIL;
  LONG index = -1;
  HRESULT hr = classImpl->get_GlobalIDFieldIndex(&index);
  if (FAILED(hr)) return hr;
  if (index == -1) return S_FALSE;
  return SetGlobalIDValue2(index, globalID);
}

HRESULT Feature::CopyOriginalValue(LONG index) {
  return Guarded([&] {
    tagFieldValue* slot = Slot(index);
    if (!slot) return S_OK;
    if (originalValues_.empty()) {
      LONG largest = -1;
      for (LONG i = 0; i < fieldCount_; ++i) {
        if (Slot(i)) largest = std::max(largest, fieldMap_[i]);
      }
      if (largest < 0) return S_OK;
      originalValues_.resize(static_cast<size_t>(largest) + 1);
    }
    SavedValue& saved = originalValues_[static_cast<size_t>(fieldMap_[index])];
    if (saved) return S_OK;
    SavedValue copy(new VARIANT);
    VariantInit(copy.get());
    HRESULT hr = VariantCopy(copy.get(), &slot->value);
    if (FAILED(hr)) return hr;
    saved = std::move(copy);
    return S_OK;
  });
}

void Feature::ReleaseOriginalValues() {
  originalValues_.clear();
  originalValues_.shrink_to_fit();
}

HRESULT Feature::get_ValueChanged(LONG index, VARIANT_BOOL* changed) {
  if (!changed) return E_POINTER;
  if (!InRange(index)) return E_INVALIDARG;
  const tagFieldValue* slot = Slot(index);
  const size_t entry = slot ? static_cast<size_t>(fieldMap_[index]) : 0;
  *changed = slot && entry < originalValues_.size() && originalValues_[entry] ? VARIANT_TRUE
                                                                              : VARIANT_FALSE;
  return S_OK;
}

HRESULT Feature::get_OriginalValue(LONG index, VARIANT* value) {
  if (!value) return E_POINTER;
  VARIANT_BOOL changed = VARIANT_FALSE;
  HRESULT hr = get_ValueChanged(index, &changed);
  if (FAILED(hr)) return hr;
  if (!changed) return get_Value(index, value);
  VariantInit(value);
  return VariantCopy(value, originalValues_[static_cast<size_t>(fieldMap_[index])].get());
}

HRESULT Feature::put_ValueChanged(LONG index, VARIANT_BOOL changed) {
  if (!InRange(index)) return E_INVALIDARG;
  if (changed) return CopyOriginalValue(index);
  if (Slot(index)) {
    const size_t entry = static_cast<size_t>(fieldMap_[index]);
    if (entry < originalValues_.size()) originalValues_[entry].reset();
  }
  return S_OK;
}

HRESULT Feature::put_ValuesChanged(VARIANT_BOOL changed) {
  if (!changed) {
    ReleaseOriginalValues();
    return S_OK;
  }
  for (LONG i = 0; i < fieldCount_; ++i) {
    HRESULT hr = put_ValueChanged(i, VARIANT_TRUE);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT Feature::put_FieldValueStatus(LONG index, ovixFieldValueStatus status) {
  if (!InRange(index)) return GDB_E_INDEX_OUT_OF_RANGE;
  tagFieldValue* slot = Slot(index);
  if (!slot) return S_FALSE;
  slot->status = status;
  return S_OK;
}

HRESULT Feature::get_FieldValueStatus(LONG index, ovixFieldValueStatus* status) {
  if (!status) return E_POINTER;
  *status = ovixFieldValueStatusNotSet;
  if (!InRange(index)) return GDB_E_INDEX_OUT_OF_RANGE;
  const tagFieldValue* slot = Slot(index);
  if (!slot) return S_FALSE;
  *status = slot->status;
  return S_OK;
}

HRESULT Feature::ResetFieldValueStatus() {
  for (size_t i = 0; values_ && i < slotCapacity_; ++i)
    values_[i].status = ovixFieldValueStatusNotSet;
  return S_OK;
}

}  // namespace recordkit
