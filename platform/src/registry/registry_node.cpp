#include "registry/registry_node.h"

#include <algorithm>

namespace platform::registry {

namespace {

// Simple lower-case mapping of the Latin, Greek and Cyrillic letters: names written by the
// system are ASCII, and a fixed table keeps the comparison the same in every process whatever
// locale it runs under.
wchar_t FoldChar(wchar_t c) {
  const auto u = static_cast<uint32_t>(c);
  if (u < 0x80) return (u >= 'A' && u <= 'Z') ? static_cast<wchar_t>(u + 0x20) : c;
  if (u >= 0xC0 && u <= 0xDE && u != 0xD7) return static_cast<wchar_t>(u + 0x20);
  if ((u >= 0x100 && u <= 0x137) || (u >= 0x14A && u <= 0x177)) return static_cast<wchar_t>(u | 1);
  if ((u >= 0x139 && u <= 0x148) || (u >= 0x179 && u <= 0x17E)) {
    return (u & 1) ? static_cast<wchar_t>(u + 1) : c;
  }
  if (u == 0x178) return static_cast<wchar_t>(0xFF);
  if (u >= 0x391 && u <= 0x3A9 && u != 0x3A2) return static_cast<wchar_t>(u + 0x20);
  if (u >= 0x410 && u <= 0x42F) return static_cast<wchar_t>(u + 0x20);
  if (u >= 0x400 && u <= 0x40F) return static_cast<wchar_t>(u + 0x50);
  return c;
}

}  // namespace

std::wstring FoldName(std::wstring_view name) {
  std::wstring folded(name);
  for (wchar_t& c : folded) c = FoldChar(c);
  return folded;
}

bool NamesEqual(std::wstring_view a, std::wstring_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](wchar_t x, wchar_t y) { return x == y || FoldChar(x) == FoldChar(y); });
}

bool SplitKeyPath(LPCWSTR text, KeyPath* path) {
  path->clear();
  if (!text) return true;
  std::wstring_view rest(text);
  if (!rest.empty() && rest.front() == L'\\') rest.remove_prefix(1);
  if (!rest.empty() && rest.back() == L'\\') rest.remove_suffix(1);
  if (rest.empty()) return true;
  while (true) {
    const size_t cut = rest.find(L'\\');
    const std::wstring_view name = rest.substr(0, cut);
    if (name.empty() || path->size() == kMaxKeyDepth) return false;
    path->emplace_back(name);
    if (cut == std::wstring_view::npos) return true;
    rest.remove_prefix(cut + 1);
  }
}

bool PathStartsWith(const KeyPath& path, const KeyPath& prefix) {
  if (prefix.size() > path.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (!NamesEqual(path[i], prefix[i])) return false;
  }
  return true;
}

RegistryNode* RegistryNode::FindChild(std::wstring_view name) const {
  const auto found = childIndex_.find(FoldName(name));
  return found == childIndex_.end() ? nullptr : found->second;
}

RegistryNode* RegistryNode::FindOrAddChild(std::wstring_view name, bool* created) {
  std::wstring folded = FoldName(name);
  if (const auto found = childIndex_.find(folded); found != childIndex_.end()) {
    *created = false;
    return found->second;
  }
  children_.push_back(std::make_unique<RegistryNode>(std::wstring(name)));
  RegistryNode* child = children_.back().get();
  childIndex_.emplace(std::move(folded), child);
  *created = true;
  return child;
}

bool RegistryNode::RemoveChild(std::wstring_view name) {
  const auto found = childIndex_.find(FoldName(name));
  if (found == childIndex_.end()) return false;
  RegistryNode* child = found->second;
  childIndex_.erase(found);
  std::erase_if(children_,
                [child](const std::unique_ptr<RegistryNode>& c) { return c.get() == child; });
  return true;
}

RegistryNode* RegistryNode::Find(const KeyPath& path) {
  RegistryNode* node = this;
  for (const std::wstring& name : path) {
    node = node->FindChild(name);
    if (!node) return nullptr;
  }
  return node;
}

const RegistryValue* RegistryNode::FindValue(std::wstring_view name) const {
  for (const RegistryValue& value : values_) {
    if (NamesEqual(value.name, name)) return &value;
  }
  return nullptr;
}

void RegistryNode::SetValue(std::wstring_view name, DWORD type, std::vector<BYTE> data) {
  for (RegistryValue& value : values_) {
    if (NamesEqual(value.name, name)) {
      value.type = type;
      value.data = std::move(data);
      return;
    }
  }
  values_.push_back(RegistryValue{std::wstring(name), type, std::move(data)});
}

bool RegistryNode::RemoveValue(std::wstring_view name) {
  return std::erase_if(values_,
                       [name](const RegistryValue& v) { return NamesEqual(v.name, name); }) > 0;
}

}  // namespace platform::registry
