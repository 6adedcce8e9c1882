// WorkspaceFieldInfo: the display information of one field of a workspace item: its name, alias
// and visibility (not visible until set).
#pragma once
#include <interfaces/geodatabase/workspace.h>
#include <zyqcore/string.h>

#include <framework/unknown.h>

#include "nameobjects/name_support.h"

namespace recordkit {

class WorkspaceFieldInfo final : public framework::Unknown, public IWorkspaceFieldInfo {
 public:
  explicit WorkspaceFieldInfo(IUnknown* outer)
      : framework::Unknown(outer), name_(L""), alias_(L"") {}

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"WorkspaceFieldInfo"; }
  const wchar_t* GetProgID() override { return L"strataForm.WorkspaceFieldInfo"; }
  const wchar_t* GetHelpFile() override { return L""; }
  HRESULT GetCLSID(CLSID* clsid) override;

  // A null name or alias is refused and changes nothing.
  HRESULT Init(BSTR name, BSTR alias, VARIANT_BOOL visible) override;
  HRESULT get_Name(BSTR* name) override { return names::CopyOut(name_, name); }
  HRESULT put_Name(BSTR name) override { return names::Assign(&name_, name); }
  HRESULT get_Alias(BSTR* alias) override { return names::CopyOut(alias_, alias); }
  HRESULT put_Alias(BSTR alias) override { return names::Assign(&alias_, alias); }
  HRESULT get_Visible(VARIANT_BOOL* visible) override;
  HRESULT put_Visible(VARIANT_BOOL visible) override {
    visible_ = visible;
    return S_OK;
  }

 private:
  String name_;
  String alias_;
  VARIANT_BOOL visible_ = VARIANT_FALSE;
};

}  // namespace recordkit
