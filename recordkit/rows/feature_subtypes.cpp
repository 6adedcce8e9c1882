// Subtypes of rows and their default values, and the copy of a row's plain attributes.
#include <interfaces/geodatabase/result_codes.h>
#include <interfaces/geodatabase/table_impl.h>
#include <recordkitlib/recordkit_util.h>

#include "rows/feature.h"

namespace recordkit {

HRESULT Feature::get_SubtypeCode(LONG* code) {
  if (!code) return E_POINTER;
  *code = -1;
  ComPtr<ISubtypes> subtypes = TableAs<ISubtypes>();
  if (!subtypes) return E_INVALIDARG;
  LONG index = -1;
  HRESULT hr = subtypes->get_SubtypeFieldIndex(&index);
  if (FAILED(hr)) return hr;
  if (index == -1) {
    *code = 0;
    return S_FALSE;
  }
  VARIANT value;
  VariantInit(&value);
  if (FAILED(hr = get_Value(index, &value))) return hr;
  if (value.vt == VT_I4 || value.vt == VT_I2) {
    *code = value.vt == VT_I4 ? value.lVal : value.iVal;
    return S_OK;
  }
  const HRESULT failure = value.vt == VT_NULL ? GDB_E_SUBTYPE_NULL : GDB_E_SUBTYPE_NOT_INTEGER;
  VariantClear(&value);
  BString text = ClassAndOidText();
  return recordkitlib::RecordkitUtil::ChainError(failure, IID_ISubtypes, text.get());
}

HRESULT Feature::put_SubtypeCode(LONG code) {
  ComPtr<ISubtypes> subtypes = TableAs<ISubtypes>();
  if (!subtypes) return E_INVALIDARG;
  LONG index = -1;
  HRESULT hr = subtypes->get_SubtypeFieldIndex(&index);
  if (FAILED(hr)) return hr;
  if (index == -1) return code == 0 ? S_OK : E_FAIL;
  BString name;
  if (subtypes->get_SubtypeName(code, &name) != S_OK) return E_FAIL;
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_I4;
  value.lVal = code;
  // The row's own client edit, so that the editability test applies.
  return put_Value(index, value);
}

HRESULT Feature::InitDefaultValues() {
  ComPtr<IFields> fields;
  HRESULT hr = get_Fields(fields.put());
  if (FAILED(hr)) return hr;
  ComPtr<ISubtypes> subtypes = TableAs<ISubtypes>();
  if (!subtypes) return E_INVALIDARG;
  LONG code = 0;
  hr = get_SubtypeCode(&code);
  // A row whose subtype is null gets no defaults; the error record stays.
  if (hr == GDB_E_SUBTYPE_NULL) return S_FALSE;
  if (FAILED(hr)) return hr;
  if (hr == S_FALSE) code = 0;
  LONG subtypeIndex = -1;
  if (FAILED(hr = subtypes->get_SubtypeFieldIndex(&subtypeIndex))) return hr;
  // Through the controlling unknown, so that an aggregating outer object's put_Value is used.
  ComPtr<IRowBuffer> buffer;
  if (FAILED(hr = ControllingUnknown()->QueryInterface(IID_IRowBuffer, buffer.put_void())))
    return hr;
  for (LONG i = 0; i < fieldCount_; ++i) {
    if (i == subtypeIndex) continue;
    ComPtr<IField> field;
    BString name;
    if (FAILED(hr = fields->get_Field(i, field.put()))) return hr;
    if (!field) return E_FAIL;
    if (FAILED(hr = field->get_Name(&name))) return hr;
    VARIANT value;
    VariantInit(&value);
    hr = subtypes->get_DefaultValue(code, name, &value);
    if (FAILED(hr)) return hr;
    if (hr == S_FALSE) {
      VariantClear(&value);
      continue;
    }
    hr = buffer->put_Value(i, value);
    VariantClear(&value);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT Feature::CopyAttributes(IRowBuffer* target) {
  if (!target) return S_OK;
  ComPtr<IFeatureClassImpl> featureClass = TableAs<IFeatureClassImpl>();
  if (!featureClass) return S_FALSE;
  LONG areaIndex = -1;
  LONG lengthIndex = -1;
  HRESULT hr = featureClass->get_AreaFieldIndex(&areaIndex);
  if (SUCCEEDED(hr)) hr = featureClass->get_LengthFieldIndex(&lengthIndex);
  if (FAILED(hr)) return hr;
  for (LONG i = 0; i < fieldCount_; ++i) {
    if (i == areaIndex || i == lengthIndex) continue;
    ComPtr<IField> field;
    ovixFieldType type = ovixFieldTypeInteger;
    if (FAILED(fields_->get_Field(i, field.put())) || !field || FAILED(field->get_Type(&type)))
      continue;
    if (type == ovixFieldTypeOID || type == ovixFieldTypeGeometry) continue;
    VARIANT value;
    VariantInit(&value);
    // Each value goes over on its own: a field the target refuses leaves the others.
    if (SUCCEEDED(get_Value(i, &value))) target->put_Value(i, value);
    VariantClear(&value);
  }
  return S_OK;
}

}  // namespace recordkit
