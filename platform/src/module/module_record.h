// One entry of the module table: a shared library (or the main program) that the process knows by
// an HMODULE.
#pragma once
#include <link.h>

#include <string>

#include <platform/types.h>

struct ModuleRecord {
  // The dlopen handle; null once the library has been unloaded through FreeLibrary.
  void* handle = nullptr;
  // The library's link map: what dladdr answers for an address inside it.
  link_map* map = nullptr;
  std::string path;  // full path, UTF-8
  std::wstring widePath;
  // Loads through LoadLibraryW not yet freed. A library entered by GetModuleFromAddress, and the
  // main program, have none: they are never unloaded here.
  LONG loadCount = 0;
  // Whether DllMain was told DLL_PROCESS_ATTACH and still owes a DLL_PROCESS_DETACH.
  bool attached = false;
  bool mainProgram = false;
};
