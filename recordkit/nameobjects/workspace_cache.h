// WorkspaceCache: open workspaces that a client keeps so as to find one again by its connection
// properties rather than open it twice. The cache holds a reference on each workspace listed, so
// that no entry outlives its workspace; whoever adds a workspace removes it to let it go.
#pragma once
#include <interfaces/geodatabase/workspaces.h>
#include <platform/com_ptr.h>

#include <vector>

#include <framework/unknown.h>

namespace recordkit {

class WorkspaceCache final : public framework::Unknown, public IWorkspaceCache2 {
 public:
  explicit WorkspaceCache(IUnknown* outer) : framework::Unknown(outer) { entries_.reserve(16); }

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"WorkspaceCache"; }
  HRESULT GetCLSID(CLSID* clsid) override;

  // The workspace must answer IWorkspaceConnection; a workspace added twice is listed twice.
  HRESULT Add(IWorkspace* workspace) override;
  // Removes the earliest entry connected as the workspace's properties; E_FAIL when none is.
  HRESULT Remove(IWorkspace* workspace) override;
  HRESULT Search(IPropertySet* properties, IWorkspace** workspace) override;
  HRESULT get_Count(LONG* count) override;
  HRESULT get_Workspace(LONG index, IWorkspace** workspace) override;

 private:
  // The position of the earliest entry connected as the properties, or -1. An entry that cannot
  // answer is passed over.
  int Locate(IPropertySet* properties);

  std::vector<ComPtr<IWorkspaceConnection>> entries_;
};

}  // namespace recordkit
