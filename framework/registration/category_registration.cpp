#include <framework/registration.h>

#include <cwchar>

#include <platform/comcat.h>
#include <platform/com_ptr.h>
#include <zyqcore/create_instance.h>

namespace framework {

namespace {

// The locale that category descriptions are registered for (English, United States).
constexpr LCID kEnglishLocale = 1033;

HRESULT CategoryManager(ComPtr<ICatRegister>* manager) {
  return ZyqCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_ALL, IID_ICatRegister,
                           manager->put_void());
}

}  // namespace

HRESULT CreateComponentCategory(REFCATID catid, const wchar_t* description) {
  ComPtr<ICatRegister> manager;
  HRESULT hr = CategoryManager(&manager);
  if (FAILED(hr)) return hr;
  CATEGORYINFO info{};
  info.catid = catid;
  info.lcid = kEnglishLocale;
  if (description) std::wcsncpy(info.szDescription, description, 127);
  info.szDescription[127] = L'\0';
  return manager->RegisterCategories(1, &info);
}

HRESULT RegisterCLSIDInCategory(REFCLSID clsid, REFCATID catid) {
  ComPtr<ICatRegister> manager;
  HRESULT hr = CategoryManager(&manager);
  if (FAILED(hr)) return hr;
  CATID ids[1] = {catid};
  return manager->RegisterClassImplCategories(clsid, 1, ids);
}

HRESULT UnRegisterCLSIDInCategory(REFCLSID clsid, REFCATID catid) {
  ComPtr<ICatRegister> manager;
  HRESULT hr = CategoryManager(&manager);
  if (FAILED(hr)) return hr;
  CATID ids[1] = {catid};
  return manager->UnRegisterClassImplCategories(clsid, 1, ids);
}

HRESULT DeleteComponentCategories(ULONG count, const CATID* catids) {
  if (count && !catids) return E_POINTER;
  ComPtr<ICatRegister> manager;
  HRESULT hr = CategoryManager(&manager);
  if (FAILED(hr)) return hr;
  for (ULONG i = 0; i < count; ++i) {
    CATID id = catids[i];
    hr = manager->UnRegisterCategories(1, &id);
  }
  return hr;
}

}  // namespace framework
