// WorkspaceItemInfo: the display information of one item of a workspace: its name, alias and
// definition query, the display information of its fields and the item's name object.
#pragma once
#include <interfaces/geodatabase/workspace_items.h>
#include <platform/com_ptr.h>
#include <zyqcore/string.h>

#include <framework/unknown.h>

#include "nameobjects/name_support.h"

namespace recordkit {

class WorkspaceItemInfo final : public framework::Unknown, public IWorkspaceItemInfo {
 public:
  explicit WorkspaceItemInfo(IUnknown* outer)
      : framework::Unknown(outer), name_(L""), alias_(L""), definitionQuery_(L"") {}

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"WorkspaceItemInfo"; }
  const wchar_t* GetProgID() override { return L"strataForm.WorkspaceItemInfo"; }
  const wchar_t* GetHelpFile() override { return L""; }
  HRESULT GetCLSID(CLSID* clsid) override;

  HRESULT get_Name(BSTR* name) override { return names::CopyOut(name_, name); }
  HRESULT put_Name(BSTR name) override { return names::Assign(&name_, name); }
  HRESULT get_Alias(BSTR* alias) override { return names::CopyOut(alias_, alias); }
  HRESULT put_Alias(BSTR alias) override { return names::Assign(&alias_, alias); }
  HRESULT get_DefinitionQuery(BSTR* query) override {
    return names::CopyOut(definitionQuery_, query);
  }
  HRESULT put_DefinitionQuery(BSTR query) override {
    return names::Assign(&definitionQuery_, query);
  }
  HRESULT get_FieldInfos(IWorkspaceFieldInfos** infos) override {
    return fieldInfos_.CopyTo(infos);
  }
  HRESULT putref_FieldInfos(IWorkspaceFieldInfos* infos) override;
  HRESULT get_IName(IName** name) override { return nameObject_.CopyTo(name); }
  HRESULT putref_IName(IName* name) override;

 private:
  String name_;
  String alias_;
  String definitionQuery_;
  ComPtr<IWorkspaceFieldInfos> fieldInfos_;
  ComPtr<IName> nameObject_;
};

}  // namespace recordkit
