#include <zyqcore/reg_key.h>

LONG CRegKey::Open(HKEY parent, LPCWSTR name, REGSAM access) {
  Close();
  HKEY key = nullptr;
  const LONG result = RegOpenKeyExW(parent, name, 0, access, &key);
  if (result == ERROR_SUCCESS) m_hKey = key;
  return result;
}

LONG CRegKey::Close() {
  if (!m_hKey) return ERROR_SUCCESS;
  const LONG result = RegCloseKey(m_hKey);
  m_hKey = nullptr;
  return result;
}

LONG CRegKey::QueryValue(LPWSTR value, LPCWSTR name, DWORD* bytes) {
  if (!bytes || (!value && *bytes)) return ERROR_INVALID_PARAMETER;
  if (!m_hKey) return ERROR_INVALID_HANDLE;
  DWORD type = REG_NONE;
  const DWORD room = *bytes;
  LONG result =
      RegQueryValueExW(m_hKey, name, nullptr, &type, reinterpret_cast<BYTE*>(value), bytes);
  if (result != ERROR_SUCCESS) return result;
  if (type != REG_SZ && type != REG_EXPAND_SZ) return ERROR_INVALID_PARAMETER;
  if (!value) return ERROR_SUCCESS;
  // A stored text may lack its terminator: add one, or report the room it needs.
  const DWORD chars = *bytes / sizeof(wchar_t);
  if (chars > 0 && value[chars - 1] == L'\0') return ERROR_SUCCESS;
  if ((chars + 1) * sizeof(wchar_t) > room) {
    *bytes = (chars + 1) * sizeof(wchar_t);
    return ERROR_MORE_DATA;
  }
  value[chars] = L'\0';
  *bytes = (chars + 1) * sizeof(wchar_t);
  return ERROR_SUCCESS;
}

LONG CRegKey::QueryValue(DWORD& value, LPCWSTR name) {
  if (!m_hKey) return ERROR_INVALID_HANDLE;
  // The type first, so that a value of another type is refused whatever its size.
  DWORD type = REG_NONE;
  DWORD size = 0;
  LONG result = RegQueryValueExW(m_hKey, name, nullptr, &type, nullptr, &size);
  if (result != ERROR_SUCCESS) return result;
  if (type != REG_DWORD || size != sizeof(DWORD)) return ERROR_INVALID_PARAMETER;
  DWORD data = 0;
  result = RegQueryValueExW(m_hKey, name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size);
  if (result != ERROR_SUCCESS) return result;
  value = data;
  return ERROR_SUCCESS;
}
