#include <framework/component_table.h>

#include <platform/com_ptr.h>

namespace framework {

namespace {

void ReleaseUnusedSingletons() {
  for (ComponentRecord* record = g_components; record->clsid; ++record) {
    if (!record->singleton || !record->factory) continue;
    ComPtr<ISingleton> singleton;
    if (SUCCEEDED(record->factory->QueryInterface(IID_ISingleton, singleton.put_void()))) {
      singleton->ReleaseInstanceIfUnused();
    }
  }
}

// Releases the factories when the library is unloaded (or the program ends).
struct ComponentTableExit {
  ~ComponentTableExit() { ReleaseComponentFactories(); }
} g_componentTableExit;

}  // namespace

HRESULT ZyqGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  for (ComponentRecord* record = g_components; record->clsid; ++record) {
    if (record->categoryRecord || *record->clsid != clsid) continue;
    if (!record->factory) return CLASS_E_CLASSNOTAVAILABLE;
    return record->factory->QueryInterface(riid, object);
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT ZyqCanUnloadNow() {
  ReleaseUnusedSingletons();
  return S_ServerLocked() ? S_FALSE : S_OK;
}

HRESULT ZyqCanUnloadNowNoUnload() {
  ReleaseUnusedSingletons();
  return S_FALSE;
}

void ReleaseComponentFactories() {
  ComponentRecord* end = g_components;
  while (end->clsid || end->className) ++end;
  while (end != g_components) {
    --end;
    if (IClassFactory* factory = end->factory) {
      end->factory = nullptr;
      factory->Release();
    }
    end->clsid = nullptr;
    end->className = nullptr;
    for (const GUID*& category : end->categories) category = nullptr;
    end->reserved = 0;
    end->errorLookupService = nullptr;
  }
}

}  // namespace framework
