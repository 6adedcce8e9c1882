// WorkspaceProperty: the value object a workspace hands out for one of its properties: the value
// and whether it is read-only and supported.
#pragma once
#include <interfaces/geodatabase/workspaces.h>
#include <zyqcore/variant.h>

#include <framework/unknown.h>

namespace recordkit {

class WorkspaceProperty final : public framework::Unknown, public IWorkspaceProperty {
 public:
  explicit WorkspaceProperty(IUnknown* outer) : framework::Unknown(outer) {}

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"WorkspaceProperty"; }
  HRESULT GetCLSID(CLSID* clsid) override;

  HRESULT get_PropertyValue(VARIANT* value) override;
  // A value that cannot be copied leaves the held one and answers the copy's failure.
  HRESULT put_PropertyValue(VARIANT value) override;
  HRESULT get_IsReadOnly(VARIANT_BOOL* readOnly) override;
  HRESULT put_IsReadOnly(VARIANT_BOOL readOnly) override {
    readOnly_ = readOnly;
    return S_OK;
  }
  HRESULT get_IsSupported(VARIANT_BOOL* supported) override;
  HRESULT put_IsSupported(VARIANT_BOOL supported) override {
    supported_ = supported;
    return S_OK;
  }

 private:
  Variant value_;
  VARIANT_BOOL readOnly_ = VARIANT_TRUE;
  VARIANT_BOOL supported_ = VARIANT_TRUE;
};

}  // namespace recordkit
