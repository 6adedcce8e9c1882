#include "nameobjects/workspace_cache.h"

#include <interfaces/geodatabase/result_codes.h>
#include <interfaces/objects/property_set.h>

#include <platform/guarded.h>

namespace recordkit {

HRESULT WorkspaceCache::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IWorkspaceCache || riid == IID_IWorkspaceCache2) {
    return AnswerInterface(static_cast<IWorkspaceCache2*>(this), object);
  }
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT WorkspaceCache::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_WorkspaceCache;
  return S_OK;
}

HRESULT WorkspaceCache::Add(IWorkspace* workspace) {
  if (!workspace) return E_POINTER;
  ComPtr<IWorkspaceConnection> connection = QueryAs<IWorkspaceConnection>(workspace);
  if (!connection) return E_NOINTERFACE;
  return Guarded([&] {
    entries_.push_back(std::move(connection));
    return S_OK;
  });
}

int WorkspaceCache::Locate(IPropertySet* properties) {
  for (size_t i = 0; i < entries_.size(); ++i) {
    VARIANT_BOOL connected = VARIANT_FALSE;
    if (SUCCEEDED(entries_[i]->IsConnectedAs(properties, &connected)) &&
        connected != VARIANT_FALSE) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

HRESULT WorkspaceCache::Remove(IWorkspace* workspace) {
  if (!workspace) return E_POINTER;
  ComPtr<IPropertySet> properties;
  HRESULT hr = workspace->get_ConnectionProperties(properties.put());
  if (FAILED(hr)) return hr;
  int at = Locate(properties.get());
  if (at < 0) return E_FAIL;
  entries_.erase(entries_.begin() + at);
  return S_OK;
}

HRESULT WorkspaceCache::Search(IPropertySet* properties, IWorkspace** workspace) {
  if (!properties || !workspace) return E_POINTER;
  *workspace = nullptr;
  int at = Locate(properties);
  if (at < 0) return S_FALSE;
  return entries_[static_cast<size_t>(at)]->QueryInterface(IID_IWorkspace,
                                                           reinterpret_cast<void**>(workspace));
}

HRESULT WorkspaceCache::get_Count(LONG* count) {
  if (!count) return E_POINTER;
  *count = static_cast<LONG>(entries_.size());
  return S_OK;
}

HRESULT WorkspaceCache::get_Workspace(LONG index, IWorkspace** workspace) {
  if (!workspace) return E_POINTER;
  *workspace = nullptr;
  if (index < 0 || static_cast<size_t>(index) >= entries_.size()) return GDB_E_INDEX_OUT_OF_RANGE;
  return entries_[static_cast<size_t>(index)]->QueryInterface(IID_IWorkspace,
                                                              reinterpret_cast<void**>(workspace));
}

}  // namespace recordkit
