#include <xml/base64.h>

namespace xml {

namespace base64 {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Value(wchar_t c) {
  if (c >= L'A' && c <= L'Z') return c - L'A';
  if (c >= L'a' && c <= L'z') return c - L'a' + 26;
  if (c >= L'0' && c <= L'9') return c - L'0' + 52;
  if (c == L'+') return 62;
  if (c == L'/') return 63;
  return -1;
}
}  // namespace

std::wstring Encode(const uint8_t* data, size_t size) {
  std::wstring out;
  out.reserve((size + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= size; i += 3) {
    uint32_t v = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8) | data[i + 2];
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  if (size - i == 1) {
    uint32_t v = uint32_t{data[i]} << 16;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += L"==";
  } else if (size - i == 2) {
    uint32_t v = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += L'=';
  }
  return out;
}

bool Decode(std::wstring_view text, std::vector<uint8_t>* out) {
  std::wstring clean;
  clean.reserve(text.size());
  for (wchar_t c : text) {
    if (c == L' ' || c == L'\t' || c == L'\n' || c == L'\r') continue;
    clean += c;
  }
  if (clean.size() % 4 != 0) return false;
  std::vector<uint8_t> bytes;
  bytes.reserve(clean.size() / 4 * 3);
  for (size_t i = 0; i < clean.size(); i += 4) {
    const bool last = i + 4 == clean.size();
    int v[4];
    int padding = 0;
    for (int k = 0; k < 4; ++k) {
      wchar_t c = clean[i + k];
      if (c == L'=') {
        // Padding only in the last two places of the last group, and nothing after it.
        if (!last || k < 2) return false;
        ++padding;
        v[k] = 0;
      } else {
        if (padding > 0) return false;
        v[k] = Value(c);
        if (v[k] < 0) return false;
      }
    }
    uint32_t group =
        (uint32_t(v[0]) << 18) | (uint32_t(v[1]) << 12) | (uint32_t(v[2]) << 6) | uint32_t(v[3]);
    bytes.push_back(static_cast<uint8_t>(group >> 16));
    if (padding < 2) bytes.push_back(static_cast<uint8_t>(group >> 8));
    if (padding < 1) bytes.push_back(static_cast<uint8_t>(group));
  }
  *out = std::move(bytes);
  return true;
}

}  // namespace base64

}  // namespace xml
