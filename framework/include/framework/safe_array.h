// Holds the SAFEARRAY inside a VARIANT locked for a scope. Only a variant that carries VT_ARRAY is
// locked (through the pointer when it also carries VT_BYREF); any other variant is left alone.
#pragma once
#include <platform/oleauto.h>

namespace framework {

class SafeArray {
 public:
  explicit SafeArray(const VARIANT& variant);
  ~SafeArray();
  SafeArray(const SafeArray&) = delete;
  SafeArray& operator=(const SafeArray&) = delete;

  // The locked array, or null when the variant holds none.
  SAFEARRAY* get() const { return locked_ ? array_ : nullptr; }
  bool locked() const { return locked_; }

 private:
  VARTYPE vt_;
  SAFEARRAY* array_ = nullptr;
  bool locked_ = false;
};

}  // namespace framework
