// Modules: shared libraries loaded by path, their entry points and compiled-in string tables.
//
// LoadLibraryW loads with dlopen(RTLD_NOW | RTLD_LOCAL), counts loads of the same file, and calls
// the library's exported DllMain with DLL_PROCESS_ATTACH after loading; FreeLibrary calls it with
// DLL_PROCESS_DETACH before the last unload. The name "oleaut32.dll" names the platform library
// itself. A module handle of null names the main program.
#pragma once
#include <platform/types.h>

using HMODULE = struct ModuleRecord*;
using HINSTANCE = HMODULE;
using FARPROC = void (*)();

inline constexpr DWORD DLL_PROCESS_DETACH = 0;
inline constexpr DWORD DLL_PROCESS_ATTACH = 1;
inline constexpr DWORD DLL_THREAD_ATTACH = 2;
inline constexpr DWORD DLL_THREAD_DETACH = 3;

using DllMainFn = BOOL (*)(HINSTANCE module, DWORD reason, void* reserved);

PLATFORM_API HMODULE LoadLibraryW(LPCWSTR path);
PLATFORM_API BOOL FreeLibrary(HMODULE module);
PLATFORM_API FARPROC GetProcAddress(HMODULE module, LPCSTR name);
// The handle of a module already loaded through LoadLibraryW (by full path or file name), or of
// the main program for null.
PLATFORM_API HMODULE GetModuleHandleW(LPCWSTR name);
// The module's full path; the count of characters copied, 0 on failure. A path that does not fit
// is cut and terminated, and the answer is then the buffer's size.
PLATFORM_API DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD chars);
// The module that holds the given address (a library not loaded through LoadLibraryW is entered
// into the module table without a load count).
PLATFORM_API HMODULE GetModuleFromAddress(const void* address);
// Thread notifications do not exist here; answers TRUE.
PLATFORM_API BOOL DisableThreadLibraryCalls(HMODULE module);

// The string table that each library compiles in and exports as "ovixStringTable": entries in
// any order, ended by an entry whose text is null.
struct OvixStringEntry {
  UINT id;
  const wchar_t* text;
};
#define OVIX_STRING_TABLE_SYMBOL "ovixStringTable"

// Copies the string of that number into the buffer (truncated, always terminated); answers the
// characters copied, 0 when the module has no such string.
PLATFORM_API int LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int chars);
