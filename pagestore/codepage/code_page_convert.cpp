// The conversions of the code page converter between the bytes of table files and wide text.
#include <pagestore/code_page.h>

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <unordered_map>
#include <vector>

#include <platform/debug.h>
#include <zyqcore/locale.h>

namespace pagestore {

namespace {

// The system converter's name of a code page number.
std::string SystemName(uint32_t number) {
  if (number == 65001) return "UTF-8";
  if (number == 885932) return "EUC-JP";
  if (number == 885950) return "EUC-TW";
  if (number >= 88591 && number <= 88599) return "ISO-8859-" + std::to_string(number - 88590);
  if (number >= 885910 && number <= 885916) return "ISO-8859-" + std::to_string(number - 885900);
  return "CP" + std::to_string(number);
}

// Converter descriptors are costly to open: each thread keeps the ones it used.
class IconvCache {
 public:
  ~IconvCache() {
    for (auto& [key, cd] : map_)
      if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }
  iconv_t Get(uint32_t number, bool toWide) {
    const uint64_t key = (uint64_t{number} << 1) | (toWide ? 1u : 0u);
    auto it = map_.find(key);
    if (it != map_.end()) return it->second;
    const std::string name = SystemName(number);
    iconv_t cd = toWide ? iconv_open("WCHAR_T", name.c_str()) : iconv_open(name.c_str(), "WCHAR_T");
    map_.emplace(key, cd);
    return cd;
  }

 private:
  std::unordered_map<uint64_t, iconv_t> map_;
};

iconv_t Converter(uint32_t number, bool toWide) {
  thread_local IconvCache cache;
  return cache.Get(number, toWide);
}

size_t BoundedLength(const char* s, size_t limit) {
  const void* zero = std::memchr(s, 0, limit);
  return zero ? static_cast<size_t>(static_cast<const char*>(zero) - s) : limit;
}

}  // namespace

// ---- System conversions ----

bool CodePage::SystemToWide(uint32_t number, const char* source, size_t length,
                            wchar_t* destination, int size) {
  if (size <= 0) return false;
  const auto* s = reinterpret_cast<const unsigned char*>(source);
  size_t i = 0;
  int o = 0;
  // Plain ASCII needs no converter.
  while (i < length && s[i] < 0x80 && o < size - 1) destination[o++] = static_cast<wchar_t>(s[i++]);
  if (i == length || o == size - 1) {
    destination[o] = 0;
    return true;
  }
  iconv_t cd = Converter(number, true);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    destination[o] = 0;
    return false;
  }
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* in = const_cast<char*>(source + i);
  size_t inLeft = length - i;
  char* out = reinterpret_cast<char*>(destination + o);
  size_t outLeft = static_cast<size_t>(size - 1 - o) * sizeof(wchar_t);
  const size_t rc = iconv(cd, &in, &inLeft, &out, &outLeft);
  const bool failed = rc == static_cast<size_t>(-1) && errno != E2BIG;
  *reinterpret_cast<wchar_t*>(out) = 0;
  return !failed;
}

bool CodePage::SystemFromWide(uint32_t number, const wchar_t* source, char* destination, int size) {
  if (size <= 0) return false;
  int o = 0;
  size_t i = 0;
  while (source[i] != 0 && static_cast<uint32_t>(source[i]) < 0x80 && o < size - 1)
    destination[o++] = static_cast<char>(source[i++]);
  if (source[i] == 0 || o == size - 1) {
    destination[o] = 0;
    return true;
  }
  iconv_t cd = Converter(number, false);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    destination[o] = 0;
    return false;
  }
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* in = reinterpret_cast<char*>(const_cast<wchar_t*>(source + i));
  size_t inLeft = std::wcslen(source + i) * sizeof(wchar_t);
  char* out = destination + o;
  size_t outLeft = static_cast<size_t>(size - 1 - o);
  // Text that does not fit is cut; a cut inside a multibyte character leaves no partial bytes,
  // since the converter writes whole characters only. A character that the code page lacks is
  // written as '?', as the system converters do, and the text goes on after it.
  bool failed = false;
  while (inLeft > 0) {
    if (iconv(cd, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1)) break;
    if (errno != EILSEQ) {
      failed = errno != E2BIG;
      break;
    }
    if (outLeft == 0) break;
    *out++ = '?';
    --outLeft;
    in += sizeof(wchar_t);
    inLeft -= sizeof(wchar_t);
  }
  *out = 0;
  return !failed;
}

