// StringHash: a table of values keyed by wide text, hashed with HashProc; keys compare exactly.
#pragma once
#include <string>
#include <unordered_map>

#include <zyqcore/hash_proc.h>

template <class Value>
class StringHash {
 public:
  // The value stored under the key; false (value untouched) when there is none.
  bool Lookup(const wchar_t* key, Value& value) const {
    const auto found = entries_.find(key ? key : L"");
    if (found == entries_.end()) return false;
    value = found->second;
    return true;
  }
  // Stores the value under the key, replacing what the key held.
  void SetAt(const wchar_t* key, Value value) { entries_[key ? key : L""] = value; }
  // Removes the key; false when it was not there.
  bool RemoveKey(const wchar_t* key) { return entries_.erase(key ? key : L"") > 0; }
  void RemoveAll() { entries_.clear(); }
  int GetCount() const { return static_cast<int>(entries_.size()); }
  // Calls visit(key, value) for every entry, in no particular order.
  template <class Visit>
  void ForEach(Visit visit) const {
    for (const auto& [key, value] : entries_) visit(key.c_str(), value);
  }

 private:
  struct Hash {
    size_t operator()(const std::wstring& key) const { return HashProc(key.c_str()); }
  };
  std::unordered_map<std::wstring, Value, Hash> entries_;
};
