// The standard component-category manager: registers categories and the categories that classes
// implement or require, and answers which classes belong to which categories, all from the
// registry under HKEY_CLASSES_ROOT (the layout is in platform/comcat.h). It keeps no state of its
// own, so every instance sees what any process has written.
#pragma once
#include <platform/comcat.h>

#include "com/ref_counted.h"

namespace platform {

class CategoryManager final : public ICatRegister, public ICatInformation, private RefCounted {
 public:
  CategoryManager() = default;

  HRESULT QueryInterface(REFIID riid, void** object) override;
  ULONG AddRef() override { return AddReference(); }
  ULONG Release() override { return DropReference(); }

  // ICatRegister. A failed registry write answers HRESULT_FROM_WIN32 of its code and stops there;
  // removing what is not registered answers S_OK.
  HRESULT RegisterCategories(ULONG count, CATEGORYINFO* infos) override;
  HRESULT UnRegisterCategories(ULONG count, CATID* ids) override;
  HRESULT RegisterClassImplCategories(REFCLSID clsid, ULONG count, CATID* ids) override;
  HRESULT UnRegisterClassImplCategories(REFCLSID clsid, ULONG count, CATID* ids) override;
  HRESULT RegisterClassReqCategories(REFCLSID clsid, ULONG count, CATID* ids) override;
  HRESULT UnRegisterClassReqCategories(REFCLSID clsid, ULONG count, CATID* ids) override;

  // ICatInformation.
  HRESULT EnumCategories(LCID locale, IEnumCATEGORYINFO** categories) override;
  HRESULT GetCategoryDesc(REFCATID id, LCID locale, LPWSTR* description) override;
  HRESULT EnumClassesOfCategories(ULONG implCount, const CATID* impl, ULONG reqCount,
                                  const CATID* req, IEnumGUID** classes) override;
  HRESULT IsClassOfCategories(REFCLSID clsid, ULONG implCount, const CATID* impl, ULONG reqCount,
                              const CATID* req) override;
  HRESULT EnumImplCategoriesOfClass(REFCLSID clsid, IEnumGUID** categories) override;
  HRESULT EnumReqCategoriesOfClass(REFCLSID clsid, IEnumGUID** categories) override;
};

}  // namespace platform
