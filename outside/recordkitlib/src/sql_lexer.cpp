#include "sql_lexer.h"

#include <platform/oleauto.h>

#include <charconv>
#include <cmath>
#include <cwctype>
#include <string>

namespace recordkitlib {

namespace {

// The words of the grammar that plain names must not be, every one a keyword the dialect lists
// (GetKeywords). INDEX is not among them: it follows only CREATE [UNIQUE] and DROP, where no name
// stands, and tables have columns named "index".
constexpr const wchar_t* kReserved[] = {
    L"ADD",     L"ALL",    L"ALTER",  L"AND",    L"AS",      L"ASC",    L"BETWEEN", L"BY",
    L"COLLATE", L"COLUMN", L"CREATE", L"CROSS",  L"DEFAULT", L"DELETE", L"DESC",    L"DISTINCT",
    L"DROP",    L"ESCAPE", L"EXISTS", L"FROM",   L"FULL",    L"GROUP",  L"HAVING",  L"IN",
    L"INNER",   L"INSERT", L"INTO",   L"IS",     L"JOIN",    L"LEFT",   L"LIKE",    L"NOT",
    L"NULL",    L"ON",     L"OR",     L"ORDER",  L"OUTER",   L"RIGHT",  L"SELECT",  L"SET",
    L"TABLE",   L"UNION",  L"UNIQUE", L"UPDATE", L"VALUES",  L"WHERE",
};

bool IsSpace(wchar_t ch) {
  return ch == L' ' || ch == L'\t' || ch == L'\n' || ch == L'\r' || ch == L'\f' || ch == L'\v';
}

bool IsDigit(wchar_t ch) { return ch >= L'0' && ch <= L'9'; }

// Reads exactly `count` digits at `i`.
bool Digits(const std::wstring& text, size_t& i, int count, int32_t& value) {
  value = 0;
  for (int k = 0; k < count; ++k, ++i) {
    if (i >= text.size() || !IsDigit(text[i])) return false;
    value = value * 10 + (text[i] - L'0');
  }
  return true;
}

}  // namespace

bool SqlLexer::IsNameStart(wchar_t ch) {
  return (ch >= L'A' && ch <= L'Z') || (ch >= L'a' && ch <= L'z') || ch == L'_' ||
         (ch >= 0x80 && !IsSpace(ch) && ch != 0xA0 && ch != 0xFEFF);
}

bool SqlLexer::IsNameChar(wchar_t ch) { return IsNameStart(ch) || IsDigit(ch); }

bool SqlLexer::IsReserved(const std::wstring& word) {
  for (const wchar_t* reserved : kReserved) {
    size_t i = 0;
    for (; i < word.size() && reserved[i]; ++i) {
      if (std::towupper(static_cast<wint_t>(word[i])) != static_cast<wint_t>(reserved[i])) break;
    }
    if (i == word.size() && !reserved[i]) return true;
  }
  return false;
}

bool SqlLexer::IsPlainName(const std::wstring& name) {
  if (name.empty() || !IsNameStart(name[0])) return false;
  for (wchar_t ch : name) {
    if (!IsNameChar(ch)) return false;
  }
  return !IsReserved(name);
}

std::vector<SqlLexeme> SqlLexer::Split(const std::wstring& text) {
  std::vector<SqlLexeme> out;
  size_t i = 0, n = text.size();
  auto fail = [&](size_t at, const wchar_t* reason) {
    out.push_back({SqlToken::Error, static_cast<int32_t>(at), reason, 0});
    return out;
  };
  while (i < n) {
    wchar_t ch = text[i];
    if (IsSpace(ch)) {
      ++i;
      continue;
    }
    size_t start = i;
    SqlLexeme lexeme;
    lexeme.position = static_cast<int32_t>(start);
    if (IsNameStart(ch)) {
      while (i < n && IsNameChar(text[i])) ++i;
      lexeme.token = SqlToken::Name;
      lexeme.text = text.substr(start, i - start);
    } else if (ch == L'"' || ch == L'\'') {
      wchar_t quote = ch;
      ++i;
      for (;;) {
        if (i >= n) {
          return fail(start,
                      quote == L'"' ? L"a delimited name is not closed" : L"a text is not closed");
        }
        if (text[i] == quote) {
          if (i + 1 < n && text[i + 1] == quote) {
            lexeme.text += quote;
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        lexeme.text += text[i++];
      }
      if (quote == L'"' && lexeme.text.empty()) return fail(start, L"a delimited name is empty");
      lexeme.token = quote == L'"' ? SqlToken::DelimitedName : SqlToken::Text;
    } else if (IsDigit(ch) || (ch == L'.' && i + 1 < n && IsDigit(text[i + 1]))) {
      while (i < n && IsDigit(text[i])) ++i;
      if (i < n && text[i] == L'.') {
        ++i;
        while (i < n && IsDigit(text[i])) ++i;
      }
      if (i < n && (text[i] == L'e' || text[i] == L'E')) {
        size_t e = i + 1;
        if (e < n && (text[e] == L'+' || text[e] == L'-')) ++e;
        if (e < n && IsDigit(text[e])) {
          i = e;
          while (i < n && IsDigit(text[i])) ++i;
        }
      }
      if (i < n && IsNameChar(text[i])) return fail(i, L"a number runs into a name");
      std::string digits;
      for (size_t k = start; k < i; ++k) digits += static_cast<char>(text[k]);
      double value = 0;
      auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
      if (result.ec != std::errc() || !std::isfinite(value)) {
        return fail(start, L"a number is out of range");
      }
      lexeme.token = SqlToken::Number;
      lexeme.text = text.substr(start, i - start);
      lexeme.number = value;
    } else if (ch == L'?') {
      ++i;
      lexeme.token = SqlToken::Parameter;
      lexeme.text = L"?";
    } else {
      static const wchar_t* const kTwo[] = {L"<>", L"!=", L"<=", L">=", L"||"};
      lexeme.token = SqlToken::Symbol;
      for (const wchar_t* two : kTwo) {
        if (i + 1 < n && text[i] == two[0] && text[i + 1] == two[1]) {
          lexeme.text = two;
          i += 2;
          break;
        }
      }
      if (lexeme.text.empty()) {
        if (std::wstring(L"=<>+-*/(),.;").find(ch) == std::wstring::npos) {
          return fail(start, L"a character that starts no word or symbol");
        }
        lexeme.text = std::wstring(1, ch);
        ++i;
      }
    }
    out.push_back(std::move(lexeme));
  }
  out.push_back({SqlToken::End, static_cast<int32_t>(n), L"", 0});
  return out;
}

bool SqlLexer::ParseDate(const std::wstring& text, double* date) {
  size_t i = 0;
  int32_t y, mo, d, h = 0, mi = 0, s = 0, ms = 0;
  if (!Digits(text, i, 4, y) || i >= text.size() || text[i++] != L'-' || !Digits(text, i, 2, mo) ||
      i >= text.size() || text[i++] != L'-' || !Digits(text, i, 2, d)) {
    return false;
  }
  if (i < text.size()) {
    if (text[i++] != L' ' || !Digits(text, i, 2, h) || i >= text.size() || text[i++] != L':' ||
        !Digits(text, i, 2, mi)) {
      return false;
    }
    if (i < text.size()) {
      if (text[i++] != L':' || !Digits(text, i, 2, s)) return false;
      if (i < text.size()) {
        if (text[i++] != L'.') return false;
        size_t begin = i;
        int32_t fraction = 0;
        while (i < text.size() && IsDigit(text[i]) && i - begin < 3) {
          fraction = fraction * 10 + (text[i] - L'0');
          ++i;
        }
        if (i == begin || i != text.size()) return false;
        for (size_t k = i - begin; k < 3; ++k) fraction *= 10;
        ms = fraction;
      }
    }
  }
  // The platform's conversion checks the calendar (years 100 to 9999, days of each month).
  SYSTEMTIME time{};
  time.wYear = static_cast<WORD>(y);
  time.wMonth = static_cast<WORD>(mo);
  time.wDay = static_cast<WORD>(d);
  time.wHour = static_cast<WORD>(h);
  time.wMinute = static_cast<WORD>(mi);
  time.wSecond = static_cast<WORD>(s);
  time.wMilliseconds = static_cast<WORD>(ms);
  return SystemTimeToVariantTime(&time, date) != FALSE;
}

void SqlLexer::SplitDate(double date, int32_t& year, int32_t& month, int32_t& day, int32_t& hour,
                         int32_t& minute, int32_t& second, int32_t& millisecond) {
  SYSTEMTIME time{};
  if (!VariantTimeToSystemTime(date, &time)) VariantTimeToSystemTime(0, &time);
  year = time.wYear;
  month = time.wMonth;
  day = time.wDay;
  hour = time.wHour;
  minute = time.wMinute;
  second = time.wSecond;
  millisecond = time.wMilliseconds;
}

}  // namespace recordkitlib
