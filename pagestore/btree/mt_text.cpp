#include "mt_text.h"

#include <cmath>

namespace pagestore::mttext {

namespace {
bool IsUtf8(uint32_t codePage) { return codePage == 0 || codePage == 65001; }

// Days from 1970-01-01 of a civil date, and back (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2;
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}
void CivilFromDays(int64_t z, int64_t& y, int64_t& m, int64_t& d) {
  z += 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = yoe + era * 400;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp + (mp < 10 ? 3 : -9);
  y += m <= 2;
}
// 1899-12-30, day 0 of variant dates, counted from 1970-01-01.
constexpr int64_t kVariantEpoch = -25569;
}  // namespace

size_t ToCodePage(uint32_t codePage, const wchar_t* text, uint8_t* out, size_t capacity) {
  size_t n = 0;
  for (; text && *text; ++text) {
    uint32_t c = static_cast<uint32_t>(*text);
    uint8_t bytes[4];
    size_t len;
    if (!IsUtf8(codePage)) {
      bytes[0] = c > 255 ? '?' : static_cast<uint8_t>(c);
      len = 1;
    } else if (c < 0x80) {
      bytes[0] = static_cast<uint8_t>(c);
      len = 1;
    } else if (c < 0x800) {
      bytes[0] = static_cast<uint8_t>(0xC0 | (c >> 6));
      bytes[1] = static_cast<uint8_t>(0x80 | (c & 0x3F));
      len = 2;
    } else if (c < 0x10000) {
      bytes[0] = static_cast<uint8_t>(0xE0 | (c >> 12));
      bytes[1] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
      bytes[2] = static_cast<uint8_t>(0x80 | (c & 0x3F));
      len = 3;
    } else {
      if (c > 0x10FFFF) c = 0xFFFD;
      bytes[0] = static_cast<uint8_t>(0xF0 | (c >> 18));
      bytes[1] = static_cast<uint8_t>(0x80 | ((c >> 12) & 0x3F));
      bytes[2] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
      bytes[3] = static_cast<uint8_t>(0x80 | (c & 0x3F));
      len = 4;
    }
    if (n + len > capacity) break;
    for (size_t i = 0; i < len; ++i) out[n++] = bytes[i];
  }
  return n;
}

size_t FromCodePage(uint32_t codePage, const uint8_t* bytes, size_t count, wchar_t* out,
                    size_t capacity) {
  size_t n = 0;
  for (size_t i = 0; i < count && n < capacity;) {
    uint32_t c = bytes[i];
    size_t len = 1;
    if (IsUtf8(codePage) && c >= 0x80) {
      len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
      if (len == 1 || i + len > count) {
        c = 0xFFFD;
        len = 1;
      } else {
        c &= 0x3F >> (len - 1);
        for (size_t k = 1; k < len; ++k) c = (c << 6) | (bytes[i + k] & 0x3F);
      }
    }
    out[n++] = static_cast<wchar_t>(c);
    i += len;
  }
  return n;
}

bool DateToYmd(double date, int& year, int& month, int& day) {
  if (!std::isfinite(date) || date < -657434.0 || date > 2958466.0) return false;
  int64_t y, m, d;
  CivilFromDays(static_cast<int64_t>(std::floor(date)) + kVariantEpoch, y, m, d);
  year = static_cast<int>(y);
  month = static_cast<int>(m);
  day = static_cast<int>(d);
  return true;
}

bool YmdToDate(int year, int month, int day, double& date) {
  if (month < 1 || month > 12 || day < 1 || day > 31 || year < 100 || year > 9999) return false;
  date = static_cast<double>(DaysFromCivil(year, month, day) - kVariantEpoch);
  return true;
}

}  // namespace pagestore::mttext
