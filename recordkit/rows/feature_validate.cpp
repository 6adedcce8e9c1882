// Validation: the row hands itself to its table's validator; it only gathers, field by field, the
// fields that fail.
#include <interfaces/geodatabase/result_codes.h>
#include <interfaces/geodatabase/table_impl.h>
#include <recordkitlib/recordkit_util.h>
#include <zyqcore/create_instance.h>

#include "rows/feature.h"

namespace recordkit {

HRESULT Feature::Validate(BSTR* message, VARIANT_BOOL* valid) {
  ComPtr<IValidationImpl> validator = TableAs<IValidationImpl>();
  if (!validator) return recordkitlib::RecordkitUtil::ChainError(GDB_E_NO_VALIDATOR, IID_IValidate);
  return validator->ValidateRow(OuterRow().get(), message, valid);
}

HRESULT Feature::GetInvalidRules(IEnumRule** rules) {
  ComPtr<IValidationImpl> validator = TableAs<IValidationImpl>();
  if (!validator) return recordkitlib::RecordkitUtil::ChainError(GDB_E_NO_VALIDATOR, IID_IValidate);
  return validator->GetInvalidRulesForRow(OuterRow().get(), rules);
}

HRESULT Feature::GetInvalidRulesByField(BSTR fieldName, IEnumRule** rules) {
  ComPtr<IValidationImpl> validator = TableAs<IValidationImpl>();
  if (!validator) return recordkitlib::RecordkitUtil::ChainError(GDB_E_NO_VALIDATOR, IID_IValidate);
  return validator->GetInvalidRulesForRowByField(OuterRow().get(), fieldName, rules);
}

HRESULT Feature::GetInvalidFields(IFields** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  ComPtr<IValidationImpl> validator = TableAs<IValidationImpl>();
  if (!validator) return recordkitlib::RecordkitUtil::ChainError(GDB_E_NO_VALIDATOR, IID_IValidate);
  ComPtr<IFieldsEdit> invalid;
  HRESULT hr =
      ZyqCreateInstance(CLSID_Fields, nullptr, CLSCTX_ALL, IID_IFieldsEdit, invalid.put_void());
  if (FAILED(hr)) return hr;
  if (!invalid) return E_FAIL;
  ComPtr<IRow> row = OuterRow();
  // The first field (the object ID of every class) and the shape are not examined.
  for (LONG i = 1; i < fieldCount_; ++i) {
    if (i == shapeFieldIndex_) continue;
    ComPtr<IField> field;
    if (FAILED(hr = fields_->get_Field(i, field.put()))) return hr;
    if (!field) return E_FAIL;
    BString name;
    if (FAILED(hr = field->get_Name(&name))) return hr;
    BString message;
    VARIANT_BOOL valid = VARIANT_TRUE;
    if (FAILED(hr = validator->ValidateField(row.get(), name, &message, &valid))) return hr;
    if (!valid && FAILED(hr = invalid->AddField(field.get()))) return hr;
  }
  return invalid->QueryInterface(IID_IFields, reinterpret_cast<void**>(result));
}

}  // namespace recordkit
