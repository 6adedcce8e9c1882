#include "com/registry_values.h"

#include <algorithm>
#include <vector>

namespace platform {

std::wstring GuidText(REFGUID guid) {
  wchar_t text[GUID_STRING_CHARS] = {};
  StringFromGUID2(guid, text, GUID_STRING_CHARS);
  return text;
}

LONG ReadDefaultText(HKEY root, const std::wstring& path, std::wstring* text) {
  ScopedRegKey key;
  LONG status = RegOpenKeyExW(root, path.c_str(), 0, KEY_QUERY_VALUE, key.put());
  if (status != ERROR_SUCCESS) return status;
  DWORD type = REG_NONE;
  DWORD bytes = 0;
  status = RegQueryValueExW(key.get(), nullptr, nullptr, &type, nullptr, &bytes);
  if (status != ERROR_SUCCESS) return status;
  if (type != REG_SZ && type != REG_EXPAND_SZ) return ERROR_BADKEY;
  std::vector<wchar_t> data(bytes / sizeof(wchar_t) + 1, L'\0');
  status = RegQueryValueExW(key.get(), nullptr, nullptr, &type,
                            reinterpret_cast<BYTE*>(data.data()), &bytes);
  if (status != ERROR_SUCCESS) return status;
  // The value need not be terminated: read no further than the bytes it holds.
  size_t chars = std::min<size_t>(bytes / sizeof(wchar_t), data.size() - 1);
  size_t length = 0;
  while (length < chars && data[length] != L'\0') ++length;
  text->assign(data.data(), length);
  return ERROR_SUCCESS;
}

LONG WriteDefaultText(HKEY root, const std::wstring& path, const std::wstring& text) {
  ScopedRegKey key;
  LONG status = RegCreateKeyExW(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                KEY_READ | KEY_WRITE, nullptr, key.put(), nullptr);
  if (status != ERROR_SUCCESS) return status;
  return RegSetValueExW(key.get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

LONG DeleteKeyTree(HKEY root, const std::wstring& path) {
  {
    ScopedRegKey key;
    LONG status = RegOpenKeyExW(root, path.c_str(), 0, KEY_ALL_ACCESS, key.put());
    if (status != ERROR_SUCCESS) return status;
    for (;;) {
      wchar_t name[1024];
      DWORD chars = sizeof(name) / sizeof(name[0]);
      status = RegEnumKeyExW(key.get(), 0, name, &chars, nullptr, nullptr, nullptr, nullptr);
      if (status == ERROR_NO_MORE_ITEMS) break;
      if (status != ERROR_SUCCESS) return status;
      status = DeleteKeyTree(key.get(), std::wstring(name, chars));
      if (status != ERROR_SUCCESS) return status;
    }
  }
  return RegDeleteKeyW(root, path.c_str());
}

}  // namespace platform
