// A registry key held open for a scope, and the small writes that registration makes.
#pragma once
#include <string>

#include <platform/guid.h>
#include <platform/registry.h>

namespace framework {

class RegKey {
 public:
  RegKey() = default;
  ~RegKey() { Close(); }
  RegKey(const RegKey&) = delete;
  RegKey& operator=(const RegKey&) = delete;

  // Creates (or opens) the key with an empty class string, non-volatile, for reading and writing.
  bool Create(HKEY root, const std::wstring& path);
  bool Open(HKEY root, const std::wstring& path, REGSAM access);
  // Sets a REG_SZ value (null or empty name: the default value), terminator included.
  bool SetString(const wchar_t* name, const std::wstring& value);
  void Close();
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

// Creates the key and sets its default value.
bool SetKeyValue(HKEY root, const std::wstring& path, const std::wstring& value);
// The braced form of an identifier ("" when it cannot be written).
std::wstring Braced(REFGUID guid);

}  // namespace framework
