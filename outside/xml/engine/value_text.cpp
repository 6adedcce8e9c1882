#include <xml/value_text.h>

#include <charconv>
#include <cmath>
#include <cstdio>

#include <platform/oleauto.h>

#include <xml/xml_text.h>

namespace xml {

namespace value_text {

namespace {

// The trimmed text as ASCII; false when it holds anything else.
bool ToAscii(std::wstring_view text, std::string* out) {
  text = text::Trim(text);
  out->clear();
  out->reserve(text.size());
  for (wchar_t c : text) {
    if (c <= 0 || c > 0x7E) return false;
    *out += static_cast<char>(c);
  }
  return true;
}

std::wstring Widen(const char* text, size_t size) { return std::wstring(text, text + size); }

template <class T>
HRESULT ParseReal(std::wstring_view text, T* value) {
  std::string s;
  if (!ToAscii(text, &s) || s.empty()) return DISP_E_TYPEMISMATCH;
  if (s == "INF" || s == "+INF") {
    *value = INFINITY;
    return S_OK;
  }
  if (s == "-INF") {
    *value = -INFINITY;
    return S_OK;
  }
  if (s == "NaN") {
    *value = NAN;
    return S_OK;
  }
  // Only digits, a sign, a point and an exponent: from_chars would also take "inf" and hex forms.
  for (char c : s) {
    if (!((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E')) {
      return DISP_E_TYPEMISMATCH;
    }
  }
  const char* begin = s.data();
  if (*begin == '+') ++begin;
  T parsed{};
  auto [end, ec] = std::from_chars(begin, s.data() + s.size(), parsed);
  if (ec == std::errc::result_out_of_range) return DISP_E_OVERFLOW;
  if (ec != std::errc() || end != s.data() + s.size()) return DISP_E_TYPEMISMATCH;
  *value = parsed;
  return S_OK;
}

template <class T>
std::wstring FormatReal(T value) {
  if (std::isnan(value)) return L"NaN";
  if (std::isinf(value)) return value > 0 ? L"INF" : L"-INF";
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof(buffer), value);
  return Widen(buffer, static_cast<size_t>(end - buffer));
}

constexpr int64_t kMsPerDay = 86400000;

// Reads exactly `count` digits at `pos`.
bool Digits(const std::string& s, size_t pos, size_t count, unsigned* value) {
  if (pos + count > s.size()) return false;
  unsigned v = 0;
  for (size_t i = pos; i < pos + count; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + static_cast<unsigned>(s[i] - '0');
  }
  *value = v;
  return true;
}

}  // namespace

std::wstring FormatDouble(double value) { return FormatReal(value); }
std::wstring FormatFloat(float value) { return FormatReal(value); }
HRESULT ParseDouble(std::wstring_view text, double* value) { return ParseReal(text, value); }
HRESULT ParseFloat(std::wstring_view text, float* value) { return ParseReal(text, value); }

HRESULT ParseSigned(std::wstring_view text, int64_t min, int64_t max, int64_t* value) {
  std::string s;
  if (!ToAscii(text, &s) || s.empty()) return DISP_E_TYPEMISMATCH;
  const char* begin = s.data();
  if (*begin == '+') ++begin;
  if (begin == s.data() + s.size() || *begin == '+') return DISP_E_TYPEMISMATCH;
  int64_t parsed = 0;
  auto [end, ec] = std::from_chars(begin, s.data() + s.size(), parsed);
  if (ec == std::errc::result_out_of_range) return DISP_E_OVERFLOW;
  if (ec != std::errc() || end != s.data() + s.size()) return DISP_E_TYPEMISMATCH;
  if (parsed < min || parsed > max) return DISP_E_OVERFLOW;
  *value = parsed;
  return S_OK;
}

HRESULT ParseUnsigned(std::wstring_view text, uint64_t max, uint64_t* value) {
  std::string s;
  if (!ToAscii(text, &s) || s.empty()) return DISP_E_TYPEMISMATCH;
  const char* begin = s.data();
  if (*begin == '+') ++begin;
  if (s == "-0") begin = s.data() + 1;  // "-0" is a valid unsigned zero
  if (begin == s.data() + s.size()) return DISP_E_TYPEMISMATCH;
  if (*begin == '-') return DISP_E_OVERFLOW;
  uint64_t parsed = 0;
  auto [end, ec] = std::from_chars(begin, s.data() + s.size(), parsed);
  if (ec == std::errc::result_out_of_range) return DISP_E_OVERFLOW;
  if (ec != std::errc() || end != s.data() + s.size()) return DISP_E_TYPEMISMATCH;
  if (parsed > max) return DISP_E_OVERFLOW;
  *value = parsed;
  return S_OK;
}

HRESULT ParseBoolean(std::wstring_view text, bool* value) {
  text = text::Trim(text);
  if (text == L"true" || text == L"1") {
    *value = true;
  } else if (text == L"false" || text == L"0") {
    *value = false;
  } else {
    return DISP_E_TYPEMISMATCH;
  }
  return S_OK;
}

HRESULT FormatDate(double date, std::wstring* text) {
  if (!std::isfinite(date)) return DISP_E_TYPEMISMATCH;
  SYSTEMTIME t{};
  if (!VariantTimeToSystemTime(date, &t)) return DISP_E_OVERFLOW;
  char buffer[48];
  int n = std::snprintf(buffer, sizeof(buffer), "%04u-%02u-%02uT%02u:%02u:%02u", t.wYear, t.wMonth,
                        t.wDay, t.wHour, t.wMinute, t.wSecond);
  if (t.wMilliseconds != 0)
    n += std::snprintf(buffer + n, sizeof(buffer) - n, ".%03u", t.wMilliseconds);
  *text = Widen(buffer, static_cast<size_t>(n));
  return S_OK;
}

HRESULT ParseDate(std::wstring_view text, double* date) {
  std::string s;
  if (!ToAscii(text, &s)) return DISP_E_TYPEMISMATCH;
  unsigned y, mo, d, h, mi, sec;
  if (!Digits(s, 0, 4, &y) || s.size() < 19 || s[4] != '-' || !Digits(s, 5, 2, &mo) ||
      s[7] != '-' || !Digits(s, 8, 2, &d) || s[10] != 'T' || !Digits(s, 11, 2, &h) ||
      s[13] != ':' || !Digits(s, 14, 2, &mi) || s[16] != ':' || !Digits(s, 17, 2, &sec)) {
    return DISP_E_TYPEMISMATCH;
  }
  size_t pos = 19;
  unsigned ms = 0;
  if (pos < s.size() && s[pos] == '.') {
    ++pos;
    size_t first = pos;
    unsigned scale = 100;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
      ms += (s[pos] - '0') * scale;  // digits past the third are dropped
      scale /= 10;
      ++pos;
    }
    if (pos == first) return DISP_E_TYPEMISMATCH;
  }
  int64_t offsetMinutes = 0;
  if (pos < s.size()) {
    if (s[pos] == 'Z' && pos + 1 == s.size()) {
      pos = s.size();
    } else if ((s[pos] == '+' || s[pos] == '-') && pos + 6 == s.size() && s[pos + 3] == ':') {
      unsigned oh, om;
      if (!Digits(s, pos + 1, 2, &oh) || !Digits(s, pos + 4, 2, &om) || oh > 14 || om > 59) {
        return DISP_E_TYPEMISMATCH;
      }
      offsetMinutes = (s[pos] == '-' ? -1 : 1) * static_cast<int64_t>(oh * 60 + om);
    } else {
      return DISP_E_TYPEMISMATCH;
    }
  }
  SYSTEMTIME t{static_cast<WORD>(y),   static_cast<WORD>(mo), 0,
               static_cast<WORD>(d),   static_cast<WORD>(h),  static_cast<WORD>(mi),
               static_cast<WORD>(sec), static_cast<WORD>(ms)};
  double local = 0;
  if (!SystemTimeToVariantTime(&t, &local)) return y < 100 ? DISP_E_OVERFLOW : DISP_E_TYPEMISMATCH;
  if (offsetMinutes == 0) {
    *date = local;
    return S_OK;
  }
  // Move to universal time on a linear millisecond scale; the fraction of a DATE counts forward
  // also before day zero.
  double whole = std::trunc(local);
  int64_t total = static_cast<int64_t>(whole) * kMsPerDay +
                  std::llround(std::fabs(local - whole) * kMsPerDay) - offsetMinutes * 60000;
  int64_t day = total >= 0 ? total / kMsPerDay : -((-total + kMsPerDay - 1) / kMsPerDay);
  int64_t time = total - day * kMsPerDay;
  double fraction = static_cast<double>(time) / kMsPerDay;
  double result =
      day >= 0 ? static_cast<double>(day) + fraction : static_cast<double>(day) - fraction;
  if (result <= -657435.0 || result >= 2958466.0) return DISP_E_OVERFLOW;
  *date = result;
  return S_OK;
}

std::wstring FormatCurrency(int64_t value) {
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  char buffer[48];
  int n = std::snprintf(buffer, sizeof(buffer), "%s%llu.%04llu", value < 0 ? "-" : "",
                        static_cast<unsigned long long>(magnitude / 10000),
                        static_cast<unsigned long long>(magnitude % 10000));
  return Widen(buffer, static_cast<size_t>(n));
}

HRESULT ParseCurrency(std::wstring_view text, int64_t* value) {
  std::string s;
  if (!ToAscii(text, &s) || s.empty()) return DISP_E_TYPEMISMATCH;
  size_t pos = 0;
  bool negative = false;
  if (s[pos] == '+' || s[pos] == '-') negative = s[pos++] == '-';
  uint64_t whole = 0;
  size_t digits = 0;
  for (; pos < s.size() && s[pos] >= '0' && s[pos] <= '9'; ++pos, ++digits) {
    if (whole > (UINT64_MAX - 9) / 10) return DISP_E_OVERFLOW;
    whole = whole * 10 + static_cast<uint64_t>(s[pos] - '0');
  }
  uint64_t fraction = 0;
  if (pos < s.size() && s[pos] == '.') {
    ++pos;
    int places = 0;
    for (; pos < s.size() && s[pos] >= '0' && s[pos] <= '9'; ++pos, ++digits, ++places) {
      if (places < 4) {
        fraction = fraction * 10 + static_cast<uint64_t>(s[pos] - '0');
      } else if (s[pos] != '0') {
        return DISP_E_TYPEMISMATCH;  // currency keeps four decimals; more would be lost
      }
    }
    for (; places < 4; ++places) fraction *= 10;
  }
  if (pos != s.size() || digits == 0) return DISP_E_TYPEMISMATCH;
  if (whole > UINT64_MAX / 10000) return DISP_E_OVERFLOW;
  uint64_t magnitude = whole * 10000 + fraction;
  if (negative ? magnitude > static_cast<uint64_t>(INT64_MAX) + 1
               : magnitude > static_cast<uint64_t>(INT64_MAX)) {
    return DISP_E_OVERFLOW;
  }
  *value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
  return S_OK;
}

std::wstring FormatErrorCode(int32_t code) {
  char buffer[16];
  int n = std::snprintf(buffer, sizeof(buffer), "0x%08X", static_cast<unsigned>(code));
  return Widen(buffer, static_cast<size_t>(n));
}

HRESULT ParseErrorCode(std::wstring_view text, int32_t* code) {
  std::string s;
  if (!ToAscii(text, &s) || s.size() < 3 || s[0] != '0' || (s[1] != 'x' && s[1] != 'X'))
    return DISP_E_TYPEMISMATCH;
  uint32_t parsed = 0;
  auto [end, ec] = std::from_chars(s.data() + 2, s.data() + s.size(), parsed, 16);
  if (ec == std::errc::result_out_of_range) return DISP_E_OVERFLOW;
  if (ec != std::errc() || end != s.data() + s.size()) return DISP_E_TYPEMISMATCH;
  *code = static_cast<int32_t>(parsed);
  return S_OK;
}

}  // namespace value_text

}  // namespace xml