// ---- Dispatch by kind ----

bool CodePage::Source2Native(const char* source, wchar_t* destination, int size) {
  if (!source || !destination || size <= 0) return false;
  switch (kind_) {
    case ovixCodePageDefault:
    case ovixCodePageANSI: return Ansi2CharBuff(source, destination, size);
    case ovixCodePageOEM: {
      const int n =
          static_cast<int>(std::min<size_t>(std::strlen(source) + 1, static_cast<size_t>(size)));
      return Oem2CharBuff(source, destination, n);
    }
    case ovixCodePageISO: return Iso2CharBuff(source, destination, size);
    case ovixCodePageUTF8: return Utf82CharBuff(source, destination, size);
  }
  return false;
}

bool CodePage::Native2Source(const wchar_t* source, char* destination, int size) {
  if (!source || !destination || size <= 0) return false;
  switch (kind_) {
    case ovixCodePageDefault:
    case ovixCodePageANSI: return Char2AnsiBuff(source, destination, size);
    case ovixCodePageOEM: return Char2OemBuff(source, destination, size);
    case ovixCodePageISO: return Char2IsoBuff(source, destination, size);
    case ovixCodePageUTF8: return Char2Utf8Buff(source, destination, size);
  }
  return false;
}

int CodePage::GetByteLength(const wchar_t* text) {
  if (!text) return 0;
  const size_t size = 4 * std::wcslen(text) + 1;
  char small[512];
  std::vector<char> large;
  char* buffer = small;
  if (size > sizeof small) {
    large.resize(size);
    buffer = large.data();
  }
  buffer[0] = 0;
  Native2Source(text, buffer, static_cast<int>(size));
  return static_cast<int>(BoundedLength(buffer, size));
}

// ---- Upper-half tables ----

void CodePage::Src2Ntv8Bit(const char* source, wchar_t* destination, int size) {
  if (size <= 0) return;
  const size_t n = std::min(std::strlen(source) + 1, static_cast<size_t>(size));
  const auto* s = reinterpret_cast<const unsigned char*>(source);
  for (size_t i = 0; i < n; ++i)
    destination[i] =
        s[i] < 0x80 ? static_cast<wchar_t>(s[i]) : static_cast<wchar_t>(upperHalf_[s[i] - 0x80]);
  destination[std::min(n, static_cast<size_t>(size - 1))] = 0;
}

void CodePage::Ntv2Src8Bit(const wchar_t* source, char* destination, int size) {
  if (size <= 0) return;
  int i = 0;
  for (; i < size - 1 && source[i] != 0; ++i) {
    const uint32_t c = static_cast<uint32_t>(source[i]);
    unsigned char b = '_';
    if (c < 0x80)
      b = static_cast<unsigned char>(c);
    else if (reverse_)
      reverse_->Lookup(static_cast<uint16_t>(c & 0xFFFF), b);
    destination[i] = static_cast<char>(b);
  }
  destination[i] = 0;
}

// ---- Families ----

bool CodePage::Ansi2CharBuff(const char* source, wchar_t* destination, int size) {
  if (upperHalf_) {
    Src2Ntv8Bit(source, destination, size);
    return true;
  }
  return SystemToWide(number_, source, std::strlen(source), destination, size);
}

bool CodePage::Char2AnsiBuff(const wchar_t* source, char* destination, int size) {
  if (reverse_) {
    Ntv2Src8Bit(source, destination, size);
    return true;
  }
  return SystemFromWide(number_, source, destination, size);
}

