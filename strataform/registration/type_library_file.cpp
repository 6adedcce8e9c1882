#include "registration/type_library_file.h"

#include <platform/guarded.h>

#include <framework/module.h>

namespace strataform {

namespace {

constexpr DWORD kModulePathChars = 4096;

}  // namespace

std::wstring HelpDirectoryOf(const std::wstring& path) {
  size_t separator = path.find_last_of(L"/:\\");
  return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator + 1);
}

std::wstring TypeLibraryFileOf(const std::wstring& path) {
  size_t dot = path.find_last_of(L'.');
  size_t separator = path.find_last_of(L"/:\\");
  // A dot in a folder name is not the file's extension.
  if (dot == std::wstring::npos || (separator != std::wstring::npos && dot < separator))
    return path + L".tlb";
  return path.substr(0, dot) + L".tlb";
}

HRESULT LoadModuleTypeLibrary(ComPtr<ITypeLib>* library, std::wstring* loadedFrom) {
  return Guarded(
      [&] {
        wchar_t path[kModulePathChars];
        DWORD chars = GetModuleFileNameW(framework::ThisModule(), path, kModulePathChars);
        if (chars == 0 || chars >= kModulePathChars) return TYPE_E_CANTLOADLIBRARY;
        std::wstring module(path, chars);
        HRESULT hr = LoadTypeLib(module.c_str(), library->put());
        if (SUCCEEDED(hr) && *library) {
          *loadedFrom = module;
          return hr;
        }
        std::wstring sidecar = TypeLibraryFileOf(module);
        hr = LoadTypeLib(sidecar.c_str(), library->put());
        if (SUCCEEDED(hr) && !*library) hr = TYPE_E_CANTLOADLIBRARY;
        if (SUCCEEDED(hr)) *loadedFrom = sidecar;
        return hr;
      },
      OnException<HRESULT>{E_OUTOFMEMORY});
}

}  // namespace strataform
