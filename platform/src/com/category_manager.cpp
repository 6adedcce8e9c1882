#include "com/category_manager.h"

#include <platform/com.h>
#include <platform/guarded.h>
#include <platform/registry.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "com/builtin_classes.h"
#include "com/builtin_factory.h"
#include "com/category_manager_enumerator.h"
#include "com/registry_values.h"

namespace platform {

namespace {

constexpr wchar_t kCategoriesKey[] = L"Component Categories";
constexpr wchar_t kImplementedKey[] = L"Implemented Categories";
constexpr wchar_t kRequiredKey[] = L"Required Categories";
// A count that switches a category check off.
constexpr ULONG kAnyCategories = static_cast<ULONG>(-1);
constexpr size_t kDescriptionChars = sizeof(CATEGORYINFO::szDescription) / sizeof(OLECHAR);

std::wstring CategoryPath(REFCATID id) {
  return std::wstring(kCategoriesKey) + L"\\" + GuidText(id);
}
std::wstring ClassPath(REFCLSID clsid) { return L"CLSID\\" + GuidText(clsid); }
std::wstring LinkListPath(REFCLSID clsid, const wchar_t* list) {
  return ClassPath(clsid) + L"\\" + list;
}

// Description values are named by their locale in hexadecimal ("409").
std::wstring LocaleName(LCID locale) {
  wchar_t text[16];
  std::swprintf(text, sizeof text / sizeof text[0], L"%x", locale);
  return text;
}

bool ParseLocaleName(const std::wstring& name, LCID* locale) {
  const auto hexDigit = [](wchar_t c) { return std::iswxdigit(static_cast<wint_t>(c)) != 0; };
  if (name.empty() || name.size() > 8 || !std::all_of(name.begin(), name.end(), hexDigit))
    return false;
  *locale = static_cast<LCID>(std::wcstoul(name.c_str(), nullptr, 16));
  return true;
}

// The names of the subkeys of a key under HKEY_CLASSES_ROOT, in their order.
LONG SubkeyNames(const std::wstring& path, std::vector<std::wstring>* names) {
  names->clear();
  ScopedRegKey key;
  LONG status = RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, key.put());
  if (status != ERROR_SUCCESS) return status;
  DWORD longest = 0;
  status = RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, nullptr, &longest, nullptr,
                            nullptr, nullptr, nullptr, nullptr, nullptr);
  if (status != ERROR_SUCCESS) return status;
  std::vector<wchar_t> name(longest + 1);
  for (DWORD index = 0;;) {
    auto chars = static_cast<DWORD>(name.size());
    status =
        RegEnumKeyExW(key.get(), index, name.data(), &chars, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) return ERROR_SUCCESS;
    if (status == ERROR_MORE_DATA && chars > name.size()) {
      name.resize(chars);  // renamed by another process meanwhile: read it again
      continue;
    }
    if (status != ERROR_SUCCESS) return status;
    names->emplace_back(name.data(), chars);
    ++index;
  }
}

