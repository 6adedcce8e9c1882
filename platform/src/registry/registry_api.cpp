// The registry calls: each resolves its handle, brings the root up to date with its file and works
// on the tree under the registry's lock. Changes go through RegistryStore::Write, which appends
// them to the root's file.
#include <algorithm>
#include <cstring>

#include <platform/guarded.h>

#include "registry/registry_state.h"
#include "registry/registry_text.h"

using platform::registry::KeyPath;
using platform::registry::RegistryNode;
using platform::registry::RegistryState;
using platform::registry::RegistryStore;
using platform::registry::RegistryValue;

namespace {

// Runs a call under the registry's lock; no exception leaves it.
template <class Call>
LONG UnderRegistryLock(Call&& call) {
  return Guarded(
      [&]() -> LONG {
        RegistryState& state = RegistryState::Instance();
        std::lock_guard<std::mutex> lock(state.mutex());
        return call(state);
      },
      OnException<LONG>{ERROR_INVALID_PARAMETER, ERROR_NOT_ENOUGH_MEMORY});
}

// A key named by a handle and a sub key below it.
struct Target {
  size_t root = 0;
  KeyPath path;
  size_t handleDepth = 0;  // the names of `path` that the handle itself names
};

LONG ResolveTarget(const RegistryState& state, HKEY key, LPCWSTR subKey, Target* target) {
  const KeyPath* base = nullptr;
  if (!state.Resolve(key, &target->root, &base)) return ERROR_INVALID_HANDLE;
  KeyPath sub;
  if (!platform::registry::SplitKeyPath(subKey, &sub) ||
      base->size() + sub.size() > platform::registry::kMaxKeyDepth) {
    return ERROR_INVALID_PARAMETER;
  }
  target->path = *base;
  target->path.insert(target->path.end(), sub.begin(), sub.end());
  target->handleDepth = base->size();
  return ERROR_SUCCESS;
}

// Walks to the target: ERROR_KEY_DELETED when the handle's own key is gone, ERROR_FILE_NOT_FOUND
// when a key below it is missing. `names` receives the path as the keys spell it.
LONG FindTarget(RegistryNode& root, const Target& target, RegistryNode** node,
                KeyPath* names = nullptr) {
  RegistryNode* at = &root;
  for (size_t i = 0; i < target.path.size(); ++i) {
    at = at->FindChild(target.path[i]);
    if (!at) return i < target.handleDepth ? ERROR_KEY_DELETED : ERROR_FILE_NOT_FOUND;
    if (names) names->push_back(at->name());
  }
  *node = at;
  return ERROR_SUCCESS;
}

// The target in its root's up-to-date tree, for reading.
LONG ReadTarget(RegistryState& state, HKEY key, LPCWSTR subKey, RegistryNode** node,
                Target* target = nullptr, KeyPath* names = nullptr) {
  Target local;
  Target& t = target ? *target : local;
  LONG result = ResolveTarget(state, key, subKey, &t);
  if (result != ERROR_SUCCESS) return result;
  RegistryStore& store = state.Store(t.root);
  result = store.Refresh();
  if (result != ERROR_SUCCESS) return result;
  return FindTarget(store.tree(), t, node, names);
}

// Copies a name into a buffer of *chars characters, terminator included. On success *chars is the
// length without the terminator; ERROR_MORE_DATA sets it to the size needed with the terminator.
LONG CopyName(const std::wstring& name, LPWSTR buffer, DWORD* chars) {
  if (!buffer || !chars) return ERROR_INVALID_PARAMETER;
  const auto needed = static_cast<DWORD>(name.size() + 1);
  if (*chars < needed) {
    *chars = needed;
    return ERROR_MORE_DATA;
  }
  std::memcpy(buffer, name.c_str(), needed * sizeof(wchar_t));
  *chars = needed - 1;
  return ERROR_SUCCESS;
}

// Copies a value's type and data under the size rules: a null buffer asks for the size only; a
// buffer too small answers ERROR_MORE_DATA with the size needed.
LONG CopyData(const RegistryValue& value, DWORD* type, BYTE* data, DWORD* bytes) {
  if (data && !bytes) return ERROR_INVALID_PARAMETER;
  if (type) *type = value.type;
  if (!bytes) return ERROR_SUCCESS;
  const auto size = static_cast<DWORD>(value.data.size());
  if (data && *bytes < size) {
    *bytes = size;
    return ERROR_MORE_DATA;
  }
  if (data && size) std::memcpy(data, value.data.data(), size);
  *bytes = size;
  return ERROR_SUCCESS;
}

// Runs a change to the values of the key a handle names, under the file lock and on the tree as
// the file has it. The change is told the key, its path as spelled and whether writes are denied.
template <class Change>
LONG ChangeValues(RegistryState& state, HKEY key, Change&& change) {
  Target target;
  const LONG resolved = ResolveTarget(state, key, nullptr, &target);
  if (resolved != ERROR_SUCCESS) return resolved;
  return state.Store(target.root).Write([&](RegistryNode& root, std::string* record) {
    RegistryNode* node = nullptr;
    KeyPath names;
    const LONG found = FindTarget(root, target, &node, &names);
    if (found != ERROR_SUCCESS) return found;
    return change(*node, names, state.IsDenied(target.root, target.path), record);
  });
}

void ClearClassAndTime(LPWSTR keyClass, DWORD* classChars, FILETIME* lastWrite) {
  if (keyClass && classChars && *classChars > 0) keyClass[0] = L'\0';
  if (classChars) *classChars = 0;
  if (lastWrite) *lastWrite = FILETIME{0, 0};
}

}  // namespace

LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  return UnderRegistryLock([&](RegistryState& state) {
    Target target;
    KeyPath names;
    RegistryNode* node = nullptr;
    const LONG found = ReadTarget(state, key, subKey, &node, &target, &names);
    if (found != ERROR_SUCCESS) return found;
    *result = state.Open(target.root, std::move(names));
    return ERROR_SUCCESS;
  });
}

LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options,
                     REGSAM access, void* security, PHKEY result, DWORD* disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  return UnderRegistryLock([&](RegistryState& state) {
    Target target;
    KeyPath names;
    RegistryNode* node = nullptr;
    LONG found = ReadTarget(state, key, subKey, &node, &target, &names);
    if (found == ERROR_FILE_NOT_FOUND) {
      // Create what is missing under the file lock, against the tree as the file now has it.
      found = state.Store(target.root).Write([&](RegistryNode& root, std::string* record) {
        names.clear();
        const LONG missing = FindTarget(root, target, &node, &names);
        if (missing == ERROR_SUCCESS && disposition) *disposition = REG_OPENED_EXISTING_KEY;
        if (missing != ERROR_FILE_NOT_FOUND) return missing;  // also when another process made it
        if (state.IsDenied(target.root, target.path)) return ERROR_ACCESS_DENIED;
        names.clear();
        node = &root;
        bool created = false;
        for (const std::wstring& name : target.path) {
          node = node->FindOrAddChild(name, &created);
          names.push_back(node->name());
        }
        platform::registry::AppendSelectKey(record, names);
        if (disposition) *disposition = REG_CREATED_NEW_KEY;
        return ERROR_SUCCESS;
      });
      if (found != ERROR_SUCCESS) return found;
    } else if (found == ERROR_SUCCESS) {
      if (disposition) *disposition = REG_OPENED_EXISTING_KEY;
    } else {
      return found;
    }
    *result = state.Open(target.root, std::move(names));
    return ERROR_SUCCESS;
  });
}

LONG RegCloseKey(HKEY key) {
  return UnderRegistryLock([&](RegistryState& state) {
    size_t root = 0;
    const KeyPath* path = nullptr;
    if (!state.Resolve(key, &root, &path)) return ERROR_INVALID_HANDLE;
    state.Close(key);
    return ERROR_SUCCESS;
  });
}

LONG RegSetValueExW(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD bytes) {
  if (!data && bytes > 0) return ERROR_INVALID_PARAMETER;
  return UnderRegistryLock([&](RegistryState& state) {
    const std::wstring valueName = name ? name : L"";
    return ChangeValues(
        state, key,
        [&](RegistryNode& node, const KeyPath& names, bool denied, std::string* record) {
          if (denied) return ERROR_ACCESS_DENIED;
          node.SetValue(valueName, type, std::vector<BYTE>(data, data + bytes));
          platform::registry::AppendSelectKey(record, names);
          platform::registry::AppendSetValue(record, valueName, type, data, bytes);
          return ERROR_SUCCESS;
        });
  });
}

LONG RegQueryValueExW(HKEY key, LPCWSTR name, DWORD* reserved, DWORD* type, BYTE* data,
                      DWORD* bytes) {
  return UnderRegistryLock([&](RegistryState& state) {
    RegistryNode* node = nullptr;
    const LONG found = ReadTarget(state, key, nullptr, &node);
    if (found != ERROR_SUCCESS) return found;
    const RegistryValue* value = node->FindValue(name ? name : L"");
    if (!value) return ERROR_FILE_NOT_FOUND;
    return CopyData(*value, type, data, bytes);
  });
}

