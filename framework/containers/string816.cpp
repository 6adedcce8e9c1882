#include <framework/string816.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>

#include <platform/text.h>
#include <zyqcore/locale.h>

namespace framework {

namespace {

// Primary languages whose multibyte forms take up to two bytes a character when the conversion
// cannot be measured.
constexpr LANGID kChinese = 0x04;
constexpr LANGID kJapanese = 0x11;
constexpr LANGID kKorean = 0x12;

}  // namespace

String816::~String816() {
  if (fromWide_) {
    std::free(narrow_);
  } else {
    std::free(wide_);
  }
}

String816::operator const wchar_t*() {
  if (wide_ || fromWide_ || !narrow_) return wide_;
  size_t n = std::strlen(narrow_) + 1;
  auto* wide = static_cast<wchar_t*>(std::malloc(n * sizeof(wchar_t)));
  if (!wide) return nullptr;
  if (Mwmbstowcs(wide, narrow_, n) == static_cast<size_t>(-1)) {
    std::free(wide);
    return nullptr;
  }
  wide[n - 1] = L'\0';
  wide_ = wide;
  return wide_;
}

String816::operator const char*() {
  if (narrow_ || !fromWide_ || !wide_) return narrow_;
  size_t measured = Mwwcstombs(nullptr, wide_, 0);
  size_t n;
  if (measured != static_cast<size_t>(-1)) {
    n = measured + 1;
  } else {
    LANGID language = OVIXLocale::GetLangID();
    bool wideLanguage = language == kChinese || language == kJapanese || language == kKorean;
    n = std::wcslen(wide_) * (wideLanguage ? 2 : 1) + 1;
  }
  auto* narrow = static_cast<char*>(std::malloc(n));
  if (!narrow) return nullptr;
  if (Mwwcstombs(narrow, wide_, n) == static_cast<size_t>(-1)) narrow[0] = '\0';
  narrow[n - 1] = '\0';
  narrow_ = narrow;
  return narrow_;
}

}  // namespace framework
