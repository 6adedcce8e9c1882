// WorkspaceHelper: stands between a workspace and one workspace extension it loaded: hands the
// extension to its initialisation, tells it its workspace and shuts it down again. The workspace
// owns its helpers, so a helper keeps no reference to the workspace; it keeps the extension alive
// until Shutdown or its own end.
#pragma once
#include <interfaces/geodatabase/workspaces.h>
#include <platform/com_ptr.h>

#include <framework/unknown.h>

namespace recordkit {

class WorkspaceHelper final : public framework::Unknown,
                              public IWorkspaceHelper,
                              public IWorkspaceHelperImpl {
 public:
  explicit WorkspaceHelper(IUnknown* outer) : framework::Unknown(outer) {}

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"WorkspaceHelper"; }
  HRESULT GetCLSID(CLSID* clsid) override;

  HRESULT get_Workspace(IWorkspace** workspace) override;
  // The extension must answer IWorkspaceExtensionControl; its Init failing leaves the helper with
  // the workspace and no extension.
  HRESULT Init(IWorkspace* workspace, IWorkspaceExtension* extension) override;
  HRESULT get_Extension(IWorkspaceExtension** extension) override {
    return extension_.CopyTo(extension);
  }
  // Shuts the extension down (its answer is not consulted) and forgets both.
  HRESULT Shutdown() override;

 private:
  IWorkspace* workspace_ = nullptr;
  ComPtr<IWorkspaceExtension> extension_;
};

}  // namespace recordkit
