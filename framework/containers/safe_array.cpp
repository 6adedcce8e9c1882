#include <framework/safe_array.h>

namespace framework {

SafeArray::SafeArray(const VARIANT& variant) : vt_(variant.vt) {
  if (!(vt_ & VT_ARRAY)) return;
  if (vt_ & VT_BYREF) {
    array_ = variant.pparray ? *variant.pparray : nullptr;
  } else {
    array_ = variant.parray;
  }
  locked_ = array_ && SUCCEEDED(SafeArrayLock(array_));
}

SafeArray::~SafeArray() {
  if (locked_) SafeArrayUnlock(array_);
}

}  // namespace framework
