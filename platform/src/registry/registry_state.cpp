#include "registry/registry_state.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace platform::registry {

namespace {

constexpr const char* kRootNames[kRootCount] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",
                                                "HKEY_LOCAL_MACHINE", "HKEY_USERS"};

// The index of a predefined root, or kRootCount.
size_t PredefinedRoot(HKEY key) {
  const auto value = reinterpret_cast<uintptr_t>(key);
  const auto first = reinterpret_cast<uintptr_t>(HKEY_CLASSES_ROOT);
  return (value >= first && value < first + kRootCount) ? static_cast<size_t>(value - first)
                                                        : kRootCount;
}

const char* NonEmptyEnv(const char* name) {
  const char* value = std::getenv(name);
  return (value && *value) ? value : nullptr;
}

}  // namespace

std::string RegistryFolder() {
  if (const char* folder = NonEmptyEnv("OVIX_REGISTRY_DIR")) return folder;
  if (const char* config = NonEmptyEnv("XDG_CONFIG_HOME"))
    return std::string(config) + "/ovix/registry";
  std::string home;
  if (const char* value = NonEmptyEnv("HOME")) {
    home = value;
  } else if (const passwd* user = getpwuid(getuid()); user && user->pw_dir) {
    home = user->pw_dir;
  }
  return home + "/.config/ovix/registry";
}

RegistryState& RegistryState::Instance() {
  static RegistryState* state = new RegistryState();
  return *state;
}

bool RegistryState::Resolve(HKEY key, size_t* root, const KeyPath** path) const {
  static const KeyPath kRootPath;
  if (const size_t index = PredefinedRoot(key); index < kRootCount) {
    *root = index;
    *path = &kRootPath;
    return true;
  }
  const auto found = keys_.find(key);
  if (found == keys_.end()) return false;
  *root = found->second->root;
  *path = &found->second->path;
  return true;
}

HKEY RegistryState::Open(size_t root, KeyPath path) {
  auto key = std::make_unique<RegistryKey>(RegistryKey{root, std::move(path)});
  HKEY handle = key.get();
  keys_.emplace(handle, std::move(key));
  return handle;
}

bool RegistryState::Close(HKEY key) { return keys_.erase(key) > 0; }

RegistryStore& RegistryState::Store(size_t root) {
  if (!stores_[root]) {
    if (folder_.empty()) folder_ = RegistryFolder();
    stores_[root] = std::make_unique<RegistryStore>(folder_, kRootNames[root]);
  }
  return *stores_[root];
}

void RegistryState::Reset() {
  folder_.clear();
  for (auto& store : stores_) store.reset();
}

bool RegistryState::IsDenied(size_t root, const KeyPath& path) const {
  for (const auto& [deniedRoot, prefix] : denials_) {
    if (deniedRoot == root && PathStartsWith(path, prefix)) return true;
  }
  return false;
}

void RegistryState::Deny(size_t root, KeyPath prefix) {
  denials_.emplace_back(root, std::move(prefix));
}

}  // namespace platform::registry
