#include "oleauto/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace platform {

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Exponents beyond this only matter as "too large" or "too small".
constexpr int kExponentLimit = 100000;

template <class T>
HRESULT DecimalToReal(const DecimalText& value, T* out) {
  switch (value.special) {
    case DecimalText::Special::kNaN: *out = std::numeric_limits<T>::quiet_NaN(); return S_OK;
    case DecimalText::Special::kInfinity:
      *out =
          value.negative ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
      return S_OK;
    case DecimalText::Special::kNone: break;
  }
  const std::string& text = value.normalized;
  T result{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), result);
  if (end != text.data() + text.size()) return DISP_E_TYPEMISMATCH;
  if (ec == std::errc::result_out_of_range) {
    // Digits before the point decide whether the value is huge or tiny.
    if (static_cast<int64_t>(value.digits.size()) + value.exponent > 0) return DISP_E_OVERFLOW;
    result = value.negative ? -T{0} : T{0};
  } else if (ec != std::errc{}) {
    return DISP_E_TYPEMISMATCH;
  }
  *out = result;
  return S_OK;
}

std::wstring Widen(const char* begin, const char* end) {
  std::wstring out;
  for (const char* p = begin; p != end; ++p)
    out.push_back(*p == 'e' ? L'E' : static_cast<wchar_t>(*p));
  return out;
}

template <class T>
std::wstring FormatReal(T value) {
  if (std::isnan(value)) return L"NaN";
  if (std::isinf(value)) return value < 0 ? L"-Infinity" : L"Infinity";
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return Widen(buffer, end);
}

}  // namespace

std::wstring_view TrimBlanks(std::wstring_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool EqualsIgnoringCase(std::wstring_view text, std::wstring_view word) {
  if (text.size() != word.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    wchar_t c = text[i];
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    if (c != word[i]) return false;
  }
  return true;
}

HRESULT ParseDecimal(std::wstring_view text, DecimalText* out) {
  text = TrimBlanks(text);
  DecimalText d;
  size_t pos = 0;
  if (pos < text.size() && (text[pos] == L'+' || text[pos] == L'-')) {
    d.negative = text[pos] == L'-';
    ++pos;
  }
  std::wstring_view word = text.substr(pos);
  if (EqualsIgnoringCase(word, L"nan") && pos == 0) {
    d.special = DecimalText::Special::kNaN;
    *out = std::move(d);
    return S_OK;
  }
  if (EqualsIgnoringCase(word, L"infinity")) {
    d.special = DecimalText::Special::kInfinity;
    *out = std::move(d);
    return S_OK;
  }
  std::string mantissa;
  int pointShift = 0;
  bool anyDigit = false;
  while (pos < text.size() && IsDigit(text[pos])) {
    mantissa.push_back(static_cast<char>(text[pos++]));
    anyDigit = true;
  }
  if (pos < text.size() && text[pos] == L'.') {
    ++pos;
    while (pos < text.size() && IsDigit(text[pos])) {
      mantissa.push_back(static_cast<char>(text[pos++]));
      --pointShift;
      anyDigit = true;
    }
  }
  if (!anyDigit) return DISP_E_TYPEMISMATCH;
  int64_t exponent = 0;
  if (pos < text.size() && (text[pos] == L'e' || text[pos] == L'E')) {
    ++pos;
    bool negativeExponent = false;
    if (pos < text.size() && (text[pos] == L'+' || text[pos] == L'-')) {
      negativeExponent = text[pos] == L'-';
      ++pos;
    }
    if (pos >= text.size() || !IsDigit(text[pos])) return DISP_E_TYPEMISMATCH;
    while (pos < text.size() && IsDigit(text[pos])) {
      if (exponent < kExponentLimit) exponent = exponent * 10 + (text[pos] - L'0');
      ++pos;
    }
    if (negativeExponent) exponent = -exponent;
  }
  if (pos != text.size()) return DISP_E_TYPEMISMATCH;

  // The text for from_chars: everything but blanks and a leading '+'.
  for (wchar_t c : text.substr(text[0] == L'+' ? 1 : 0))
    d.normalized.push_back(static_cast<char>(c));
  size_t first = mantissa.find_first_not_of('0');
  if (first == std::string::npos) {
    d.digits.clear();
    d.exponent = 0;
  } else {
    size_t last = mantissa.find_last_not_of('0');
    d.digits = mantissa.substr(first, last - first + 1);
    d.exponent =
        static_cast<int>(exponent + pointShift + static_cast<int64_t>(mantissa.size() - 1 - last));
  }
  *out = std::move(d);
  return S_OK;
}

HRESULT DecimalToInteger(const DecimalText& value, int scale, Int128* out) {
  if (value.special != DecimalText::Special::kNone) return DISP_E_OVERFLOW;
  if (value.digits.empty()) {
    *out = 0;
    return S_OK;
  }
  const int64_t length = static_cast<int64_t>(value.digits.size());
  const int64_t exponent = static_cast<int64_t>(value.exponent) + scale;
  const int64_t integerDigits = length + exponent;  // digits before the point, zeros included
  if (integerDigits > 38) return DISP_E_OVERFLOW;
  UInt128 magnitude = 0;
  for (int64_t i = 0; i < integerDigits; ++i) {
    int digit = i < length ? value.digits[static_cast<size_t>(i)] - '0' : 0;
    magnitude = magnitude * 10 + static_cast<unsigned>(digit);
  }
  // The first dropped digit and whether any later one is not zero decide the rounding.
  int firstDropped = 0;
  bool laterDropped = false;
  if (integerDigits < length) {
    if (integerDigits >= 0) {
      firstDropped = value.digits[static_cast<size_t>(integerDigits)] - '0';
      laterDropped = integerDigits + 1 < length;  // digits hold no trailing zeros
    } else {
      laterDropped = true;  // zeros come first, then the digits
    }
  }
  if (firstDropped > 5 || (firstDropped == 5 && (laterDropped || (magnitude & 1)))) ++magnitude;
  Int128 signedValue = static_cast<Int128>(magnitude);
  *out = value.negative ? -signedValue : signedValue;
  return S_OK;
}

HRESULT DecimalToDouble(const DecimalText& value, double* out) { return DecimalToReal(value, out); }

HRESULT DecimalToFloat(const DecimalText& value, float* out) { return DecimalToReal(value, out); }

double RoundHalfEven(double x) {
  double whole = std::floor(x);
  double fraction = x - whole;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
  return whole;
}

std::wstring FormatDouble(double value) { return FormatReal(value); }

std::wstring FormatFloat(float value) { return FormatReal(value); }

std::wstring FormatCurrency(int64_t value) {
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::wstring text = value < 0 ? L"-" : L"";
  text += std::to_wstring(magnitude / 10000);
  if (uint64_t fraction = magnitude % 10000) {
    wchar_t digits[5];
    for (int i = 3; i >= 0; --i) {
      digits[i] = static_cast<wchar_t>(L'0' + fraction % 10);
      fraction /= 10;
    }
    int length = 4;
    while (digits[length - 1] == L'0') --length;
    text += L'.';
    text.append(digits, static_cast<size_t>(length));
  }
  return text;
}

}  // namespace platform
