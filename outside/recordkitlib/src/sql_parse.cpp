#include <recordkitlib/sql_parse.h>

#include <cwctype>
#include <vector>

namespace recordkitlib {

namespace SqlParse {

namespace {
bool SameChar(wchar_t a, wchar_t b, bool caseSensitive) {
  if (a == b) return true;
  return !caseSensitive &&
         std::towlower(static_cast<wint_t>(a)) == std::towlower(static_cast<wint_t>(b));
}
}  // namespace

int PatternMatch(const wchar_t* text, int32_t textLength, const wchar_t* pattern,
                 int32_t patternLength, bool caseSensitive, wchar_t escape) {
  if (textLength < 0 || patternLength < 0) return 0;
  if ((textLength && !text) || (patternLength && !pattern)) return 0;
  // Iterative matching with one backtrack point for the last '%': linear in practice and never
  // recursive, whatever the pattern.
  int32_t t = 0, p = 0, starP = -1, starT = 0;
  while (t < textLength) {
    if (p < patternLength) {
      wchar_t pc = pattern[p];
      if (escape && pc == escape && p + 1 < patternLength) {
        if (SameChar(pattern[p + 1], text[t], caseSensitive)) {
          p += 2;
          ++t;
          continue;
        }
      } else if (pc == L'%') {
        starP = p++;
        starT = t;
        continue;
      } else if (pc == L'_' || SameChar(pc, text[t], caseSensitive)) {
        ++p;
        ++t;
        continue;
      }
    }
    if (starP < 0) return 0;
    p = starP + 1;
    t = ++starT;
  }
  while (p < patternLength && pattern[p] == L'%') ++p;
  return p == patternLength ? 1 : 0;
}

int lstrncmp_pad(const wchar_t* a, const wchar_t* b, int32_t count) {
  bool aEnded = !a, bEnded = !b;
  for (int32_t i = 0; i < count; ++i) {
    wchar_t ca = aEnded ? L' ' : a[i];
    if (!aEnded && ca == 0) {
      aEnded = true;
      ca = L' ';
    }
    wchar_t cb = bEnded ? L' ' : b[i];
    if (!bEnded && cb == 0) {
      bEnded = true;
      cb = L' ';
    }
    if (aEnded && bEnded) return 0;
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return 0;
}

}  // namespace SqlParse

}  // namespace recordkitlib
