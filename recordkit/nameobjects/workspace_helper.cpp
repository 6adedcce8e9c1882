#include "nameobjects/workspace_helper.h"

namespace recordkit {

HRESULT WorkspaceHelper::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IWorkspaceHelper)
    return AnswerInterface(static_cast<IWorkspaceHelper*>(this), object);
  if (riid == IID_IWorkspaceHelperImpl)
    return AnswerInterface(static_cast<IWorkspaceHelperImpl*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT WorkspaceHelper::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_WorkspaceHelper;
  return S_OK;
}

HRESULT WorkspaceHelper::get_Workspace(IWorkspace** workspace) {
  if (!workspace) return E_POINTER;
  *workspace = workspace_;
  if (workspace_) workspace_->AddRef();
  return S_OK;
}

HRESULT WorkspaceHelper::Init(IWorkspace* workspace, IWorkspaceExtension* extension) {
  ComPtr<IWorkspaceExtensionControl> control = QueryAs<IWorkspaceExtensionControl>(extension);
  if (!control) return E_FAIL;
  workspace_ = workspace;
  HRESULT hr = control->Init(static_cast<IWorkspaceHelper*>(this));
  if (FAILED(hr)) return hr;
  extension_ = ComPtr<IWorkspaceExtension>(extension);
  return S_OK;
}

HRESULT WorkspaceHelper::Shutdown() {
  if (ComPtr<IWorkspaceExtensionControl> control =
          QueryAs<IWorkspaceExtensionControl>(extension_.get())) {
    control->Shutdown();
  }
  extension_.reset();
  workspace_ = nullptr;
  return S_OK;
}

}  // namespace recordkit
