// A workspace property that a workspace double hands out: supported, read-only, and of a value
// fixed when it is made, a 32-bit integer (VT_I4) or a boolean (VT_BOOL).
#pragma once
#include <interfaces/geodatabase/workspaces.h>
#include <test_support/double_unknown.h>

namespace test_support {

class FixedWorkspaceProperty final : public DoubleUnknown<IWorkspaceProperty> {
 public:
  // A new property with one reference, for the caller's out-parameter.
  static FixedWorkspaceProperty* Integer(LONG value);
  static FixedWorkspaceProperty* Boolean(bool value);

  HRESULT get_PropertyValue(VARIANT* value) override;
  HRESULT put_PropertyValue(VARIANT) override { return E_FAIL; }
  HRESULT get_IsReadOnly(VARIANT_BOOL* readOnly) override;
  HRESULT put_IsReadOnly(VARIANT_BOOL) override { return E_FAIL; }
  HRESULT get_IsSupported(VARIANT_BOOL* supported) override;
  HRESULT put_IsSupported(VARIANT_BOOL) override { return E_FAIL; }

 private:
  explicit FixedWorkspaceProperty(const VARIANT& value) : value_(value) {}
  ~FixedWorkspaceProperty() override = default;
  void* Offered(REFIID riid) override { return InterfaceOf<IWorkspaceProperty>(this, riid); }

  VARIANT value_;  // an integer or a boolean: nothing to free
};

}  // namespace test_support
