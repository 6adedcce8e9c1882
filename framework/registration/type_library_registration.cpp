#include <framework/registration.h>

#include <platform/com_ptr.h>
#include <platform/guarded.h>
#include <platform/typelib.h>

#include <framework/module.h>
#include <framework/registry_path.h>
#include "registration/reg_key.h"

namespace framework {

BOOL RegisterTypeLibrary() {
  constexpr DWORD kModulePathChars = 4096;
  wchar_t path[kModulePathChars];
  DWORD chars = GetModuleFileNameW(ThisModule(), path, kModulePathChars);
  if (chars == 0 || chars >= kModulePathChars) return FALSE;
  ComPtr<ITypeLib> library;
  if (FAILED(LoadTypeLib(path, library.put())) || !library) return FALSE;
  return SUCCEEDED(RegisterTypeLib(library.get(), path, nullptr));
}

BOOL UnregisterTypeLibrary(const GUID* typeLibraryId) {
  if (!typeLibraryId) return FALSE;
  return Guarded(
      [&]() -> BOOL {
        std::wstring path = L"TypeLib\\" + Braced(*typeLibraryId);
        return DeleteKeyAndSubKeys(HKEY_CLASSES_ROOT, path.c_str());
      },
      OnException<BOOL>{FALSE});
}

}  // namespace framework
