// CRegKey: one open registry key, closed when the object goes.
#pragma once
#include <platform/registry.h>
#include <zyqcore/api.h>

class ZYQ_API CRegKey {
 public:
  CRegKey() = default;
  ~CRegKey() { Close(); }
  CRegKey(const CRegKey&) = delete;
  CRegKey& operator=(const CRegKey&) = delete;

  // Opens a subkey (the current key is closed first); ERROR_SUCCESS (0) or the registry's code.
  LONG Open(HKEY parent, LPCWSTR name, REGSAM access = KEY_READ | KEY_WRITE);
  LONG Close();

  // A text value into `value`, a buffer of *bytes bytes; *bytes receives the bytes of the text
  // with its terminator. The text is always terminated within the buffer. ERROR_MORE_DATA when the
  // buffer is too small, ERROR_INVALID_PARAMETER for a value that is not text.
  LONG QueryValue(LPWSTR value, LPCWSTR name, DWORD* bytes);
  // A REG_DWORD value.
  LONG QueryValue(DWORD& value, LPCWSTR name);

  HKEY m_hKey = nullptr;
};
