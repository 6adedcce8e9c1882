// Files and directories.
#pragma once
#include <platform/types.h>

inline constexpr DWORD MAX_PATH = 260;

// Characters written without the terminator; when the buffer is too small, the size needed with it.
PLATFORM_API DWORD GetCurrentDirectoryW(DWORD chars, LPWSTR buffer);
PLATFORM_API BOOL SetCurrentDirectoryW(LPCWSTR path);
// The folder for temporary files (TMPDIR, else "/tmp"), with a trailing '/'.
PLATFORM_API DWORD GetTempPathW(DWORD chars, LPWSTR buffer);
