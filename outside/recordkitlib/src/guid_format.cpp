#include "recordkitlib/guid_format.h"

#include <cwctype>

namespace recordkitlib {

namespace RecordkitUtil {

bool ValidateGuidFormat(const wchar_t* text) {
  // Positions of the dashes inside the braces; every other inner position is a hexadecimal digit.
  static constexpr wchar_t kPattern[] = L"{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}";
  if (!text) return false;
  size_t i = 0;
  for (; kPattern[i]; ++i) {
    const wchar_t c = text[i];
    if (!c) return false;
    if (kPattern[i] == L'x') {
      if (!std::iswxdigit(static_cast<wint_t>(c)) || c > 0x7F) return false;
    } else if (c != kPattern[i]) {
      return false;
    }
  }
  return text[i] == 0;
}

}  // namespace RecordkitUtil

}  // namespace recordkitlib
