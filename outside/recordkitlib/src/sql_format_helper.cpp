#include <recordkitlib/sql_format_helper.h>

#include <recordkitlib/sql_node.h>
#include <zyqcore/string.h>

#include "sql_lexer.h"

#include <charconv>
#include <cwchar>

namespace recordkitlib {

void SqlFormatHelper::Append(const SqlNode* node, std::wstring& text) {
  if (node) node->Format(*this, text);
}

void SqlFormatHelper::Append(const SqlNode* node, String& text) {
  std::wstring part;
  Append(node, part);
  text += part.c_str();
}

void SqlFormatHelper::AppendOperand(const SqlNode* node, int32_t precedence, bool strict,
                                    std::wstring& text) {
  if (!node) return;
  int32_t own = node->GetPrecedence();
  bool parentheses = own < precedence || (strict && own == precedence);
  if (parentheses) text += L'(';
  node->Format(*this, text);
  if (parentheses) text += L')';
}

void SqlFormatHelper::AppendName(const std::wstring& name, std::wstring& text) {
  if (SqlLexer::IsPlainName(name)) {
    text += name;
    return;
  }
  text += L'"';
  for (wchar_t ch : name) {
    if (ch == L'"') text += L'"';
    text += ch;
  }
  text += L'"';
}

void SqlFormatHelper::AppendQualifiedName(const std::wstring& name, std::wstring& text) {
  bool emptyPart = name.empty() || name.front() == L'.' || name.back() == L'.' ||
                   name.find(L"..") != std::wstring::npos;
  if (emptyPart) {
    AppendName(name, text);
    return;
  }
  size_t begin = 0;
  for (;;) {
    size_t dot = name.find(L'.', begin);
    AppendName(name.substr(begin, dot == std::wstring::npos ? dot : dot - begin), text);
    if (dot == std::wstring::npos) return;
    text += L'.';
    begin = dot + 1;
  }
}

void SqlFormatHelper::AppendText(std::wstring_view value, std::wstring& text) {
  text += L'\'';
  for (wchar_t ch : value) {
    if (ch == L'\'') text += L'\'';
    text += ch;
  }
  text += L'\'';
}

void SqlFormatHelper::AppendNumber(double value, std::wstring& text) {
  // The shortest form that reads back exactly, whatever the process's locale.
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  for (const char* p = buffer; p < result.ptr; ++p) text += static_cast<wchar_t>(*p);
}

void SqlFormatHelper::AppendDate(double value, std::wstring& text) {
  int32_t y, mo, d, h, mi, s, ms;
  SqlLexer::SplitDate(value, y, mo, d, h, mi, s, ms);
  wchar_t buffer[64];
  if (h == 0 && mi == 0 && s == 0 && ms == 0) {
    std::swprintf(buffer, 64, L"DATE '%04d-%02d-%02d'", y, mo, d);
  } else if (ms == 0) {
    std::swprintf(buffer, 64, L"DATE '%04d-%02d-%02d %02d:%02d:%02d'", y, mo, d, h, mi, s);
  } else {
    std::swprintf(buffer, 64, L"DATE '%04d-%02d-%02d %02d:%02d:%02d.%03d'", y, mo, d, h, mi, s, ms);
  }
  text += buffer;
}

}  // namespace recordkitlib
