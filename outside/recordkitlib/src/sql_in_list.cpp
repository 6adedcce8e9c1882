#include <recordkitlib/sql_in_list.h>

#include <cwctype>

namespace recordkitlib {

namespace sql_in_list {

namespace {

bool IsNumber(const std::wstring& text) {
  size_t i = 0, n = text.size();
  if (i < n && (text[i] == L'+' || text[i] == L'-')) ++i;
  size_t digits = 0;
  while (i < n && std::iswdigit(text[i])) ++i, ++digits;
  if (i < n && text[i] == L'.') {
    ++i;
    while (i < n && std::iswdigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < n && (text[i] == L'e' || text[i] == L'E')) {
    ++i;
    if (i < n && (text[i] == L'+' || text[i] == L'-')) ++i;
    size_t exponent = 0;
    while (i < n && std::iswdigit(text[i])) ++i, ++exponent;
    if (exponent == 0) return false;
  }
  return i == n;
}

bool IsQuotedText(const std::wstring& text) {
  if (text.size() < 2 || text.front() != L'\'' || text.back() != L'\'') return false;
  for (size_t i = 1; i + 1 < text.size(); ++i) {
    if (text[i] == L'\0') return false;
    if (text[i] != L'\'') continue;
    // A quote inside the text stands only as the first of a doubled pair.
    if (i + 2 >= text.size() || text[i + 1] != L'\'') return false;
    ++i;
  }
  return true;
}

bool IsNameStart(wchar_t ch) {
  return (ch >= L'A' && ch <= L'Z') || (ch >= L'a' && ch <= L'z') || ch == L'_';
}

bool IsNamePart(const std::wstring& name, size_t begin, size_t end) {
  if (begin == end || !IsNameStart(name[begin])) return false;
  for (size_t i = begin; i < end; ++i) {
    if (!IsNameStart(name[i]) && !(name[i] >= L'0' && name[i] <= L'9')) return false;
  }
  return true;
}

}  // namespace

bool IsPlainName(const std::wstring& name, bool qualified) {
  size_t begin = 0;
  for (;;) {
    size_t dot = qualified ? name.find(L'.', begin) : std::wstring::npos;
    size_t end = dot == std::wstring::npos ? name.size() : dot;
    if (!IsNamePart(name, begin, end)) return false;
    if (dot == std::wstring::npos) return true;
    begin = dot + 1;
  }
}

bool IsLiteral(const std::wstring& text) { return IsNumber(text) || IsQuotedText(text); }

std::wstring ValueClause(const std::wstring& key, const std::vector<std::wstring>& values,
                         size_t first, size_t count) {
  std::wstring clause = key + L" IN ( ";
  for (size_t i = first; i < first + count && i < values.size(); ++i) {
    if (i > first) clause += L", ";
    clause += values[i];
  }
  return clause + L" )";
}

std::vector<std::wstring> IdClauses(const std::wstring& field, const std::vector<LONG>& ids,
                                    size_t perClause, size_t maxChars) {
  std::vector<std::wstring> clauses;
  if (perClause == 0) return clauses;
  const std::wstring head = field + L" IN ( ";
  const std::wstring tail = L" ) ";
  std::wstring clause;
  size_t inClause = 0;
  for (LONG id : ids) {
    std::wstring item = std::to_wstring(id);
    bool fits = inClause < perClause && clause.size() + 2 + item.size() + tail.size() <= maxChars;
    if (inClause > 0 && !fits) {
      clauses.push_back(clause + tail);
      inClause = 0;
    }
    if (inClause == 0) {
      clause = head + item;
      if (clause.size() + tail.size() > maxChars) return {};
    } else {
      clause += L", " + item;
    }
    ++inClause;
  }
  if (inClause > 0) clauses.push_back(clause + tail);
  return clauses;
}

}  // namespace sql_in_list

}  // namespace recordkitlib
