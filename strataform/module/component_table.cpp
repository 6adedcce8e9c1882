// strataform's component table and its registration. The library serves one class object, the
// proxy/stub factory, which it registers under a plain ProgID rather than through the table; beyond
// it, registration files the component categories of the geodatabase's classes and the type
// library, kept in the ".tlb" file beside the library.
#include <ids/strataform/type_library.h>
#include <platform/windows.h>

#include <framework/component_table.h>
#include <framework/registration_hooks.h>

#include "module/component_categories.h"
#include "proxy/proxy_stub_factory.h"
#include "registration/type_library_file.h"

using namespace strataform;

ComponentRecord g_components[] = {
    ServedRecord(&CLSID_strataFormPSFactory, ProxyStubFactory()),
    {},
};

namespace {

HRESULT CategoryManager(ComPtr<ICatRegister>* manager) {
  return CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_INPROC_SERVER, IID_ICatRegister,
                          manager->put_void());
}

}  // namespace

// The table registers nothing itself, so its result is S_OK.
HRESULT RegisterMore(HRESULT tableResult) {
  if (FAILED(tableResult)) return tableResult;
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

HRESULT UnregisterMore(HRESULT) {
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
