// The proxy/stub library's entry points: they wrap the proxy/stub entry points and add the
// component categories and the type library. The library holds no classes of its own beyond the
// proxy/stub factory.
#include <ids/strataform.h>
#include <platform/api.h>
#include <platform/windows.h>

#include "module/strataform_module.h"
#include "proxy/proxy_entry_points.h"
#include "registration/type_library_file.h"

namespace {

HRESULT CategoryManager(ComPtr<ICatRegister>* manager) {
  return CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_INPROC_SERVER, IID_ICatRegister,
                          manager->put_void());
}

}  // namespace

extern "C" {

OVIX_EXPORT BOOL DllMain(HINSTANCE module, DWORD reason, void* reserved) {
  if (!PrxDllMain(module, reason, reserved)) return FALSE;
  if (reason == DLL_PROCESS_ATTACH) {
    g_strataformModule.Init(module, &LIBID_strataForm);
    DisableThreadLibraryCalls(module);
  } else if (reason == DLL_PROCESS_DETACH) {
    g_strataformModule.Term();
  }
  return TRUE;
}

OVIX_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
  if (PrxDllGetClassObject(clsid, riid, object) == S_OK) return S_OK;
  if (!object) return E_POINTER;
  *object = nullptr;
  // The library's own classes: there are none.
  return CLASS_E_CLASSNOTAVAILABLE;
}

OVIX_EXPORT HRESULT DllCanUnloadNow() {
  if (PrxDllCanUnloadNow() != S_OK || g_strataformModule.GetLockCount() != 0) return S_FALSE;
  return S_OK;
}

// Registration goes through ovixDllRegisterServer and ovixDllUnregisterServer.
OVIX_EXPORT HRESULT DllRegisterServer() { return S_OK; }
OVIX_EXPORT HRESULT DllUnregisterServer() { return S_OK; }

OVIX_EXPORT HRESULT ovixDllRegisterServer() {
  HRESULT hr = PrxDllRegisterServer();
  if (FAILED(hr)) return hr;
  {
    ComPtr<ICatRegister> manager;
    hr = CategoryManager(&manager);
    if (FAILED(hr)) return hr;
    hr = manager->RegisterCategories(kComponentCategoryCount, __g_ComponentCategories);
    if (FAILED(hr)) return hr;
  }
  ComPtr<ITypeLib> library;
  std::wstring path;
  hr = LoadModuleTypeLibrary(&library, &path);
  if (FAILED(hr)) return hr;
  try {
    std::wstring helpDirectory = HelpDirectoryOf(path);
    return RegisterTypeLib(library.get(), path.c_str(), helpDirectory.c_str());
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

OVIX_EXPORT HRESULT ovixDllUnregisterServer() {
  PrxDllUnregisterServer();
  {
    ComPtr<ICatRegister> manager;
    HRESULT hr = CategoryManager(&manager);
    if (FAILED(hr)) return hr;
    for (CATEGORYINFO& category : __g_ComponentCategories) {
      hr = manager->UnRegisterCategories(1, &category.catid);
      if (FAILED(hr)) return hr;
    }
  }
  ComPtr<ITypeLib> library;
  std::wstring path;
  TLIBATTR* attributes = nullptr;
  if (SUCCEEDED(LoadModuleTypeLibrary(&library, &path)) && SUCCEEDED(library->GetLibAttr(&attributes)) &&
      attributes) {
    using UnRegisterTypeLibFn = HRESULT (*)(REFGUID, WORD, WORD, LCID, SYSKIND);
    if (HMODULE automation = LoadLibraryW(L"oleaut32.dll")) {
      if (auto unregister = reinterpret_cast<UnRegisterTypeLibFn>(GetProcAddress(automation, "UnRegisterTypeLib"))) {
        unregister(attributes->guid, attributes->wMajorVerNum, attributes->wMinorVerNum, attributes->lcid,
                   attributes->syskind);
      }
      FreeLibrary(automation);
    }
    library->ReleaseTLibAttr(attributes);
  }
  return S_OK;
}

}  // extern "C"
