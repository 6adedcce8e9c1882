// The current directory and the folder for temporary files, as wide text.
#include <unistd.h>

#include <cstdlib>
#include <cwchar>
#include <memory>
#include <string>

#include <platform/files.h>
#include <platform/guarded.h>

#include "system/text_convert.h"

namespace {

// Copies `text` with its terminator when it fits; answers the characters written without the
// terminator, or the size needed with it.
DWORD CopyOut(const std::wstring& text, DWORD chars, LPWSTR buffer) {
  if (text.size() >= chars || !buffer) return static_cast<DWORD>(text.size() + 1);
  std::wmemcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<DWORD>(text.size());
}

}  // namespace

DWORD GetCurrentDirectoryW(DWORD chars, LPWSTR buffer) {
  return Guarded(
      [&]() -> DWORD {
        std::unique_ptr<char, decltype(&std::free)> cwd(getcwd(nullptr, 0), &std::free);
        if (!cwd) return 0;
        auto wide = platform::FromUtf8(cwd.get());
        return wide ? CopyOut(*wide, chars, buffer) : 0;
      },
      OnException<DWORD>{0});
}

BOOL SetCurrentDirectoryW(LPCWSTR path) {
  if (!path) return FALSE;
  return Guarded(
      [&]() -> BOOL {
        auto narrow = platform::ToUtf8(path);
        return narrow && chdir(narrow->c_str()) == 0 ? TRUE : FALSE;
      },
      OnException<BOOL>{FALSE});
}

DWORD GetTempPathW(DWORD chars, LPWSTR buffer) {
  return Guarded(
      [&]() -> DWORD {
        const char* tmp = std::getenv("TMPDIR");
        auto wide = platform::FromUtf8(tmp && *tmp ? tmp : "/tmp");
        if (!wide) return 0;
        if (wide->back() != L'/') wide->push_back(L'/');
        return CopyOut(*wide, chars, buffer);
      },
      OnException<DWORD>{0});
}
