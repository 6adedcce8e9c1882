#include <framework/registration.h>

#include <string>

#include <platform/guarded.h>

#include <framework/registry_path.h>
#include "registration/reg_key.h"

namespace framework {

namespace {

// Splits "subkey:value name" into the subkey's path under the class key and the value name.
bool SplitAttribute(REFCLSID clsid, const wchar_t* attribute, std::wstring* keyPath,
                    std::wstring* valueName) {
  std::wstring text(attribute);
  size_t colon = text.find(L':');
  std::wstring subkey = colon == std::wstring::npos ? text : text.substr(0, colon);
  if (valueName) *valueName = colon == std::wstring::npos ? std::wstring() : text.substr(colon + 1);
  std::wstring braced = Braced(clsid);
  if (braced.empty()) return false;
  *keyPath = L"CLSID\\" + braced + L"\\" + subkey;
  return true;
}

}  // namespace

BOOL RegisterExtendedAttribute(REFCLSID clsid, const wchar_t* attribute, const wchar_t* value) {
  if (!attribute || !value) return FALSE;
  return Guarded(
      [&]() -> BOOL {
        std::wstring path, name;
        if (!SplitAttribute(clsid, attribute, &path, &name)) return FALSE;
        RegKey key;
        return key.Create(HKEY_CLASSES_ROOT, path) && key.SetString(name.c_str(), value);
      },
      OnException<BOOL>{FALSE});
}

BOOL ReadExtendedAttribute(REFCLSID clsid, const wchar_t* attribute, wchar_t* buffer,
                           DWORD* bytes) {
  if (!attribute || !buffer || !bytes) return FALSE;
  return Guarded(
      [&]() -> BOOL {
        std::wstring path, name;
        if (!SplitAttribute(clsid, attribute, &path, &name)) return FALSE;
        RegKey key;
        if (!key.Open(HKEY_CLASSES_ROOT, path, KEY_READ)) return FALSE;
        DWORD type = REG_NONE;
        return RegQueryValueExW(key.get(), name.c_str(), nullptr, &type,
                                reinterpret_cast<BYTE*>(buffer), bytes) == ERROR_SUCCESS;
      },
      OnException<BOOL>{FALSE});
}

BOOL UnregisterExtendedAttribute(REFCLSID clsid, const wchar_t* attribute) {
  if (!attribute) return FALSE;
  return Guarded(
      [&]() -> BOOL {
        std::wstring path;
        if (!SplitAttribute(clsid, attribute, &path, nullptr)) return FALSE;
        return DeleteKeyAndSubKeys(HKEY_CLASSES_ROOT, path.c_str());
      },
      OnException<BOOL>{FALSE});
}

BOOL RegisterSxSLocalServerProgID(REFCLSID clsid, const wchar_t* progId) {
  if (!progId) return TRUE;
  Guarded([&] {
    std::wstring braced = Braced(clsid);
    for (const std::wstring& path :
         {std::wstring(progId) + L"\\CLSID", std::wstring(progId) + L".1\\CLSID"}) {
      RegKey key;
      if (key.Open(HKEY_CLASSES_ROOT, path, KEY_WRITE)) key.SetString(nullptr, braced);
    }
  });
  return TRUE;
}

}  // namespace framework
