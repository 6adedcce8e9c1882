// The in-memory workspace factory: one per process (a singleton of the component table), so that
// every workspace it makes is found again by name through it.
#pragma once
#include <geostore/inmemory/in_memory_workspace_factory_base.h>
#include <interfaces/geodatabase/in_memory.h>

#include <framework/unknown.h>

namespace inmemory {

class InMemoryWorkspaceFactory final : public framework::Unknown,
                                       public geostore::InMemoryWorkspaceFactoryBase,
                                       public IInMemoryWorkspaceFactory {
 public:
  explicit InMemoryWorkspaceFactory(IUnknown* outer) : Unknown(outer) {}

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"InMemoryWorkspaceFactory"; }
  // Workspaces still cached when the factory goes are deleted, which frees their classes.
  void FinalRelease() override;

  HRESULT GetClassID(IUID** clsid) override;
  HRESULT get_WorkspaceDescription(VARIANT_BOOL plural, BSTR* description) override;

  // A new workspace of that name, cached under a new unique name; its name object opens it.
  HRESULT Create(BSTR name, IWorkspaceName** workspaceName) override;
};

}  // namespace inmemory
