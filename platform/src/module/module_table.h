// The process's module table: every library loaded through LoadLibraryW, every library found by
// address, and the main program.
#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <platform/module.h>

#include "module/module_record.h"

namespace platform {

class ModuleTable {
 public:
  // The one table of the process. It is never destroyed, so that libraries may still free modules
  // from their own exit handlers.
  static ModuleTable& Instance();

  // Loads a library (or counts one more load of it); null when dlopen fails or DllMain refuses.
  HMODULE Load(const std::string& path);
  bool Free(HMODULE module);
  // A symbol defined by the module itself (not by a library it depends on); null module = the
  // main program.
  void* OwnSymbol(HMODULE module, const char* name);
  // A module loaded through LoadLibraryW, by full path or file name.
  HMODULE FindLoaded(const std::string& name);
  bool FileName(HMODULE module, std::wstring* path);
  HMODULE FromAddress(const void* address);
  HMODULE MainProgram();

 private:
  ModuleTable() = default;
  ModuleRecord* FindLive(link_map* map);
  ModuleRecord* Known(HMODULE module);
  ModuleRecord* Enter(void* handle, link_map* map);
  static bool CallDllMain(ModuleRecord* record, DWORD reason);

  // Held across dlopen, dlclose and DllMain, like a loader lock: a library's initialisers and
  // DllMain may call back into the table on the same thread, and no other thread sees a library
  // half attached.
  std::recursive_mutex mutex_;
  std::vector<std::unique_ptr<ModuleRecord>> records_;
  ModuleRecord* main_ = nullptr;
};

// The full path of the platform library itself, which the name "oleaut32.dll" stands for.
const std::string& PlatformLibraryPath();
// True for "oleaut32.dll" in any case.
bool NamesPlatformLibrary(const std::wstring& name);

}  // namespace platform
