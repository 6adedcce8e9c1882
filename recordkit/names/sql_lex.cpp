#include "names/sql_lex.h"

#include <platform/text.h>

#include <cwchar>
#include <cwctype>
#include <iterator>

namespace recordkit {

namespace SqlLex {

namespace {

// In ascending order, compared without regard to case.
constexpr const wchar_t* kSqlKeywords[] = {L"ALL",   L"EXCEPT", L"INTERSECT",
                                           L"MINUS", L"SELECT", L"UNION"};

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

bool EndsWord(wchar_t c) {
  return c == 0 || std::iswspace(static_cast<wint_t>(c)) ||
         std::wcschr(L"\"'()*+,-./;<=>?|", c) != nullptr;
}

// Collects characters into the token; false once the token would exceed its limit.
class TokenWriter {
 public:
  explicit TokenWriter(wchar_t* token) : token_(token) { token_[0] = 0; }
  bool Put(wchar_t c) {
    if (length_ >= kMaxToken) return false;
    token_[length_++] = c;
    token_[length_] = 0;
    return true;
  }
  bool Put(const wchar_t* from, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
      if (!Put(from[i])) return false;
    }
    return true;
  }

 private:
  wchar_t* token_;
  int32_t length_ = 0;
};

// Characters up to a closing delimiter, which is consumed; with `doubled`, two delimiters in a
// row stand for one. Answers the characters used, or -1 without a closing delimiter.
int32_t ReadDelimited(const wchar_t* p, int32_t left, wchar_t close, bool doubled,
                      TokenWriter* out) {
  for (int32_t i = 1; i < left; ++i) {
    if (p[i] == 0) return -1;
    if (p[i] != close) {
      if (!out->Put(p[i])) return -1;
      continue;
    }
    if (doubled && i + 1 < left && p[i + 1] == close) {
      if (!out->Put(close)) return -1;
      ++i;
      continue;
    }
    return i + 1;
  }
  return -1;
}

// A number: digits with at most one decimal point, then an optional exponent. -1 when invalid.
int32_t ReadNumber(const wchar_t* p, int32_t left) {
  int32_t i = 0;
  bool point = false;
  for (; i < left && (IsDigit(p[i]) || p[i] == L'.'); ++i) {
    if (p[i] == L'.') {
      if (point) return -1;
      point = true;
    }
  }
  if (i < left && std::wcschr(L"EeDd", p[i]) && p[i] != 0) {
    int32_t j = i + 1;
    if (j < left && (p[j] == L'+' || p[j] == L'-')) ++j;
    if (j < left && IsDigit(p[j])) {
      while (j < left && IsDigit(p[j])) ++j;
      i = j;
    }
  }
  return i;
}

}  // namespace

TokenClass KeywordOrIdentifier(const wchar_t* token) {
  for (const wchar_t* keyword : kSqlKeywords) {
    int order = _wcsicmp(token, keyword);
    if (order == 0) return kKeyword;
    if (order < 0) break;
  }
  return kWord;
}

bool GetToken(const wchar_t* position, int32_t left, wchar_t* token, TokenClass* tokenClass,
              const wchar_t** next, int32_t* nextLeft) {
  TokenWriter out(token);
  const wchar_t* p = position;
  while (left > 0 && *p != 0 && std::iswspace(static_cast<wint_t>(*p))) {
    ++p;
    --left;
  }
  *next = p;
  *nextLeft = left;
  if (left <= 0 || *p == 0) {
    *tokenClass = kEnd;
    return true;
  }
  const wchar_t c = *p;
  const wchar_t following = left > 1 ? p[1] : 0;
  int32_t used = 0;
  TokenClass found = kOperator;
  if (std::wcschr(L"!#%&@[]^}~`", c)) return false;
  if (std::wcschr(L"()*+,=?", c)) {
    used = 1;
  } else if (c == L';') {
    used = 1;
    found = kSeparator;
  } else if (c == L'-' || c == L'/') {
    bool comment = (c == L'-' && following == L'-') || (c == L'/' && following == L'*');
    used = comment ? 2 : 1;
    found = comment ? kCommentOrEscape : kOperator;
  } else if (c == L'<') {
    used = following == L'=' || following == L'>' ? 2 : 1;
  } else if (c == L'>') {
    used = following == L'=' ? 2 : 1;
  } else if (c == L'|') {
    if (following != L'|') return false;
    used = 2;
  } else if (c == L'.' && !IsDigit(following)) {
    used = 1;
  } else if (IsDigit(c) || c == L'.') {
    used = ReadNumber(p, left);
    found = kNumber;
  } else if (c == L'\'') {
    used = ReadDelimited(p, left, L'\'', true, &out);
    found = kString;
  } else if (c == L'"') {
    used = ReadDelimited(p, left, L'"', false, &out);
    found = kQuotedName;
    if (used == 2) return false;  // an empty quoted name
  } else if (c == L'{') {
    used = ReadDelimited(p, left, L'}', false, &out);
    found = kCommentOrEscape;
  } else {
    while (used < left && !EndsWord(p[used])) ++used;
    found = kWord;
  }
  if (used <= 0) return false;
  if (found != kString && found != kQuotedName && found != kCommentOrEscape && !out.Put(p, used))
    return false;
  if (found == kWord) found = KeywordOrIdentifier(token);
  *tokenClass = found;
  *next = p + used;
  *nextLeft = left - used;
  return true;
}

}  // namespace SqlLex

}  // namespace recordkit