// The identifiers that the subkeys of a key name; a missing key names none, and subkeys that are
// not braced identifiers are passed over.
LONG SubkeyGuids(const std::wstring& path, std::vector<GUID>* ids) {
  ids->clear();
  std::vector<std::wstring> names;
  const LONG status = SubkeyNames(path, &names);
  if (status == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
  if (status != ERROR_SUCCESS) return status;
  for (const std::wstring& name : names) {
    GUID id;
    if (SUCCEEDED(IIDFromString(name.c_str(), &id))) ids->push_back(id);
  }
  return ERROR_SUCCESS;
}

struct Description {
  LCID locale;
  std::wstring text;
};

// The text values of a category key whose names are locales, in the order they were set.
// ERROR_FILE_NOT_FOUND when the category is not registered.
LONG ReadDescriptions(REFCATID id, std::vector<Description>* descriptions) {
  descriptions->clear();
  ScopedRegKey key;
  LONG status = RegOpenKeyExW(HKEY_CLASSES_ROOT, CategoryPath(id).c_str(), 0, KEY_READ, key.put());
  if (status != ERROR_SUCCESS) return status;
  DWORD longestName = 0;
  DWORD largest = 0;
  status = RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, &longestName, &largest, nullptr, nullptr);
  if (status != ERROR_SUCCESS) return status;
  std::vector<wchar_t> name(longestName + 1);
  std::vector<wchar_t> data(largest / sizeof(wchar_t) + 1);
  for (DWORD index = 0;;) {
    auto chars = static_cast<DWORD>(name.size());
    auto bytes = static_cast<DWORD>(data.size() * sizeof(wchar_t));
    DWORD type = REG_NONE;
    status = RegEnumValueW(key.get(), index, name.data(), &chars, nullptr, &type,
                           reinterpret_cast<BYTE*>(data.data()), &bytes);
    if (status == ERROR_NO_MORE_ITEMS) return ERROR_SUCCESS;
    if (status == ERROR_MORE_DATA) {  // changed by another process meanwhile: read it again
      if (chars > name.size()) name.resize(chars);
      data.resize(std::max<size_t>(data.size(), bytes / sizeof(wchar_t) + 1));
      continue;
    }
    if (status != ERROR_SUCCESS) return status;
    ++index;
    LCID locale = 0;
    if ((type != REG_SZ && type != REG_EXPAND_SZ) ||
        !ParseLocaleName(std::wstring(name.data(), chars), &locale)) {
      continue;
    }
    // The value need not be terminated: read no further than its bytes.
    const size_t available = bytes / sizeof(wchar_t);
    const size_t length =
        std::find(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(available), L'\0') -
        data.begin();
    descriptions->push_back(Description{locale, std::wstring(data.data(), length)});
  }
}

// The description in the locale asked for, else the first one there is.
const Description* PickDescription(const std::vector<Description>& descriptions, LCID locale) {
  for (const Description& d : descriptions) {
    if (d.locale == locale) return &d;
  }
  return descriptions.empty() ? nullptr : &descriptions.front();
}

bool Contains(const std::vector<GUID>& ids, REFGUID id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

bool ListValid(ULONG count, const CATID* ids) {
  return count == kAnyCategories || count == 0 || ids;
}

// Whether a class implements every category of `impl` and requires none beyond those of `req`;
// either check is left out when its count is kAnyCategories.
LONG ClassMatches(REFCLSID clsid, ULONG implCount, const CATID* impl, ULONG reqCount,
                  const CATID* req, bool* matches) {
  *matches = false;
  std::vector<GUID> ids;
  if (implCount != kAnyCategories) {
    const LONG status = SubkeyGuids(LinkListPath(clsid, kImplementedKey), &ids);
    if (status != ERROR_SUCCESS) return status;
    if (!std::all_of(impl, impl + implCount, [&](const CATID& id) { return Contains(ids, id); })) {
      return ERROR_SUCCESS;
    }
  }
  if (reqCount != kAnyCategories) {
    const LONG status = SubkeyGuids(LinkListPath(clsid, kRequiredKey), &ids);
    if (status != ERROR_SUCCESS) return status;
    const std::vector<GUID> allowed(req, req + reqCount);
    if (!std::all_of(ids.begin(), ids.end(),
                     [&](const GUID& id) { return Contains(allowed, id); })) {
      return ERROR_SUCCESS;
    }
  }
  *matches = true;
  return ERROR_SUCCESS;
}

HRESULT CreateLinks(REFCLSID clsid, const wchar_t* list, ULONG count, const CATID* ids) {
  if (count > 0 && !ids) return E_POINTER;
  return Guarded([&] {
    const std::wstring listPath = LinkListPath(clsid, list) + L"\\";
    for (ULONG i = 0; i < count; ++i) {
      ScopedRegKey key;
      const LONG status = RegCreateKeyExW(HKEY_CLASSES_ROOT, (listPath + GuidText(ids[i])).c_str(),
                                          0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE,
                                          nullptr, key.put(), nullptr);
      if (status != ERROR_SUCCESS) return HRESULT_FROM_WIN32(status);
    }
    return S_OK;
  });
}

// Deletes each key with what lies below it; a key that is not there is already removed.
HRESULT RemoveKeys(const std::vector<std::wstring>& paths) {
  for (const std::wstring& path : paths) {
    const LONG status = DeleteKeyTree(HKEY_CLASSES_ROOT, path);
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
      return HRESULT_FROM_WIN32(status);
  }
  return S_OK;
}

HRESULT RemoveLinks(REFCLSID clsid, const wchar_t* list, ULONG count, const CATID* ids) {
  if (count > 0 && !ids) return E_POINTER;
  return Guarded([&] {
    const std::wstring listPath = LinkListPath(clsid, list) + L"\\";
    std::vector<std::wstring> paths;
    for (ULONG i = 0; i < count; ++i) paths.push_back(listPath + GuidText(ids[i]));
    return RemoveKeys(paths);
  });
}

HRESULT EnumLinks(REFCLSID clsid, const wchar_t* list, IEnumGUID** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  return Guarded([&] {
    auto ids = std::make_shared<std::vector<GUID>>();
    const LONG status = SubkeyGuids(LinkListPath(clsid, list), ids.get());
    if (status != ERROR_SUCCESS) return HRESULT_FROM_WIN32(status);
    return GuidEnumerator::Create(std::move(ids), result);
  });
}

}  // namespace