bool CodePage::Oem2CharBuff(const char* source, wchar_t* destination, int size) {
  if (size <= 0) return false;
  if (number_ == 448 || number_ == 449) {
    if (!toWindows_) {
      destination[0] = 0;
      return false;
    }
    std::vector<unsigned char> windows(static_cast<size_t>(size) + 1, 0);
    From_Arab7_To_Wincode(reinterpret_cast<const unsigned char*>(source), windows.data(), size);
    return SystemToWide(
        1256, reinterpret_cast<const char*>(windows.data()),
        BoundedLength(reinterpret_cast<const char*>(windows.data()), windows.size()), destination,
        size);
  }
  if (upperHalf_) {
    Src2Ntv8Bit(source, destination, size);
    return true;
  }
  const size_t length = BoundedLength(source, static_cast<size_t>(size));
  return SystemToWide(number_, source, length, destination, size);
}

bool CodePage::Char2OemBuff(const wchar_t* source, char* destination, int size) {
  if (size <= 0) return false;
  if (number_ == 448 || number_ == 449) {
    if (!fromWindows_) {
      destination[0] = 0;
      return false;
    }
    std::vector<char> windows(static_cast<size_t>(size) + 1, 0);
    if (!SystemFromWide(1256, source, windows.data(), size)) {
      destination[0] = 0;
      return false;
    }
    From_Wincode_To_Arab7(reinterpret_cast<const unsigned char*>(windows.data()),
                          reinterpret_cast<unsigned char*>(destination), size);
    return true;
  }
  const int n =
      static_cast<int>(std::min<size_t>(std::wcslen(source) + 1, static_cast<size_t>(size)));
  if (reverse_) {
    Ntv2Src8Bit(source, destination, n);
    return true;
  }
  return SystemFromWide(number_, source, destination, n);
}

bool CodePage::Iso2CharBuff(const char* source, wchar_t* destination, int size) {
  if (size <= 0) return false;
  if (number_ == 88591) return Ansi2CharBuff(source, destination, size);
  const int n =
      static_cast<int>(std::min<size_t>(std::strlen(source) + 1, static_cast<size_t>(size)));
  if (!IsFarEast()) {
    if (upperHalf_) {
      Src2Ntv8Bit(source, destination, n);
      return true;
    }
    // No table: keep ASCII, mark every other byte as unknown, and report the failure.
    int i = 0;
    for (; i < n - 1 && source[i]; ++i) {
      const unsigned char b = static_cast<unsigned char>(source[i]);
      destination[i] = b < 0x80 ? static_cast<wchar_t>(b) : L'\uFFFD';
    }
    destination[i] = 0;
    return false;
  }
  const LANGID lang = OVIXLocale::GetLangID();
  if (lang == 0x04) {
    const LANGID country = OVIXLocale::GetCountryID();
    if (country == 2 || country == 4) return Ansi2CharBuff(source, destination, n);
    EucTwToWide(source, destination, size);
    return true;
  }
  if (lang == 0x11) {
    std::vector<unsigned char> sjis(static_cast<size_t>(size) + 1, 0);
    EUC2SJIS(reinterpret_cast<const unsigned char*>(source), sjis.data(), size + 1);
    const char* s = reinterpret_cast<const char*>(sjis.data());
    return SystemToWide(932, s, BoundedLength(s, sjis.size()), destination, size);
  }
  return Ansi2CharBuff(source, destination, n);
}