LONG RegDeleteValueW(HKEY key, LPCWSTR name) {
  return UnderRegistryLock([&](RegistryState& state) {
    const std::wstring valueName = name ? name : L"";
    return ChangeValues(
        state, key,
        [&](RegistryNode& node, const KeyPath& names, bool denied, std::string* record) {
          if (!node.FindValue(valueName)) return ERROR_FILE_NOT_FOUND;
          if (denied) return ERROR_ACCESS_DENIED;
          node.RemoveValue(valueName);
          platform::registry::AppendSelectKey(record, names);
          platform::registry::AppendDeleteValue(record, valueName);
          return ERROR_SUCCESS;
        });
  });
}

LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey) {
  if (!subKey) return ERROR_INVALID_PARAMETER;
  return UnderRegistryLock([&](RegistryState& state) {
    Target target;
    const LONG resolved = ResolveTarget(state, key, subKey, &target);
    if (resolved != ERROR_SUCCESS) return resolved;
    return state.Store(target.root).Write([&](RegistryNode& root, std::string* record) {
      RegistryNode* node = nullptr;
      KeyPath names;
      const LONG found = FindTarget(root, target, &node, &names);
      if (found != ERROR_SUCCESS) return found;
      // A root cannot be deleted, nor a key that still has subkeys.
      if (names.empty() || !node->children().empty()) return ERROR_ACCESS_DENIED;
      if (state.IsDenied(target.root, target.path)) return ERROR_ACCESS_DENIED;
      KeyPath parentPath(names.begin(), names.end() - 1);
      root.Find(parentPath)->RemoveChild(names.back());
      platform::registry::AppendDeleteKey(record, names);
      return ERROR_SUCCESS;
    });
  });
}

LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, DWORD* chars, DWORD* reserved,
                   LPWSTR keyClass, DWORD* classChars, FILETIME* lastWrite) {
  return UnderRegistryLock([&](RegistryState& state) {
    RegistryNode* node = nullptr;
    const LONG found = ReadTarget(state, key, nullptr, &node);
    if (found != ERROR_SUCCESS) return found;
    if (index >= node->children().size()) return ERROR_NO_MORE_ITEMS;
    const LONG copied = CopyName(node->children()[index]->name(), name, chars);
    if (copied == ERROR_SUCCESS) ClearClassAndTime(keyClass, classChars, lastWrite);
    return copied;
  });
}

LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR name, DWORD* chars, DWORD* reserved, DWORD* type,
                   BYTE* data, DWORD* bytes) {
  return UnderRegistryLock([&](RegistryState& state) {
    RegistryNode* node = nullptr;
    const LONG found = ReadTarget(state, key, nullptr, &node);
    if (found != ERROR_SUCCESS) return found;
    if (index >= node->values().size()) return ERROR_NO_MORE_ITEMS;
    const RegistryValue& value = node->values()[index];
    const LONG copied = CopyName(value.name, name, chars);
    if (copied != ERROR_SUCCESS) return copied;
    return CopyData(value, type, data, bytes);
  });
}

LONG RegQueryInfoKeyW(HKEY key, LPWSTR keyClass, DWORD* classChars, DWORD* reserved, DWORD* subKeys,
                      DWORD* maxSubKeyChars, DWORD* maxClassChars, DWORD* values,
                      DWORD* maxValueNameChars, DWORD* maxValueBytes,
                      DWORD* securityDescriptorBytes, FILETIME* lastWrite) {
  return UnderRegistryLock([&](RegistryState& state) {
    RegistryNode* node = nullptr;
    const LONG found = ReadTarget(state, key, nullptr, &node);
    if (found != ERROR_SUCCESS) return found;
    size_t longestKey = 0;
    for (const auto& child : node->children())
      longestKey = std::max(longestKey, child->name().size());
    size_t longestName = 0;
    size_t largest = 0;
    for (const RegistryValue& value : node->values()) {
      longestName = std::max(longestName, value.name.size());
      largest = std::max(largest, value.data.size());
    }
    ClearClassAndTime(keyClass, classChars, lastWrite);
    if (subKeys) *subKeys = static_cast<DWORD>(node->children().size());
    if (maxSubKeyChars) *maxSubKeyChars = static_cast<DWORD>(longestKey);
    if (maxClassChars) *maxClassChars = 0;
    if (values) *values = static_cast<DWORD>(node->values().size());
    if (maxValueNameChars) *maxValueNameChars = static_cast<DWORD>(longestName);
    if (maxValueBytes) *maxValueBytes = static_cast<DWORD>(largest);
    if (securityDescriptorBytes) *securityDescriptorBytes = 0;
    return ERROR_SUCCESS;
  });
}
