#include "registration/reg_key.h"

#include <framework/registry_path.h>

namespace framework {

bool RegKey::Create(HKEY root, const std::wstring& path) {
  Close();
  wchar_t emptyClass[] = L"";
  return OVIX_RegCreateKeyExW(root, path.c_str(), 0, emptyClass, REG_OPTION_NON_VOLATILE,
                              KEY_READ | KEY_WRITE, nullptr, &key_, nullptr) == ERROR_SUCCESS;
}

bool RegKey::Open(HKEY root, const std::wstring& path, REGSAM access) {
  Close();
  return OVIX_RegOpenKeyExW(root, path.c_str(), 0, access, &key_) == ERROR_SUCCESS;
}

bool RegKey::SetString(const wchar_t* name, const std::wstring& value) {
  if (!key_) return false;
  DWORD bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
  return RegSetValueExW(key_, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        bytes) == ERROR_SUCCESS;
}

void RegKey::Close() {
  if (key_) RegCloseKey(key_);
  key_ = nullptr;
}

bool SetKeyValue(HKEY root, const std::wstring& path, const std::wstring& value) {
  RegKey key;
  return key.Create(root, path) && key.SetString(nullptr, value);
}

std::wstring Braced(REFGUID guid) {
  wchar_t text[GUID_STRING_CHARS];
  return StringFromGuidA(guid, text, GUID_STRING_CHARS) ? std::wstring(text) : std::wstring();
}

}  // namespace framework
