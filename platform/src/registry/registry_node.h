// One key of the in-memory registry tree: its name as created, its subkeys in creation order and
// its named values in the order they were first set. Names compare without regard to case.
#pragma once
#include <platform/registry.h>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform::registry {

// The form of a key or value name under which names that differ only in case are equal.
std::wstring FoldName(std::wstring_view name);
bool NamesEqual(std::wstring_view a, std::wstring_view b);

// A key path below a root: one name per level, never empty names.
using KeyPath = std::vector<std::wstring>;
// Keys nest at most this deep below a root, which also bounds every walk down the tree.
inline constexpr size_t kMaxKeyDepth = 512;

// Splits "a\b\c" into its names; a leading and a trailing '\' are tolerated, a null or empty text
// is the empty path. False for an empty name between two separators or a path deeper than
// kMaxKeyDepth.
bool SplitKeyPath(LPCWSTR text, KeyPath* path);
// True when `path` is `prefix` or lies below it.
bool PathStartsWith(const KeyPath& path, const KeyPath& prefix);

struct RegistryValue {
  std::wstring name;
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};

class RegistryNode {
 public:
  explicit RegistryNode(std::wstring name) : name_(std::move(name)) {}
  RegistryNode(const RegistryNode&) = delete;
  RegistryNode& operator=(const RegistryNode&) = delete;

  const std::wstring& name() const { return name_; }
  const std::vector<std::unique_ptr<RegistryNode>>& children() const { return children_; }
  const std::vector<RegistryValue>& values() const { return values_; }

  RegistryNode* FindChild(std::wstring_view name) const;
  // The existing child of that name, else a new last child; `created` tells which.
  RegistryNode* FindOrAddChild(std::wstring_view name, bool* created);
  // Removes the child with everything below it; false when there is none.
  bool RemoveChild(std::wstring_view name);
  // The key at `path` below this one, null when some level is missing.
  RegistryNode* Find(const KeyPath& path);

  const RegistryValue* FindValue(std::wstring_view name) const;
  // Replaces the data of an existing value (keeping its place and name) or adds a new last value.
  void SetValue(std::wstring_view name, DWORD type, std::vector<BYTE> data);
  bool RemoveValue(std::wstring_view name);

 private:
  std::wstring name_;
  std::vector<std::unique_ptr<RegistryNode>> children_;
  std::unordered_map<std::wstring, RegistryNode*> childIndex_;  // folded name -> child
  std::vector<RegistryValue> values_;
};

}  // namespace platform::registry
