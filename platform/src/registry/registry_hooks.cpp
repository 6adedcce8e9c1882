// The registry's test hooks (platform/testing.h).
#include <platform/guarded.h>
#include <platform/testing.h>

#include "registry/registry_state.h"

using platform::registry::KeyPath;
using platform::registry::RegistryState;

void PlatformDenyRegistryWrites(HKEY root, LPCWSTR pathPrefix) {
  Guarded([&] {
    RegistryState& state = RegistryState::Instance();
    std::lock_guard<std::mutex> lock(state.mutex());
    size_t index = 0;
    const KeyPath* base = nullptr;
    KeyPath prefix;
    if (!state.Resolve(root, &index, &base) ||
        !platform::registry::SplitKeyPath(pathPrefix, &prefix))
      return;
    prefix.insert(prefix.begin(), base->begin(), base->end());
    state.Deny(index, std::move(prefix));
  });
}

void PlatformClearRegistryDenials() {
  RegistryState& state = RegistryState::Instance();
  std::lock_guard<std::mutex> lock(state.mutex());
  state.ClearDenials();
}

void PlatformResetRegistry() {
  RegistryState& state = RegistryState::Instance();
  std::lock_guard<std::mutex> lock(state.mutex());
  state.Reset();
}
