#include <test_support/fixed_workspace_property.h>
#include <test_support/out_value.h>

namespace test_support {

FixedWorkspaceProperty* FixedWorkspaceProperty::Integer(LONG value) {
  VARIANT integer;
  VariantInit(&integer);
  integer.vt = VT_I4;
  integer.lVal = value;
  return new FixedWorkspaceProperty(integer);
}

FixedWorkspaceProperty* FixedWorkspaceProperty::Boolean(bool value) {
  VARIANT boolean;
  VariantInit(&boolean);
  boolean.vt = VT_BOOL;
  boolean.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  return new FixedWorkspaceProperty(boolean);
}

HRESULT FixedWorkspaceProperty::get_PropertyValue(VARIANT* value) {
  if (!value) return E_POINTER;
  VariantInit(value);
  return VariantCopy(value, &value_);
}

HRESULT FixedWorkspaceProperty::get_IsReadOnly(VARIANT_BOOL* readOnly) {
  return OutFlag(readOnly, true);
}

HRESULT FixedWorkspaceProperty::get_IsSupported(VARIANT_BOOL* supported) {
  return OutFlag(supported, true);
}

}  // namespace test_support
