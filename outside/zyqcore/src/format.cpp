#include "format.h"

#include <cwchar>
#include <vector>

namespace zyqcore {

namespace {

bool IsFlag(wchar_t c) { return c == L'-' || c == L'+' || c == L' ' || c == L'#' || c == L'0'; }
bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

}  // namespace

std::wstring TranslateFormat(const wchar_t* format) {
  std::wstring out;
  if (!format) return out;
  const wchar_t* p = format;
  while (*p) {
    if (*p != L'%') {
      out += *p++;
      continue;
    }
    out += *p++;
    if (*p == L'%') {
      out += *p++;
      continue;
    }
    // Flags, width and precision pass through unchanged.
    while (IsFlag(*p)) out += *p++;
    while (IsDigit(*p) || *p == L'*') out += *p++;
    if (*p == L'.') {
      out += *p++;
      while (IsDigit(*p) || *p == L'*') out += *p++;
    }
    // Length modifier of the original platform.
    enum class Size {
      None,
      Short,
      Char,
      Long,
      LongLong,
      LongDouble,
      Wide,
      Native
    } size = Size::None;
    wchar_t native = 0;
    if (p[0] == L'I' && p[1] == L'6' && p[2] == L'4') {
      size = Size::LongLong;
      p += 3;
    } else if (p[0] == L'I' && p[1] == L'3' && p[2] == L'2') {
      p += 3;
    } else if (p[0] == L'l' && p[1] == L'l') {
      size = Size::LongLong;
      p += 2;
    } else if (p[0] == L'h' && p[1] == L'h') {
      size = Size::Char;
      p += 2;
    } else if (*p == L'l') {
      size = Size::Long;
      ++p;
    } else if (*p == L'h') {
      size = Size::Short;
      ++p;
    } else if (*p == L'w') {
      size = Size::Wide;
      ++p;
    } else if (*p == L'L') {
      size = Size::LongDouble;
      ++p;
    } else if (*p == L'z' || *p == L'j' || *p == L't') {
      // The C library's own size modifiers pass through.
      size = Size::Native;
      native = *p++;
    }
    const wchar_t conv = *p;
    if (!conv) break;
    ++p;
    switch (conv) {
      case L's':
      case L'c':
        // Wide unless marked short.
        if (size != Size::Short) out += L'l';
        out += conv;
        break;
      case L'S':
      case L'C':
        // Narrow unless marked long or wide.
        if (size == Size::Long || size == Size::Wide) out += L'l';
        out += static_cast<wchar_t>(conv == L'S' ? L's' : L'c');
        break;
      case L'd':
      case L'i':
      case L'u':
      case L'x':
      case L'X':
      case L'o':
        if (size == Size::LongLong)
          out += L"ll";
        else if (size == Size::Native)
          out += native;
        else if (size == Size::Short)
          out += L'h';
        else if (size == Size::Char)
          out += L"hh";
        out += conv;
        break;
      case L'f':
      case L'F':
      case L'e':
      case L'E':
      case L'g':
      case L'G':
      case L'a':
      case L'A':
        if (size == Size::LongDouble) out += L'L';
        out += conv;
        break;
      case L'p': out += conv; break;
      default:
        // Unknown or unsafe conversions (%n among them) are written as text.
        out += L'%';
        out += conv;
        break;
    }
  }
  return out;
}

std::wstring FormatV(const wchar_t* format, va_list args) {
  const std::wstring translated = TranslateFormat(format);
  std::vector<wchar_t> buffer(256);
  constexpr size_t kLimit = size_t{1} << 20;
  for (;;) {
    va_list copy;
    va_copy(copy, args);
    const int n = std::vswprintf(buffer.data(), buffer.size(), translated.c_str(), copy);
    va_end(copy);
    if (n >= 0 && static_cast<size_t>(n) < buffer.size())
      return std::wstring(buffer.data(), static_cast<size_t>(n));
    if (buffer.size() >= kLimit) return std::wstring();
    buffer.resize(buffer.size() * 4);
  }
}

}  // namespace zyqcore