HRESULT CreateCategoryManagerFactory(IClassFactory** factory) {
  return CreateBuiltinFactory<CategoryManager>(factory);
}

HRESULT CategoryManager::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_ICatRegister) {
    *object = static_cast<ICatRegister*>(this);
  } else if (riid == IID_ICatInformation) {
    *object = static_cast<ICatInformation*>(this);
  } else {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  AddReference();
  return S_OK;
}

HRESULT CategoryManager::RegisterCategories(ULONG count, CATEGORYINFO* infos) {
  if (count > 0 && !infos) return E_POINTER;
  return Guarded([&] {
    for (ULONG i = 0; i < count; ++i) {
      const CATEGORYINFO& info = infos[i];
      ScopedRegKey key;
      LONG status = RegCreateKeyExW(HKEY_CLASSES_ROOT, CategoryPath(info.catid).c_str(), 0, nullptr,
                                    REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr,
                                    key.put(), nullptr);
      if (status != ERROR_SUCCESS) return HRESULT_FROM_WIN32(status);
      // The description fills at most its array, terminated or not.
      const OLECHAR* end =
          std::find(info.szDescription, info.szDescription + kDescriptionChars, L'\0');
      std::wstring text(info.szDescription, end);
      status = RegSetValueExW(key.get(), LocaleName(info.lcid).c_str(), 0, REG_SZ,
                              reinterpret_cast<const BYTE*>(text.c_str()),
                              static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
      if (status != ERROR_SUCCESS) return HRESULT_FROM_WIN32(status);
    }
    return S_OK;
  });
}

HRESULT CategoryManager::UnRegisterCategories(ULONG count, CATID* ids) {
  if (count > 0 && !ids) return E_POINTER;
  return Guarded([&] {
    std::vector<std::wstring> paths;
    for (ULONG i = 0; i < count; ++i) paths.push_back(CategoryPath(ids[i]));
    return RemoveKeys(paths);
  });
}

HRESULT CategoryManager::RegisterClassImplCategories(REFCLSID clsid, ULONG count, CATID* ids) {
  return CreateLinks(clsid, kImplementedKey, count, ids);
}

HRESULT CategoryManager::UnRegisterClassImplCategories(REFCLSID clsid, ULONG count, CATID* ids) {
  return RemoveLinks(clsid, kImplementedKey, count, ids);
}

HRESULT CategoryManager::RegisterClassReqCategories(REFCLSID clsid, ULONG count, CATID* ids) {
  return CreateLinks(clsid, kRequiredKey, count, ids);
}

HRESULT CategoryManager::UnRegisterClassReqCategories(REFCLSID clsid, ULONG count, CATID* ids) {
  return RemoveLinks(clsid, kRequiredKey, count, ids);
}

HRESULT CategoryManager::EnumCategories(LCID locale, IEnumCATEGORYINFO** categories) {
  if (!categories) return E_POINTER;
  *categories = nullptr;
  return Guarded([&] {
    std::vector<std::wstring> names;
    LONG status = SubkeyNames(kCategoriesKey, &names);
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
      return HRESULT_FROM_WIN32(status);
    auto infos = std::make_shared<std::vector<CATEGORYINFO>>();
    std::vector<Description> descriptions;
    for (const std::wstring& name : names) {
      CATEGORYINFO info{};
      if (FAILED(IIDFromString(name.c_str(), &info.catid))) continue;
      status = ReadDescriptions(info.catid, &descriptions);
      if (status == ERROR_FILE_NOT_FOUND) continue;  // removed meanwhile
      if (status != ERROR_SUCCESS) return HRESULT_FROM_WIN32(status);
      const Description* picked = PickDescription(descriptions, locale);
      info.lcid = picked ? picked->locale : locale;
      if (picked) {
        const size_t length = std::min(picked->text.size(), kDescriptionChars - 1);
        std::copy_n(picked->text.c_str(), length, info.szDescription);
      }
      infos->push_back(info);
    }
    return CategoryInfoEnumerator::Create(std::move(infos), categories);
  });
}

HRESULT CategoryManager::GetCategoryDesc(REFCATID id, LCID locale, LPWSTR* description) {
  if (!description) return E_POINTER;
  *description = nullptr;
  return Guarded([&] {
    std::vector<Description> descriptions;
    const LONG status = ReadDescriptions(id, &descriptions);
    if (status == ERROR_FILE_NOT_FOUND) return CAT_E_CATIDNOEXIST;
    if (status != ERROR_SUCCESS) return HRESULT_FROM_WIN32(status);
    const Description* picked = PickDescription(descriptions, locale);
    if (!picked) return CAT_E_NODESCRIPTION;
    const size_t bytes = (picked->text.size() + 1) * sizeof(wchar_t);
    auto* text = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
    if (!text) return E_OUTOFMEMORY;
    std::memcpy(text, picked->text.c_str(), bytes);
    *description = text;
    return S_OK;
  });
}

HRESULT CategoryManager::EnumClassesOfCategories(ULONG implCount, const CATID* impl, ULONG reqCount,
                                                 const CATID* req, IEnumGUID** classes) {
  if (!classes) return E_POINTER;
  *classes = nullptr;
  if (!ListValid(implCount, impl) || !ListValid(reqCount, req)) return E_INVALIDARG;
  return Guarded([&] {
    std::vector<std::wstring> names;
    LONG status = SubkeyNames(L"CLSID", &names);
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
      return HRESULT_FROM_WIN32(status);
    auto found = std::make_shared<std::vector<GUID>>();
    for (const std::wstring& name : names) {
      CLSID clsid;
      if (FAILED(IIDFromString(name.c_str(), &clsid))) continue;
      bool matches = false;
      status = ClassMatches(clsid, implCount, impl, reqCount, req, &matches);
      if (status != ERROR_SUCCESS) return HRESULT_FROM_WIN32(status);
      if (matches) found->push_back(clsid);
    }
    return GuidEnumerator::Create(std::move(found), classes);
  });
}

HRESULT CategoryManager::IsClassOfCategories(REFCLSID clsid, ULONG implCount, const CATID* impl,
                                             ULONG reqCount, const CATID* req) {
  if (!ListValid(implCount, impl) || !ListValid(reqCount, req)) return E_INVALIDARG;
  return Guarded([&] {
    ScopedRegKey key;
    LONG status =
        RegOpenKeyExW(HKEY_CLASSES_ROOT, ClassPath(clsid).c_str(), 0, KEY_READ, key.put());
    if (status == ERROR_FILE_NOT_FOUND) return S_FALSE;  // not a registered class
    if (status != ERROR_SUCCESS) return HRESULT_FROM_WIN32(status);
    bool matches = false;
    status = ClassMatches(clsid, implCount, impl, reqCount, req, &matches);
    if (status != ERROR_SUCCESS) return HRESULT_FROM_WIN32(status);
    return matches ? S_OK : S_FALSE;
  });
}

HRESULT CategoryManager::EnumImplCategoriesOfClass(REFCLSID clsid, IEnumGUID** categories) {
  return EnumLinks(clsid, kImplementedKey, categories);
}

HRESULT CategoryManager::EnumReqCategoriesOfClass(REFCLSID clsid, IEnumGUID** categories) {
  return EnumLinks(clsid, kRequiredKey, categories);
}

}  // namespace platform
