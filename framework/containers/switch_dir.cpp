#include <framework/switch_dir.h>

#include <cstdlib>

#include <platform/files.h>

namespace framework {

CSwitchDir::~CSwitchDir() {
  if (saved_) {
    SetCurrentDirectoryW(saved_);
    std::free(saved_);
  }
}

BOOL CSwitchDir::SwitchTo(LPCWSTR directory) {
  std::free(saved_);
  saved_ = nullptr;
  DWORD needed = GetCurrentDirectoryW(0, nullptr);
  if (needed == 0) return FALSE;
  auto* saved = static_cast<wchar_t*>(std::malloc(needed * sizeof(wchar_t)));
  if (!saved) return FALSE;
  DWORD written = GetCurrentDirectoryW(needed, saved);
  if (written == 0 || written >= needed || !SetCurrentDirectoryW(directory)) {
    std::free(saved);
    return FALSE;
  }
  saved_ = saved;
  return TRUE;
}

}  // namespace framework
