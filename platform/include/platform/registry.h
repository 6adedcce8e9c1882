// The registry: case-insensitive keys holding named values, with Win32 semantics (opening a missing
// key fails, deleting a key that has subkeys fails, enumeration ends with ERROR_NO_MORE_ITEMS).
//
// Each root is kept in memory and persisted as one readable text file in the folder named by the
// environment variable OVIX_REGISTRY_DIR (default "$XDG_CONFIG_HOME/ovix/registry", else
// "~/.config/ovix/registry"). Every change is written atomically (temporary file and rename) under
// a file lock after re-reading the file, so that two processes lose nothing; a process re-reads a
// root when its file has changed.
#pragma once
#include <platform/types.h>

using HKEY = struct RegistryKey*;
using PHKEY = HKEY*;
using REGSAM = DWORD;

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000002u)))
#define HKEY_USERS (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000003u)))

inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_MULTI_SZ = 7;
inline constexpr DWORD REG_QWORD = 11;

inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_OPTION_VOLATILE = 1;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Key paths use '\' between names (a leading or trailing '\' is tolerated, an empty name between
// two is ERROR_INVALID_PARAMETER); a null or empty sub key names the key itself. A handle whose key
// was deleted answers ERROR_KEY_DELETED; a handle that is not an open key, ERROR_INVALID_HANDLE.
// A root file that cannot be read as a registry answers ERROR_BADDB and is never overwritten.
PLATFORM_API LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access,
                                PHKEY result);
PLATFORM_API LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass,
                                  DWORD options, REGSAM access, void* security, PHKEY result,
                                  DWORD* disposition);
PLATFORM_API LONG RegCloseKey(HKEY key);
// Values are bytes; a REG_SZ value holds wchar_t characters with their terminator.
// A null or empty name is the key's default value.
PLATFORM_API LONG RegSetValueExW(HKEY key, LPCWSTR name, DWORD reserved, DWORD type,
                                 const BYTE* data, DWORD bytes);
// With a null data pointer answers the size; ERROR_MORE_DATA (with the size) when the buffer is
// too small.
PLATFORM_API LONG RegQueryValueExW(HKEY key, LPCWSTR name, DWORD* reserved, DWORD* type, BYTE* data,
                                   DWORD* bytes);
PLATFORM_API LONG RegDeleteValueW(HKEY key, LPCWSTR name);
// ERROR_ACCESS_DENIED for a key that still has subkeys.
PLATFORM_API LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey);
// Subkeys in the order they were created; chars counts characters with the terminator on input
// and without it on output. A name longer than the buffer answers ERROR_MORE_DATA and sets chars
// to the size needed, terminator included (RegEnumValueW likewise, and sets bytes for data).
PLATFORM_API LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, DWORD* chars, DWORD* reserved,
                                LPWSTR keyClass, DWORD* classChars, FILETIME* lastWrite);
PLATFORM_API LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR name, DWORD* chars, DWORD* reserved,
                                DWORD* type, BYTE* data, DWORD* bytes);
PLATFORM_API LONG RegQueryInfoKeyW(HKEY key, LPWSTR keyClass, DWORD* classChars, DWORD* reserved,
                                   DWORD* subKeys, DWORD* maxSubKeyChars, DWORD* maxClassChars,
                                   DWORD* values, DWORD* maxValueNameChars, DWORD* maxValueBytes,
                                   DWORD* securityDescriptorBytes, FILETIME* lastWrite);

// An opened key, closed at the end of the scope.
class ScopedRegKey {
 public:
  ScopedRegKey() = default;
  ~ScopedRegKey() { reset(); }
  ScopedRegKey(const ScopedRegKey&) = delete;
  ScopedRegKey& operator=(const ScopedRegKey&) = delete;

  HKEY get() const { return key_; }
  // Closes what is held and gives the slot for an out-parameter.
  PHKEY put() {
    reset();
    return &key_;
  }
  void reset() {
    if (key_) RegCloseKey(key_);
    key_ = nullptr;
  }

 private:
  HKEY key_ = nullptr;
};
