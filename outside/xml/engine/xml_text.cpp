#include <xml/xml_text.h>

#include <cstdint>

namespace xml {

namespace text {

bool IsXmlChar(wchar_t wc) {
  const uint32_t c = static_cast<uint32_t>(wc);
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

bool NeedsEscape(std::wstring_view text) {
  for (wchar_t c : text) {
    if (!IsXmlChar(c)) return true;
  }
  return false;
}

std::wstring Escape(std::wstring_view text) {
  static constexpr wchar_t kHex[] = L"0123456789ABCDEF";
  std::wstring out;
  out.reserve(text.size());
  for (wchar_t wc : text) {
    if (wc == L'\\') {
      out += L"\\\\";
    } else if (IsXmlChar(wc)) {
      out += wc;
    } else {
      const uint32_t c = static_cast<uint32_t>(wc);
      out += L'\\';
      for (int shift = 28; shift >= 0; shift -= 4) out += kHex[(c >> shift) & 0xF];
    }
  }
  return out;
}

namespace {
int HexValue(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  return -1;
}
}  // namespace

bool Unescape(std::wstring_view text, std::wstring* out) {
  std::wstring result;
  result.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != L'\\') {
      result += text[i];
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == L'\\') {
      result += L'\\';
      ++i;
      continue;
    }
    if (text.size() - i - 1 < 8) return false;
    uint32_t code = 0;
    for (size_t k = 1; k <= 8; ++k) {
      int v = HexValue(text[i + k]);
      if (v < 0) return false;
      code = (code << 4) | static_cast<uint32_t>(v);
    }
    result += static_cast<wchar_t>(code);
    i += 8;
  }
  *out = std::move(result);
  return true;
}

void AppendUtf8(std::string* out, std::wstring_view text) {
  for (wchar_t wc : text) {
    const uint32_t c = static_cast<uint32_t>(wc);
    if (c < 0x80) {
      *out += static_cast<char>(c);
    } else if (c < 0x800) {
      *out += static_cast<char>(0xC0 | (c >> 6));
      *out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      *out += static_cast<char>(0xE0 | (c >> 12));
      *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      *out += static_cast<char>(0xF0 | (c >> 18));
      *out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
}

void AppendMarkup(std::string* out, std::wstring_view text, bool attribute) {
  size_t start = 0;
  auto flush = [&](size_t end) { AppendUtf8(out, text.substr(start, end - start)); };
  for (size_t i = 0; i < text.size(); ++i) {
    const char* entity = nullptr;
    switch (text[i]) {
      case L'&': entity = "&amp;"; break;
      case L'<': entity = "&lt;"; break;
      case L'>': entity = "&gt;"; break;
      case L'\r': entity = "&#13;"; break;
      case L'"': entity = attribute ? "&quot;" : nullptr; break;
      case L'\t': entity = attribute ? "&#9;" : nullptr; break;
      case L'\n': entity = attribute ? "&#10;" : nullptr; break;
      default: break;
    }
    if (!entity) continue;
    flush(i);
    *out += entity;
    start = i + 1;
  }
  flush(text.size());
}

namespace {
// The name characters of XML 1.0 (fifth edition), without the colon.
bool IsNameStartChar(uint32_t c) {
  return (c >= 'A' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0xD6) ||
         (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
         (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
         (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) ||
         (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
         (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}
bool IsNameChar(uint32_t c) {
  return IsNameStartChar(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
         (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}
}  // namespace

bool IsNCName(std::wstring_view name) {
  if (name.empty() || !IsNameStartChar(static_cast<uint32_t>(name[0]))) return false;
  for (size_t i = 1; i < name.size(); ++i) {
    if (!IsNameChar(static_cast<uint32_t>(name[i]))) return false;
  }
  return true;
}

std::wstring_view Trim(std::wstring_view text) {
  auto space = [](wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace text

}  // namespace xml
