#include "module/module_table.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cwctype>
#include <filesystem>

#include "system/text_convert.h"

namespace platform {

namespace {

link_map* MapOf(void* handle) {
  link_map* map = nullptr;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0) return nullptr;
  return map;
}

std::string AbsolutePath(const char* name) {
  if (!name || !*name) return {};
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(name, error);
  return error ? std::string(name) : absolute.lexically_normal().string();
}

std::string MainProgramPath() {
  std::error_code error;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : exe.string();
}

std::string FileNameOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

ModuleTable& ModuleTable::Instance() {
  static ModuleTable* table = new ModuleTable();
  return *table;
}

ModuleRecord* ModuleTable::FindLive(link_map* map) {
  for (auto& record : records_) {
    if (record->handle && record->map == map) return record.get();
  }
  return nullptr;
}

ModuleRecord* ModuleTable::Known(HMODULE module) {
  for (auto& record : records_) {
    if (record.get() == module) return record.get();
  }
  return nullptr;
}

// A record for a library that has no live one: an unloaded record of the same path comes back to
// life (so that a module handle stays the same across unload and reload), else a new one.
ModuleRecord* ModuleTable::Enter(void* handle, link_map* map) {
  std::string path = map && map->l_name && *map->l_name ? AbsolutePath(map->l_name) : std::string();
  ModuleRecord* record = nullptr;
  for (auto& candidate : records_) {
    if (!candidate->handle && !path.empty() && candidate->path == path) {
      record = candidate.get();
      break;
    }
  }
  if (!record) {
    records_.push_back(std::make_unique<ModuleRecord>());
    record = records_.back().get();
  }
  record->handle = handle;
  record->map = map;
  record->path = path;
  record->widePath = FromUtf8(path).value_or(std::wstring());
  record->loadCount = 0;
  record->attached = false;
  return record;
}

bool ModuleTable::CallDllMain(ModuleRecord* record, DWORD reason) {
  void* entry = dlsym(record->handle, "DllMain");
  if (!entry) return true;
  Dl_info info;
  link_map* owner = nullptr;
  if (!dladdr1(entry, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP) ||
      owner != record->map) {
    return true;  // the entry point of a library it depends on, not its own
  }
  return reinterpret_cast<DllMainFn>(entry)(record, reason, nullptr) != FALSE;
}

HMODULE ModuleTable::Load(const std::string& path) {
  if (path.empty()) return nullptr;
  std::lock_guard lock(mutex_);
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return nullptr;
  link_map* map = MapOf(handle);
  ModuleRecord* record = FindLive(map);
  if (record && record->loadCount > 0) {
    // The table keeps one dlopen reference per library and counts the loads itself.
    dlclose(handle);
    ++record->loadCount;
    return record;
  }
  if (record) {
    record->handle = handle;  // entered by address before: this load owns the reference now
  } else {
    record = Enter(handle, map);
  }
  record->loadCount = 1;
  if (!record->attached) {
    record->attached = true;
    if (!CallDllMain(record, DLL_PROCESS_ATTACH)) {
      // A library that refuses to attach is told to detach and unloaded at once.
      CallDllMain(record, DLL_PROCESS_DETACH);
      record->attached = false;
      record->loadCount = 0;
      record->handle = nullptr;
      dlclose(handle);
      return nullptr;
    }
  }
  return record;
}

bool ModuleTable::Free(HMODULE module) {
  std::lock_guard lock(mutex_);
  ModuleRecord* record = Known(module);
  if (!record || !record->handle || record->loadCount <= 0) return false;
  if (--record->loadCount > 0) return true;
  if (record->attached) {
    CallDllMain(record, DLL_PROCESS_DETACH);
    record->attached = false;
  }
  void* handle = record->handle;
  record->handle = nullptr;
  dlclose(handle);
  return true;
}

void* ModuleTable::OwnSymbol(HMODULE module, const char* name) {
  if (!name) return nullptr;
  std::lock_guard lock(mutex_);
  ModuleRecord* record = module ? Known(module) : Known(MainProgram());
  if (!record || !record->handle) return nullptr;
  void* symbol = dlsym(record->handle, name);
  if (!symbol) return nullptr;
  // dlsym also searches the libraries a module depends on; a module's exports are its own.
  Dl_info info;
  link_map* owner = nullptr;
  if (!dladdr1(symbol, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP) ||
      owner != record->map) {
    return nullptr;
  }
  return symbol;
}

HMODULE ModuleTable::FindLoaded(const std::string& name) {
  if (name.empty()) return nullptr;
  std::lock_guard lock(mutex_);
  bool bareName = name.find('/') == std::string::npos;
  std::string full = bareName ? std::string() : AbsolutePath(name.c_str());
  for (auto& record : records_) {
    if (!record->handle || record->loadCount <= 0) continue;
    if (bareName ? FileNameOf(record->path) == name : record->path == full) return record.get();
  }
  return nullptr;
}

bool ModuleTable::FileName(HMODULE module, std::wstring* path) {
  std::lock_guard lock(mutex_);
  ModuleRecord* record = module ? Known(module) : Known(MainProgram());
  if (!record || !record->handle || record->widePath.empty()) return false;
  *path = record->widePath;
  return true;
}

HMODULE ModuleTable::FromAddress(const void* address) {
  if (!address) return nullptr;
  std::lock_guard lock(mutex_);
  Dl_info info;
  link_map* map = nullptr;
  if (!dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) || !map) {
    return nullptr;
  }
  ModuleRecord* main = MainProgram();
  if (main && main->map == map) return main;
  if (ModuleRecord* record = FindLive(map)) return record;
  // A library loaded by other means: entered without a load count, so the table never unloads it.
  // The handle is taken without keeping a reference.
  void* handle = dlopen(map->l_name, RTLD_LAZY | RTLD_NOLOAD);
  if (!handle) return nullptr;
  dlclose(handle);
  return Enter(handle, map);
}

HMODULE ModuleTable::MainProgram() {
  std::lock_guard lock(mutex_);
  if (!main_) {
    void* handle = dlopen(nullptr, RTLD_NOW);
    if (!handle) return nullptr;
    records_.push_back(std::make_unique<ModuleRecord>());
    main_ = records_.back().get();
    main_->handle = handle;
    main_->map = MapOf(handle);
    main_->path = MainProgramPath();
    main_->widePath = FromUtf8(main_->path).value_or(std::wstring());
    main_->mainProgram = true;
  }
  return main_;
}

const std::string& PlatformLibraryPath() {
  static const std::string path = [] {
    Dl_info info;
    if (!dladdr(reinterpret_cast<const void*>(&PlatformLibraryPath), &info) || !info.dli_fname) {
      return std::string();
    }
    return AbsolutePath(info.dli_fname);
  }();
  return path;
}

bool NamesPlatformLibrary(const std::wstring& name) {
  static const std::wstring kName = L"oleaut32.dll";
  return name.size() == kName.size() &&
         std::equal(name.begin(), name.end(), kName.begin(), [](wchar_t a, wchar_t b) {
           return static_cast<wchar_t>(std::towlower(a)) == b;
         });
}

}  // namespace platform
