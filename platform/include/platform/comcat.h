// Component categories: the standard category manager (CLSID_StdComponentCategoriesMgr), built
// into the runtime and kept in the registry under HKEY_CLASSES_ROOT:
//   "Component Categories\{catid}"      value "409" (the locale in hexadecimal) = description
//   "CLSID\{clsid}\Implemented Categories\{catid}"
//   "CLSID\{clsid}\Required Categories\{catid}"
#pragma once
#include <platform/unknown.h>

// GetCategoryDesc: the category is not registered, or has no description.
inline constexpr HRESULT CAT_E_CATIDNOEXIST = MakeHResult(0x80040160u);
inline constexpr HRESULT CAT_E_NODESCRIPTION = MakeHResult(0x80040161u);

struct CATEGORYINFO {
  CATID catid;
  LCID lcid;
  OLECHAR szDescription[128];
};

OVIX_INTERFACE_TYPE IEnumGUID : IUnknown {
  OVIX_IID(IID_IEnumGUID);
  virtual HRESULT Next(ULONG count, GUID * items, ULONG * fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumGUID * *copy) = 0;
};
using IEnumCLSID = IEnumGUID;
using IEnumCATID = IEnumGUID;

OVIX_INTERFACE_TYPE IEnumCATEGORYINFO : IUnknown {
  OVIX_IID(IID_IEnumCATEGORYINFO);
  virtual HRESULT Next(ULONG count, CATEGORYINFO * items, ULONG * fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumCATEGORYINFO * *copy) = 0;
};

OVIX_INTERFACE_TYPE ICatRegister : IUnknown {
  OVIX_IID(IID_ICatRegister);
  virtual HRESULT RegisterCategories(ULONG count, CATEGORYINFO * infos) = 0;
  virtual HRESULT UnRegisterCategories(ULONG count, CATID * ids) = 0;
  // Removing a link that is not there answers S_OK.
  virtual HRESULT RegisterClassImplCategories(REFCLSID clsid, ULONG count, CATID * ids) = 0;
  virtual HRESULT UnRegisterClassImplCategories(REFCLSID clsid, ULONG count, CATID * ids) = 0;
  virtual HRESULT RegisterClassReqCategories(REFCLSID clsid, ULONG count, CATID * ids) = 0;
  virtual HRESULT UnRegisterClassReqCategories(REFCLSID clsid, ULONG count, CATID * ids) = 0;
};

OVIX_INTERFACE_TYPE ICatInformation : IUnknown {
  OVIX_IID(IID_ICatInformation);
  virtual HRESULT EnumCategories(LCID locale, IEnumCATEGORYINFO * *categories) = 0;
  // The description in that locale, else the first one registered; allocated with CoTaskMemAlloc.
  virtual HRESULT GetCategoryDesc(REFCATID id, LCID locale, LPWSTR * description) = 0;
  // Classes that implement every category of the first list and require none beyond the second;
  // either list is not checked when its count is (ULONG)-1.
  virtual HRESULT EnumClassesOfCategories(ULONG implCount, const CATID* impl, ULONG reqCount,
                                          const CATID* req, IEnumGUID** classes) = 0;
  virtual HRESULT IsClassOfCategories(REFCLSID clsid, ULONG implCount, const CATID* impl,
                                      ULONG reqCount, const CATID* req) = 0;
  virtual HRESULT EnumImplCategoriesOfClass(REFCLSID clsid, IEnumGUID * *categories) = 0;
  virtual HRESULT EnumReqCategoriesOfClass(REFCLSID clsid, IEnumGUID * *categories) = 0;
};
