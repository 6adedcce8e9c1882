// Case-insensitive comparison and multibyte conversion over the C library, always in UTF-8 whatever
// the process locale is.
#include <wchar.h>
#include <wctype.h>

#include <cctype>
#include <climits>
#include <cstring>

#include <platform/text.h>

#include "system/text_convert.h"

namespace platform {

locale_t Utf8Locale() {
  static const locale_t locale = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    if (!l) l = newlocale(LC_CTYPE_MASK, "en_US.UTF-8", locale_t{});
    return l;
  }();
  return locale;
}

namespace {

// Runs the C library's conversions under the UTF-8 locale for this thread only.
class Utf8Scope {
 public:
  Utf8Scope() : previous_(Utf8Locale() ? uselocale(Utf8Locale()) : locale_t{}) {}
  ~Utf8Scope() {
    if (previous_) uselocale(previous_);
  }
  Utf8Scope(const Utf8Scope&) = delete;
  Utf8Scope& operator=(const Utf8Scope&) = delete;

 private:
  locale_t previous_;
};

wint_t Lower(wchar_t c) {
  locale_t l = Utf8Locale();
  return l ? towlower_l(static_cast<wint_t>(c), l) : towlower(static_cast<wint_t>(c));
}

}  // namespace

std::optional<std::string> ToUtf8(std::wstring_view text) {
  Utf8Scope scope;
  std::string out;
  out.reserve(text.size());
  mbstate_t state{};
  char buffer[MB_LEN_MAX];
  for (wchar_t c : text) {
    if (c == L'\0') {
      out.push_back('\0');
      continue;
    }
    size_t n = wcrtomb(buffer, c, &state);
    if (n == static_cast<size_t>(-1)) return std::nullopt;
    out.append(buffer, n);
  }
  return out;
}

std::optional<std::wstring> FromUtf8(std::string_view text) {
  Utf8Scope scope;
  std::wstring out;
  out.reserve(text.size());
  mbstate_t state{};
  size_t i = 0;
  while (i < text.size()) {
    wchar_t c = 0;
    size_t n = mbrtowc(&c, text.data() + i, text.size() - i, &state);
    if (n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2)) return std::nullopt;
    if (n == 0) n = 1;  // an embedded NUL byte
    out.push_back(c);
    i += n;
  }
  return out;
}

}  // namespace platform

int _wcsicmp(const wchar_t* a, const wchar_t* b) {
  return _wcsnicmp(a, b, static_cast<size_t>(-1));
}

int _wcsnicmp(const wchar_t* a, const wchar_t* b, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    wint_t x = platform::Lower(a[i]);
    wint_t y = platform::Lower(b[i]);
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
  return 0;
}

int _stricmp(const char* a, const char* b) {
  for (;; ++a, ++b) {
    int x = std::tolower(static_cast<unsigned char>(*a));
    int y = std::tolower(static_cast<unsigned char>(*b));
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
}

wchar_t* _wcsupr(wchar_t* text) {
  if (!text) return text;
  locale_t l = platform::Utf8Locale();
  for (wchar_t* p = text; *p; ++p) {
    *p = static_cast<wchar_t>(l ? towupper_l(static_cast<wint_t>(*p), l)
                                : towupper(static_cast<wint_t>(*p)));
  }
  return text;
}

wchar_t* _wcslwr(wchar_t* text) {
  if (!text) return text;
  for (wchar_t* p = text; *p; ++p) *p = static_cast<wchar_t>(platform::Lower(*p));
  return text;
}

size_t Mwmbstowcs(wchar_t* dest, const char* source, size_t count) {
  if (!source) return static_cast<size_t>(-1);
  platform::Utf8Scope scope;
  mbstate_t state{};
  const char* p = source;
  return mbsrtowcs(dest, &p, dest ? count : 0, &state);
}

size_t Mwwcstombs(char* dest, const wchar_t* source, size_t count) {
  if (!source) return static_cast<size_t>(-1);
  platform::Utf8Scope scope;
  mbstate_t state{};
  const wchar_t* p = source;
  return wcsrtombs(dest, &p, dest ? count : 0, &state);
}
