#include "geostore/inmemory/in_memory_workspace_factory_base.h"

#include <interfaces/geodatabase/datasets.h>
#include <interfaces/geodatabase/workspaces.h>
#include <interfaces/objects/property_set.h>
#include <platform/bstring.h>
#include <platform/com.h>
#include <platform/com_ptr.h>
#include <platform/guarded.h>
#include <zyqcore/variant.h>

#include <cwctype>

namespace geostore {

namespace {

bool EqualIgnoringCase(const wchar_t* a, const wchar_t* b) {
  for (; *a && *b; ++a, ++b) {
    if (std::towlower(static_cast<wint_t>(*a)) != std::towlower(static_cast<wint_t>(*b))) {
      return false;
    }
  }
  return *a == *b;
}

// The workspace's unique name: its "CLSID" connection property as text.
HRESULT UniqueNameOf(IWorkspace* workspace, std::wstring* name) {
  ComPtr<IPropertySet> properties;
  if (FAILED(workspace->get_ConnectionProperties(properties.put())) || !properties) return E_FAIL;
  Variant value;
  if (FAILED(properties->GetProperty(BString(L"CLSID"), &value)) || value.vt != VT_BSTR ||
      !value.bstrVal) {
    return E_FAIL;
  }
  *name = value.bstrVal;
  return S_OK;
}

}  // namespace

InMemoryWorkspaceFactoryBase::InMemoryWorkspaceFactoryBase() = default;

InMemoryWorkspaceFactoryBase::~InMemoryWorkspaceFactoryBase() {
  for (auto* entry = cache_.First(); entry; entry = cache_.Next(entry)) entry->value->Release();
  cache_.Clear();
}

std::vector<IWorkspace*> InMemoryWorkspaceFactoryBase::CachedWorkspaces() const {
  std::vector<IWorkspace*> cached;
  for (auto* entry = cache_.First(); entry; entry = cache_.Next(entry)) {
    cached.push_back(entry->value);
  }
  return cached;
}

HRESULT InMemoryWorkspaceFactoryBase::AddToCache(IWorkspace* workspace) {
  if (!workspace) return E_POINTER;
  return Guarded([&]() -> HRESULT {
    std::wstring key;
    if (FAILED(UniqueNameOf(workspace, &key))) return E_FAIL;
    IWorkspace* held = nullptr;
    if (cache_.Lookup(key, &held)) {
      // The new value takes its reference before the replaced one gives its own back, so that
      // the same workspace cached again keeps exactly one.
      workspace->AddRef();
      HRESULT hr = cache_.Insert(key, workspace);
      if (FAILED(hr)) {
        workspace->Release();
        return hr;
      }
      held->Release();
      return S_OK;
    }
    HRESULT hr = cache_.Insert(key, workspace);
    if (FAILED(hr)) return hr;
    workspace->AddRef();
    return S_OK;
  });
}

HRESULT InMemoryWorkspaceFactoryBase::RemoveFromCache(IWorkspace* workspace) {
  if (!workspace) return E_POINTER;
  return Guarded([&]() -> HRESULT {
    const Cache::Entry* found = nullptr;
    for (auto* entry = cache_.First(); entry && !found; entry = cache_.Next(entry)) {
      if (entry->value == workspace) found = entry;
    }
    if (!found) {
      ComPtr<IUnknown> identity = QueryAs<IUnknown>(workspace);
      for (auto* entry = cache_.First(); entry && !found; entry = cache_.Next(entry)) {
        if (QueryAs<IUnknown>(entry->value).get() == identity.get()) found = entry;
      }
    }
    if (!found) return S_FALSE;
    IWorkspace* held = found->value;
    const std::wstring key = found->key;
    cache_.Remove(key);
    held->Release();
    return S_OK;
  });
}

HRESULT InMemoryWorkspaceFactoryBase::OpenFromName(BSTR uniqueName, IWorkspace** workspace) {
  if (!workspace) return E_POINTER;
  *workspace = nullptr;
  return Guarded([&]() -> HRESULT {
    IWorkspace* held = nullptr;
    if (!uniqueName || !cache_.Lookup(std::wstring(uniqueName), &held)) return S_FALSE;
    return held->QueryInterface(IID_IWorkspace, reinterpret_cast<void**>(workspace));
  });
}

HRESULT InMemoryWorkspaceFactoryBase::get_UniqueName(BSTR* name) {
  if (!name) return E_POINTER;
  *name = nullptr;
  GUID guid{};
  HRESULT hr = CoCreateGuid(&guid);
  if (FAILED(hr)) return hr;
  LPOLESTR text = nullptr;
  if (FAILED(hr = StringFromCLSID(guid, &text))) return hr;
  *name = SysAllocString(text);
  CoTaskMemFree(text);
  return *name ? S_OK : E_OUTOFMEMORY;
}

HRESULT InMemoryWorkspaceFactoryBase::Open(IPropertySet* properties, HANDLE,
                                           IWorkspace** workspace) {
  if (!properties || !workspace) return E_POINTER;
  *workspace = nullptr;
  return Guarded([&]() -> HRESULT {
    Variant value;
    if (FAILED(properties->GetProperty(BString(L"CLSID"), &value)) || value.vt != VT_BSTR ||
        !value.bstrVal) {
      return E_FAIL;
    }
    IWorkspace* held = nullptr;
    if (!cache_.Lookup(std::wstring(value.bstrVal), &held)) return E_FAIL;
    return held->QueryInterface(IID_IWorkspace, reinterpret_cast<void**>(workspace));
  });
}

IWorkspace* InMemoryWorkspaceFactoryBase::FindByPlainName(BSTR name) const {
  if (!name) return nullptr;
  for (auto* entry = cache_.First(); entry; entry = cache_.Next(entry)) {
    ComPtr<IDataset> dataset = QueryAs<IDataset>(entry->value);
    BString own;
    if (dataset && SUCCEEDED(dataset->get_Name(&own)) && own.get() &&
        EqualIgnoringCase(own.get(), name)) {
      return entry->value;
    }
  }
  return nullptr;
}

HRESULT InMemoryWorkspaceFactoryBase::OpenFromFile(BSTR name, HANDLE, IWorkspace** workspace) {
  if (!workspace) return E_POINTER;
  *workspace = nullptr;
  return Guarded([&]() -> HRESULT {
    IWorkspace* found = FindByPlainName(name);
    if (!found) return S_FALSE;
    return found->QueryInterface(IID_IWorkspace, reinterpret_cast<void**>(workspace));
  });
}

HRESULT InMemoryWorkspaceFactoryBase::IsWorkspace(BSTR name, VARIANT_BOOL* isWorkspace) {
  if (!isWorkspace) return E_POINTER;
  *isWorkspace = VARIANT_FALSE;
  return Guarded([&]() -> HRESULT {
    if (!FindByPlainName(name)) return S_FALSE;
    *isWorkspace = VARIANT_TRUE;
    return S_OK;
  });
}

HRESULT InMemoryWorkspaceFactoryBase::get_WorkspaceType(ovixWorkspaceType* type) {
  if (!type) return E_POINTER;
  *type = static_cast<ovixWorkspaceType>(99);
  return S_OK;
}

HRESULT InMemoryWorkspaceFactoryBase::ReadConnectionPropertiesFromFile(BSTR,
                                                                       IPropertySet** properties) {
  if (!properties) return E_POINTER;
  *properties = nullptr;
  return E_NOTIMPL;
}

HRESULT InMemoryWorkspaceFactoryBase::OpenFromString(BSTR connection, HANDLE,
                                                     IWorkspace** workspace) {
  if (!connection || !workspace) return E_POINTER;
  *workspace = nullptr;
  return E_NOTIMPL;
}

HRESULT InMemoryWorkspaceFactoryBase::get_ConnectionString(IPropertySet* properties, BSTR* text) {
  if (!properties || !text) return E_POINTER;
  *text = nullptr;
  return E_NOTIMPL;
}

HRESULT InMemoryWorkspaceFactoryBase::get_ConnectionProperties(BSTR text,
                                                               IPropertySet** properties) {
  if (!text || !properties) return E_POINTER;
  *properties = nullptr;
  return E_NOTIMPL;
}

}  // namespace geostore