bool CodePage::Char2IsoBuff(const wchar_t* source, char* destination, int size) {
  if (size <= 0) return false;
  if (number_ == 88591) return Char2AnsiBuff(source, destination, size);
  const int n =
      static_cast<int>(std::min<size_t>(std::wcslen(source) + 1, static_cast<size_t>(size)));
  if (!IsFarEast()) {
    if (reverse_) {
      Ntv2Src8Bit(source, destination, n);
      return true;
    }
    int i = 0;
    for (; i < n - 1 && source[i]; ++i)
      destination[i] = static_cast<uint32_t>(source[i]) < 0x80 ? static_cast<char>(source[i]) : '_';
    destination[i] = 0;
    return false;
  }
  const LANGID lang = OVIXLocale::GetLangID();
  if (lang == 0x04) {
    const LANGID country = OVIXLocale::GetCountryID();
    if (country == 2 || country == 4) return Char2AnsiBuff(source, destination, n);
    WideToEucTw(source, destination, size);
    return true;
  }
  if (lang == 0x11) {
    std::vector<char> sjis(static_cast<size_t>(size) + 1, 0);
    SystemFromWide(932, source, sjis.data(), size + 1);
    SJIS2EUC(reinterpret_cast<const unsigned char*>(sjis.data()),
             reinterpret_cast<unsigned char*>(destination), size);
    return true;
  }
  return Char2AnsiBuff(source, destination, size);
}

// ---- UTF-8 ----

bool CodePage::Utf82CharBuff(const char* source, wchar_t* destination, int size) {
  if (size <= 0) return false;
  const auto* s = reinterpret_cast<const unsigned char*>(source);
  int o = 0;
  size_t i = 0;
  while (s[i] != 0 && o < size - 1) {
    const unsigned c = s[i];
    if (c < 0x80) {
      destination[o++] = static_cast<wchar_t>(c);
      ++i;
      continue;
    }
    int length = 0;
    unsigned minimumSecond = 0x80;
    const wchar_t* message = nullptr;
    if (c < 0xC2) {
      message = L"Wrong character code: (c < 0xc2)\n";
    } else if (c <= 0xDF) {
      length = 2;
      message = L"Wrong character code: (!((pFromStr[i + 1] ^ 0x80) < 0x40))\n";
    } else if (c <= 0xEF) {
      length = 3;
      minimumSecond = c == 0xE0 ? 0xA0 : 0x80;
      message = L"Wrong character code: (c >= 0xe1 || pFromStr[i + 1] >= 0xa0)\n";
    } else if (c <= 0xF7) {
      length = 4;
      minimumSecond = c == 0xF0 ? 0x90 : 0x80;
      message = L"Wrong character code: (c >= 0xf1 || pFromStr[i + 1] >= 0x90)\n";
    } else if (c <= 0xFB) {
      length = 5;
      minimumSecond = c == 0xF8 ? 0x88 : 0x80;
      message = L"Wrong character code: (c >= 0xf9 || pFromStr[i+1] >= 0x88)\n";
    } else if (c <= 0xFD) {
      length = 6;
      minimumSecond = c == 0xFC ? 0x84 : 0x80;
      message = L"Wrong character code: (c >= 0xfd || pFromStr[i+1] >= 0x84)\n";
    }
    bool good = length > 0;
    // The terminating zero is never a continuation byte, so nothing behind it is read.
    for (int k = 1; good && k < length; ++k) {
      const unsigned b = s[i + k];
      if (b < 0x80 || b > 0xBF || (k == 1 && b < minimumSecond)) good = false;
    }
    if (!good) {
      if (message) OutputDebugStringW(message);
      destination[o++] = L'\uFFFD';
      ++i;
      continue;
    }
    uint32_t value = c & (0x7Fu >> length);
    for (int k = 1; k < length; ++k) value = (value << 6) | (s[i + k] & 0x3F);
    destination[o++] = static_cast<wchar_t>(value);
    i += length;
  }
  destination[o] = 0;
  return true;
}

