// strataform's component table, which is empty, and what the library serves and registers beyond
// it. The one class object, the proxy/stub factory, is served ahead of the table and registered
// under a plain ProgID; registration also files the component categories of the geodatabase's
// classes and the type library, kept in the ".tlb" file beside the library.
#include <ids/strataform/type_library.h>
#include <platform/guarded.h>
#include <platform/windows.h>

#include <framework/component_table.h>
#include <framework/registration_hooks.h>

#include "module/component_categories.h"
#include "proxy/proxy_stub_factory.h"
#include "registration/type_library_file.h"

using namespace framework;

using namespace strataform;

ComponentRecord g_components[] = {
    {},
};

namespace {

HRESULT CategoryManager(ComPtr<ICatRegister>* manager) {
  return CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_INPROC_SERVER,
                          IID_ICatRegister, manager->put_void());
}

}  // namespace

// Only the proxy/stub factory's class: when it does not answer, the (empty) table answers
// E_POINTER or CLASS_E_CLASSNOTAVAILABLE.
HRESULT ClassObjectBeforeTable(REFCLSID clsid, REFIID riid, void** object) {
  return PrxDllGetClassObject(clsid, riid, object);
}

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
  return Guarded(
      [&] {
        std::wstring helpDirectory = HelpDirectoryOf(path);
        return RegisterTypeLib(library.get(), path.c_str(), helpDirectory.c_str());
      },
      OnException<HRESULT>{E_OUTOFMEMORY});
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
  if (SUCCEEDED(LoadModuleTypeLibrary(&library, &path)) &&
      SUCCEEDED(library->GetLibAttr(&attributes)) && attributes) {
    using UnRegisterTypeLibFn = HRESULT (*)(REFGUID, WORD, WORD, LCID, SYSKIND);
    if (HMODULE automation = LoadLibraryW(L"oleaut32.dll")) {
      if (auto unregister = reinterpret_cast<UnRegisterTypeLibFn>(
              GetProcAddress(automation, "UnRegisterTypeLib"))) {
        unregister(attributes->guid, attributes->wMajorVerNum, attributes->wMinorVerNum,
                   attributes->lcid, attributes->syskind);
      }
      FreeLibrary(automation);
    }
    library->ReleaseTLibAttr(attributes);
  }
  return S_OK;
}
