// The process's registry: the store of each predefined root, the table of open key handles and the
// write denials that tests set. One mutex guards it all; every registry call holds it throughout.
#pragma once
#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "registry/registry_node.h"
#include "registry/registry_store.h"

// What an HKEY of an opened key points at: the root and the path of the key, in the case the
// names had when the key was opened. A key deleted while open answers ERROR_KEY_DELETED.
struct RegistryKey {
  size_t root;
  platform::registry::KeyPath path;
};

namespace platform::registry {

inline constexpr size_t kRootCount = 4;

class RegistryState {
 public:
  // Lives for the whole process, so that calls made while libraries unload still find it.
  static RegistryState& Instance();

  std::mutex& mutex() { return mutex_; }

  // The root and path that a handle names: a predefined root or an open key. False for anything
  // else, without touching the memory the handle points at.
  bool Resolve(HKEY key, size_t* root, const KeyPath** path) const;
  HKEY Open(size_t root, KeyPath path);
  // False for a handle that is not an open key; the predefined roots need no closing.
  bool Close(HKEY key);

  // The store of a root, on the folder named by the environment when it was first asked for.
  RegistryStore& Store(size_t root);
  // Forgets the stores so that the folder is looked up and the files read again.
  void Reset();

  bool IsDenied(size_t root, const KeyPath& path) const;
  void Deny(size_t root, KeyPath prefix);
  void ClearDenials() { denials_.clear(); }

 private:
  RegistryState() = default;

  std::mutex mutex_;
  std::unordered_map<HKEY, std::unique_ptr<RegistryKey>> keys_;
  std::string folder_;
  std::array<std::unique_ptr<RegistryStore>, kRootCount> stores_;
  std::vector<std::pair<size_t, KeyPath>> denials_;
};

// The folder of the registry files: OVIX_REGISTRY_DIR, else $XDG_CONFIG_HOME/ovix/registry, else
// $HOME/.config/ovix/registry.
std::string RegistryFolder();

}  // namespace platform::registry