bool CodePage::Char2Utf8Buff(const wchar_t* source, char* destination, int size) {
  if (size <= 0) return false;
  int o = 0;
  for (size_t i = 0; source[i] != 0; ++i) {
    const uint32_t c = static_cast<uint32_t>(source[i]);
    int length = c <= 0x7F        ? 1
                 : c <= 0x7FF     ? 2
                 : c <= 0xFFFF    ? 3
                 : c <= 0x1FFFFF  ? 4
                 : c <= 0x3FFFFFF ? 5
                                  : 6;
    if (o + length > size - 1) break;
    if (length == 1) {
      destination[o++] = static_cast<char>(c);
      continue;
    }
    static const unsigned char kLead[7] = {0, 0, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
    for (int k = length - 1; k > 0; --k)
      destination[o + k] = static_cast<char>(0x80 | ((c >> (6 * (length - 1 - k))) & 0x3F));
    destination[o] = static_cast<char>(kLead[length] | (c >> (6 * (length - 1))));
    o += length;
  }
  destination[o] = 0;
  return true;
}

// ---- 7-bit Arabic ----

void CodePage::From_Arab7_To_Wincode(const unsigned char* source, unsigned char* destination,
                                     int size) {
  if (size <= 0) return;
  int count = size - 1;
  int o = 0;
  bool arabic = arabicMajor_ == 1;
  int depth = 0;
  size_t i = 0;
  bool runStart = true;
  while (source[i] != 0 && count > 0) {
    const unsigned char c = source[i];
    if (!arabic) {
      if (c == '{') {
        ++depth;
        destination[o++] = c;
      } else if (c == '}') {
        if (depth > 0 && !runStart) {
          --depth;
          destination[o++] = c;
        } else {
          arabic = true;
          depth = 0;
          runStart = true;
          ++i;
          continue;  // the shift character is not counted
        }
      } else {
        destination[o++] = c;
      }
    } else {
      if (c == '}') {
        --depth;
        if (toWindows_[c]) destination[o++] = toWindows_[c];
      } else if (c == '{') {
        if (depth != 0 && !runStart) {
          ++depth;
          if (toWindows_[c]) destination[o++] = toWindows_[c];
        } else {
          arabic = false;
          depth = 0;
          runStart = true;
          ++i;
          continue;
        }
      } else if (toWindows_[c]) {
        destination[o++] = toWindows_[c];
      }
    }
    runStart = false;
    --count;
    ++i;
  }
  destination[o] = 0;
}

void CodePage::From_Wincode_To_Arab7(const unsigned char* source, unsigned char* destination,
                                     int size) {
  if (size <= 0) return;
  int count = size - 1;
  int o = 0;
  bool arabic = arabicMajor_ == 1;
  size_t i = 0;
  while (source[i] != 0 && count > 0) {
    const unsigned char c = source[i];
    if (!arabic) {
      if (c < 0x80) {
        destination[o++] = c;
        ++i;
      } else {
        destination[o++] = '}';
        arabic = true;
      }
    } else {
      if (isLatin(c)) {
        destination[o++] = '{';
        arabic = false;
      } else {
        destination[o++] = fromWindows_[c];
        ++i;
      }
    }
    --count;
  }
  destination[o] = 0;
}

// ---- Japanese EUC and Shift-JIS ----

int CodePage::EUC2SJIS(const unsigned char* source, unsigned char* destination, int size) {
  if (size <= 0) return 0;
  int o = 0;
  size_t i = 0;
  while (source[i] != 0 && o < size - 1) {
    const unsigned c = source[i];
    if (c >= 0xA1 && c <= 0xF4 && source[i + 1] != 0) {
      if (o + 2 > size - 1) break;
      const unsigned c1 = c - 0x80, c2 = source[i + 1] - 0x80u;
      destination[o++] = static_cast<unsigned char>((c1 + 1) / 2 + (c1 < 0x5F ? 0x70 : 0xB0));
      destination[o++] =
          static_cast<unsigned char>((c1 & 1) ? (c2 < 0x60 ? c2 + 0x1F : c2 + 0x20) : c2 + 0x7E);
      i += 2;
    } else if (c == 0x8E && source[i + 1] != 0) {
      destination[o++] = source[i + 1];
      i += 2;
    } else {
      destination[o++] = static_cast<unsigned char>(c);
      ++i;
    }
  }
  destination[o] = 0;
  return o;
}

int CodePage::SJIS2EUC(const unsigned char* source, unsigned char* destination, int size) {
  if (size <= 0) return 0;
  int o = 0;
  size_t i = 0;
  while (source[i] != 0 && o < size - 1) {
    const unsigned c = source[i];
    if (((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEA)) && source[i + 1] != 0) {
      if (o + 2 > size - 1) break;
      const unsigned t = source[i + 1];
      const unsigned base = c < 0xA0 ? 0x70 : 0xB0;
      const unsigned adjust = t <= 0x9E ? 1 : 0;
      destination[o++] = static_cast<unsigned char>((c - base) * 2 - adjust + 0x80);
      const unsigned sub = adjust == 0 ? 0x7E : (t >= 0x80 ? 0x20 : 0x1F);
      destination[o++] = static_cast<unsigned char>(t - sub + 0x80);
      i += 2;
    } else if (c >= 0xA0 && c <= 0xDF) {
      if (o + 2 > size - 1) break;
      destination[o++] = 0x8E;
      destination[o++] = static_cast<unsigned char>(c);
      ++i;
    } else {
      destination[o++] = static_cast<unsigned char>(c);
      ++i;
    }
  }
  destination[o] = 0;
  return 0;
}

// ---- Traditional Chinese EUC (CNS 11643) ----

void CodePage::EucTwToWide(const char* source, wchar_t* destination, int size) {
  if (size <= 0) return;
  const auto* s = reinterpret_cast<const unsigned char*>(source);
  auto pairByte = [](unsigned b) { return b >= 0xA1 && b <= 0xFE; };
  int o = 0;
  size_t i = 0;
  while (s[i] != 0 && o < size - 1) {
    size_t length = 0;
    if (s[i] < 0x80) {
      destination[o++] = static_cast<wchar_t>(s[i++]);
      continue;
    }
    if (pairByte(s[i]) && pairByte(s[i + 1]))
      length = 2;
    else if (s[i] == 0x8E && s[i + 1] >= 0xA1 && s[i + 1] <= 0xB0 && pairByte(s[i + 2]) &&
             pairByte(s[i + 3]))
      length = 4;
    wchar_t wide[2] = {0, 0};
    // The system converter knows planes 1 to 3; other planes have no character here.
    const bool known = length == 2 || (length == 4 && s[i + 1] <= 0xA3);
    if (known && SystemToWide(885950, reinterpret_cast<const char*>(s + i), length, wide, 2) &&
        wide[0] != 0) {
      destination[o++] = wide[0];
      i += length;
    } else {
      destination[o++] = L'\uFFFD';
      ++i;
    }
  }
  destination[o] = 0;
}

void CodePage::WideToEucTw(const wchar_t* source, char* destination, int size) {
  if (size <= 0) return;
  int o = 0;
  for (size_t i = 0; source[i] != 0; ++i) {
    const uint32_t c = static_cast<uint32_t>(source[i]);
    char bytes[8];
    int length = 1;
    bytes[0] = '?';
    if (c < 0x80) {
      bytes[0] = static_cast<char>(c);
    } else {
      const wchar_t one[2] = {source[i], 0};
      char coded[8] = {};
      if (SystemFromWide(885950, one, coded, sizeof coded)) {
        const int n = static_cast<int>(std::strlen(coded));
        // Plane 1 as a pair, planes 2 and 3 behind 0x8E: the planes that decoding reads back.
        const auto plane = static_cast<unsigned char>(coded[1]);
        if (n == 2 || (n == 4 && (plane == 0xA2 || plane == 0xA3))) {
          std::memcpy(bytes, coded, static_cast<size_t>(n));
          length = n;
        }
      }
    }
    if (o + length > size - 1) break;
    std::memcpy(destination + o, bytes, static_cast<size_t>(length));
    o += length;
  }
  destination[o] = 0;
}

}  // namespace pagestore
