// Registry paths under "SOFTWARE\OVIX" carry the current installation's segment right after that
// prefix; every other path is used as it stands.
#pragma once
#include <platform/guid.h>
#include <platform/registry.h>

namespace framework {

// Length of the buffers that versioned paths are built in, terminator included.
inline constexpr DWORD kVersionedPathChars = 256;

// Writes the versioned form of `path` into `buffer` (`chars` characters with the terminator):
// answers 1 when the path was rewritten and 0 when it was copied as it stands. A path (or its
// rewritten form) that does not fit leaves the buffer empty and answers 0.
int GetVersionedRegKeyW(LPCWSTR path, LPWSTR buffer, DWORD chars);

// RegOpenKeyExW and RegCreateKeyExW on the versioned path. Under HKEY_LOCAL_MACHINE a rewritten
// path that fails is tried again under HKEY_CURRENT_USER. A path whose versioned form does not fit
// fails with ERROR_INSUFFICIENT_BUFFER.
LONG OVIX_RegOpenKeyExW(HKEY root, LPCWSTR path, DWORD options, REGSAM access, PHKEY result);
LONG OVIX_RegCreateKeyExW(HKEY root, LPCWSTR path, DWORD reserved, LPWSTR keyClass, DWORD options,
                          REGSAM access, void* security, PHKEY result, DWORD* disposition);

// Deletes the key and everything under it; nonzero on success.
BOOL DeleteKeyAndSubKeys(HKEY root, LPCWSTR path);

// The braced upper-case form of an identifier; `chars` must hold GUID_STRING_CHARS.
BOOL StringFromGuidA(REFGUID guid, LPWSTR buffer, DWORD chars);

}  // namespace framework
