// Puts the current directory back at the end of a scope that changed it.
#pragma once
#include <platform/types.h>

namespace framework {

class CSwitchDir {
 public:
  CSwitchDir() = default;
  ~CSwitchDir();
  CSwitchDir(const CSwitchDir&) = delete;
  CSwitchDir& operator=(const CSwitchDir&) = delete;

  // Remembers the current directory and changes to `directory`; when the change fails nothing is
  // remembered and the answer is FALSE.
  BOOL SwitchTo(LPCWSTR directory);

 private:
  wchar_t* saved_ = nullptr;  // malloc'ed, or null
};

}  // namespace framework
