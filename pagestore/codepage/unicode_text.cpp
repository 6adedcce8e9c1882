// UTF-8 and UTF-16 little-endian forms of wide text.
#include <pagestore/unicode_text.h>

namespace pagestore::unicode {

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

bool IsSurrogate(uint32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// The character that UTF-8 writes for a wide character.
uint32_t Utf8Scalar(wchar_t wc) {
  const uint32_t c = static_cast<uint32_t>(wc);
  return c > 0x10FFFF || IsSurrogate(c) ? kReplacement : c;
}

}  // namespace

size_t Utf8Length(const wchar_t* text, size_t count) {
  size_t n = 0;
  for (size_t i = 0; i < count; ++i) {
    const uint32_t c = Utf8Scalar(text[i]);
    n += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
  }
  return n;
}

size_t ToUtf8(const wchar_t* text, size_t count, uint8_t* out) {
  uint8_t* p = out;
  for (size_t i = 0; i < count; ++i) {
    const uint32_t c = Utf8Scalar(text[i]);
    if (c < 0x80) {
      *p++ = static_cast<uint8_t>(c);
    } else if (c < 0x800) {
      *p++ = static_cast<uint8_t>(0xC0 | (c >> 6));
      *p++ = static_cast<uint8_t>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      *p++ = static_cast<uint8_t>(0xE0 | (c >> 12));
      *p++ = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
      *p++ = static_cast<uint8_t>(0x80 | (c & 0x3F));
    } else {
      *p++ = static_cast<uint8_t>(0xF0 | (c >> 18));
      *p++ = static_cast<uint8_t>(0x80 | ((c >> 12) & 0x3F));
      *p++ = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
      *p++ = static_cast<uint8_t>(0x80 | (c & 0x3F));
    }
  }
  return static_cast<size_t>(p - out);
}

size_t FromUtf8(const uint8_t* s, size_t n, wchar_t* out) {
  size_t written = 0;
  size_t i = 0;
  while (i < n) {
    const uint32_t c = s[i];
    if (c < 0x80) {
      out[written++] = static_cast<wchar_t>(c);
      ++i;
      continue;
    }
    // The length of the sequence and the range its second byte must lie in (which refuses
    // overlong forms, surrogates and values above U+10FFFF).
    int extra = 0;
    uint32_t low = 0x80, high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    }
    bool good = extra > 0 && n - i > static_cast<size_t>(extra);
    uint32_t value = c & (0x3Fu >> extra);
    for (int k = 1; good && k <= extra; ++k) {
      const uint32_t b = s[i + k];
      if (k == 1 ? (b < low || b > high) : (b & 0xC0) != 0x80) good = false;
      value = (value << 6) | (b & 0x3F);
    }
    if (!good) {
      out[written++] = static_cast<wchar_t>(kReplacement);
      ++i;
      continue;
    }
    out[written++] = static_cast<wchar_t>(value);
    i += static_cast<size_t>(extra) + 1;
  }
  return written;
}

size_t Utf16Length(const wchar_t* text, size_t count) {
  size_t n = 0;
  for (size_t i = 0; i < count; ++i) {
    const uint32_t c = static_cast<uint32_t>(text[i]);
    n += c >= 0x10000 && c <= 0x10FFFF ? 2 : 1;
  }
  return n;
}

size_t ToUtf16(const wchar_t* text, size_t count, uint8_t* out) {
  uint8_t* p = out;
  auto put = [&p](uint32_t unit) {
    *p++ = static_cast<uint8_t>(unit);
    *p++ = static_cast<uint8_t>(unit >> 8);
  };
  for (size_t i = 0; i < count; ++i) {
    uint32_t c = static_cast<uint32_t>(text[i]);
    if (c < 0x10000) {
      put(c);
    } else if (c <= 0x10FFFF) {
      c -= 0x10000;
      put(0xD800 | (c >> 10));
      put(0xDC00 | (c & 0x3FF));
    } else {
      put(kReplacement);
    }
  }
  return static_cast<size_t>(p - out) / 2;
}

size_t FromUtf16(const uint8_t* bytes, size_t units, wchar_t* out) {
  size_t written = 0;
  for (size_t i = 0; i < units; ++i) {
    const uint32_t u = bytes[2 * i] | (static_cast<uint32_t>(bytes[2 * i + 1]) << 8);
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
      const uint32_t v = bytes[2 * i + 2] | (static_cast<uint32_t>(bytes[2 * i + 3]) << 8);
      if (v >= 0xDC00 && v <= 0xDFFF) {
        out[written++] = static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
        ++i;
        continue;
      }
    }
    out[written++] = static_cast<wchar_t>(u);
  }
  return written;
}

}  // namespace pagestore::unicode
