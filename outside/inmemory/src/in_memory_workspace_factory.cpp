#include "in_memory_workspace_factory.h"

#include <interfaces/geodatabase/datasets.h>
#include <interfaces/objects/uid.h>
#include <platform/bstring.h>
#include <platform/guarded.h>
#include <zyqcore/create_instance.h>

#include <vector>

#include "in_memory_workspace.h"

namespace inmemory {

HRESULT InMemoryWorkspaceFactory::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IWorkspaceFactory)
    return AnswerInterface(static_cast<IWorkspaceFactory*>(this), object);
  if (riid == IID_IWorkspaceFactoryImpl)
    return AnswerInterface(static_cast<IWorkspaceFactoryImpl*>(this), object);
  if (riid == IID_IInMemoryWorkspaceFactoryImpl)
    return AnswerInterface(static_cast<IInMemoryWorkspaceFactoryImpl*>(this), object);
  if (riid == IID_IInMemoryWorkspaceFactory)
    return AnswerInterface(static_cast<IInMemoryWorkspaceFactory*>(this), object);
  return Unknown::InternalQueryInterface(riid, object);
}

void InMemoryWorkspaceFactory::FinalRelease() {
  Guarded([&] {
    std::vector<ComPtr<IDataset>> cached;
    for (IWorkspace* workspace : CachedWorkspaces()) {
      cached.push_back(QueryAs<IDataset>(workspace));
    }
    for (auto& workspace : cached) {
      if (workspace) workspace->Delete();
    }
  });
}

HRESULT InMemoryWorkspaceFactory::GetClassID(IUID** clsid) {
  if (!clsid) return E_POINTER;
  *clsid = nullptr;
  ComPtr<IUIDAdmin> uid;
  HRESULT hr = ZyqCreateInstance(CLSID_UID, nullptr, CLSCTX_ALL, IID_IUIDAdmin, uid.put_void());
  if (FAILED(hr)) return hr;
  if (FAILED(hr = uid->put_GUID(&CLSID_InMemoryWorkspaceFactory))) return hr;
  return uid->QueryInterface(IID_IUID, reinterpret_cast<void**>(clsid));
}

HRESULT InMemoryWorkspaceFactory::get_WorkspaceDescription(VARIANT_BOOL plural, BSTR* description) {
  if (!description) return E_POINTER;
  *description = SysAllocString(plural ? L"In-memory workspaces" : L"In-memory workspace");
  return *description ? S_OK : E_OUTOFMEMORY;
}

HRESULT InMemoryWorkspaceFactory::Create(BSTR name, IWorkspaceName** workspaceName) {
  if (!workspaceName) return E_POINTER;
  *workspaceName = nullptr;
  if (!name || !*name) return E_INVALIDARG;
  return Guarded([&]() -> HRESULT {
    BString unique;
    HRESULT hr = get_UniqueName(&unique);
    if (FAILED(hr)) return hr;
    auto workspace = ComPtr<InMemoryWorkspace>::Adopt(new InMemoryWorkspace(nullptr));
    if (FAILED(hr = workspace->geostore::InMemoryWorkspaceBase::Create(
                   unique.get(), name, static_cast<IWorkspaceFactory*>(this)))) {
      return hr;
    }
    if (FAILED(hr = AddToCache(static_cast<IWorkspace*>(workspace.get())))) return hr;
    ComPtr<IName> full;
    if (FAILED(hr = workspace->get_FullName(full.put()))) {
      workspace->Delete();
      return hr;
    }
    return full->QueryInterface(IID_IWorkspaceName, reinterpret_cast<void**>(workspaceName));
  });
}

}  // namespace inmemory
