// Reading what registration wrote, for the tests and the client program.
#pragma once
#include <string>

#include <platform/windows.h>

// The default value of a key under HKEY_CLASSES_ROOT (or a named value); empty when absent.
inline std::wstring ClassesValue(const std::wstring& path, const wchar_t* name = nullptr) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return L"";
  wchar_t value[4096] = {};
  DWORD bytes = sizeof value - sizeof(wchar_t);
  LONG result = RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &bytes);
  RegCloseKey(key);
  return result == ERROR_SUCCESS ? std::wstring(value) : L"";
}

inline bool ClassesKeyExists(const std::wstring& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

inline std::wstring BracedId(REFGUID guid) {
  wchar_t text[GUID_STRING_CHARS];
  StringFromGUID2(guid, text, GUID_STRING_CHARS);
  return text;
}
