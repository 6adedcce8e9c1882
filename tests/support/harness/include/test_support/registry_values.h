// Reading what registration wrote, and calling a library's registration entry points, for
// black-box tests and their client programs.
#pragma once
#include <string>

#include <platform/windows.h>
#include <test_support/build_paths.h>

namespace test_support {

// The default value of a key under HKEY_CLASSES_ROOT (or a named value); empty when absent.
inline std::wstring ClassesValue(const std::wstring& path, const wchar_t* name = nullptr) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return L"";
  wchar_t value[4096] = {};
  DWORD bytes = sizeof value - sizeof(wchar_t);
  LONG result =
      RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &bytes);
  RegCloseKey(key);
  return result == ERROR_SUCCESS ? std::wstring(value) : L"";
}

inline bool ClassesKeyExists(const std::wstring& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return false;
  RegCloseKey(key);
  return true;
}

// The braced text of an identifier.
inline std::wstring BracedId(REFGUID guid) {
  wchar_t text[GUID_STRING_CHARS];
  StringFromGUID2(guid, text, GUID_STRING_CHARS);
  return text;
}

// Calls an entry point without arguments (ovixDllRegisterServer ...) of a library of the build,
// loaded for the call; E_FAIL when the library or the entry point cannot be found.
inline HRESULT CallLibraryEntry(const std::string& library, const char* entryPoint) {
  std::wstring path = Widen(LibraryPath(library));
  HMODULE module = LoadLibraryW(path.c_str());
  if (!module) return E_FAIL;
  auto call = reinterpret_cast<DllRegisterServerFn>(GetProcAddress(module, entryPoint));
  HRESULT hr = call ? call() : E_FAIL;
  FreeLibrary(module);
  return hr;
}

}  // namespace test_support
