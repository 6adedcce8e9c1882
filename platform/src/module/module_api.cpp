// The module calls: loading, entry points, file names and string tables.
#include <algorithm>
#include <cwchar>

#include <platform/guarded.h>
#include <platform/module.h>

#include "module/module_table.h"
#include "system/text_convert.h"

using platform::ModuleTable;

PLATFORM_API HMODULE LoadLibraryW(LPCWSTR path) {
  if (!path || !*path) return nullptr;
  return Guarded(
      [&] {
        std::wstring name(path);
        std::string file = platform::NamesPlatformLibrary(name)
                               ? platform::PlatformLibraryPath()
                               : platform::ToUtf8(path).value_or(std::string());
        return ModuleTable::Instance().Load(file);
      },
      OnException<HMODULE>{nullptr});
}

PLATFORM_API BOOL FreeLibrary(HMODULE module) {
  return module && ModuleTable::Instance().Free(module) ? TRUE : FALSE;
}

PLATFORM_API FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  if (!module) return nullptr;
  return reinterpret_cast<FARPROC>(ModuleTable::Instance().OwnSymbol(module, name));
}

PLATFORM_API HMODULE GetModuleHandleW(LPCWSTR name) {
  return Guarded(
      [&] {
        if (!name) return ModuleTable::Instance().MainProgram();
        std::wstring wide(name);
        std::string file = platform::NamesPlatformLibrary(wide)
                               ? platform::PlatformLibraryPath()
                               : platform::ToUtf8(name).value_or(std::string());
        return ModuleTable::Instance().FindLoaded(file);
      },
      OnException<HMODULE>{nullptr});
}

// Win32 behaviour: a path that does not fit is cut and terminated, and the answer is then the
// buffer's size, so that a caller can tell a cut path from a whole one.
PLATFORM_API DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD chars) {
  if (!buffer || chars == 0) return 0;
  buffer[0] = L'\0';
  return Guarded(
      [&]() -> DWORD {
        std::wstring path;
        if (!ModuleTable::Instance().FileName(module, &path)) return 0;
        if (path.size() < chars) {
          std::copy(path.begin(), path.end(), buffer);
          buffer[path.size()] = L'\0';
          return static_cast<DWORD>(path.size());
        }
        std::copy_n(path.begin(), chars - 1, buffer);
        buffer[chars - 1] = L'\0';
        return chars;
      },
      OnException<DWORD>{0});
}

PLATFORM_API HMODULE GetModuleFromAddress(const void* address) {
  return Guarded([&] { return ModuleTable::Instance().FromAddress(address); },
                 OnException<HMODULE>{nullptr});
}

PLATFORM_API BOOL DisableThreadLibraryCalls(HMODULE) { return TRUE; }

PLATFORM_API int LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int chars) {
  if (!buffer || chars <= 0) return 0;
  buffer[0] = L'\0';
  auto* table = static_cast<const OvixStringEntry*>(
      ModuleTable::Instance().OwnSymbol(module, OVIX_STRING_TABLE_SYMBOL));
  if (!table) return 0;
  for (const OvixStringEntry* entry = table; entry->text; ++entry) {
    if (entry->id != id) continue;
    size_t length = std::wcslen(entry->text);
    size_t copied = std::min(length, static_cast<size_t>(chars) - 1);
    std::copy_n(entry->text, copied, buffer);
    buffer[copied] = L'\0';
    return static_cast<int>(copied);
  }
  return 0;
}
