// Field values of the current dBASE record: text in the record buffer, read and written as typed
// values and as VARIANTs.
#include <pagestore/dbase.h>

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <pagestore/date_number.h>

namespace pagestore {

namespace {

char LocaleDecimalPoint() {
  const lconv* lc = std::localeconv();
  return (lc && lc->decimal_point && lc->decimal_point[0]) ? lc->decimal_point[0] : '.';
}

// Parses a field's number text through the C library: the file's '.' becomes the C library's
// decimal point first.
double ParseNumberSlowly(const char* text, size_t length) {
  std::string s(text, length);
  const char point = LocaleDecimalPoint();
  if (point != '.') {
    const size_t dot = s.find('.');
    if (dot != std::string::npos) s[dot] = point;
  }
  return std::atof(s.c_str());
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Parses a field's number text (`length` bytes, ending early at a zero byte). The plain decimal
// form (blanks, an optional '-', digits with at most one '.', an optional exponent, blanks to the
// end) is read here: up to 15 digits without an exponent are exact as an integer, and one
// division by an exact power of ten rounds as strtod does; longer texts go through from_chars,
// which rounds as strtod does too. Any other text (a '+', hexadecimal, infinities, other blanks,
// trailing bytes, a number out of range) takes the C library's path, so that every text reads as
// it always has.
double ParseNumber(const char* text, size_t length) {
  static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                            1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const char* end = text + length;
  const char* p = text;
  while (p < end && *p == ' ') ++p;
  const char* start = p;
  const bool negative = p < end && *p == '-';
  if (negative) ++p;
  uint64_t mantissa = 0;
  size_t digits = 0, fraction = 0;
  for (; p < end && IsDigit(*p); ++p, ++digits) mantissa = mantissa * 10 + (*p - '0');
  if (p < end && *p == '.') {
    for (++p; p < end && IsDigit(*p); ++p, ++digits, ++fraction)
      mantissa = mantissa * 10 + (*p - '0');
  }
  bool plain = digits > 0;
  bool exponent = false;
  if (plain && p < end && (*p == 'e' || *p == 'E')) {
    exponent = true;
    ++p;
    if (p < end && (*p == '-' || *p == '+')) ++p;
    size_t exponentDigits = 0;
    while (p < end && IsDigit(*p)) ++p, ++exponentDigits;
    plain = exponentDigits > 0;
  }
  const char* numberEnd = p;
  while (p < end && *p == ' ') ++p;
  if (plain && (p == end || *p == '\0')) {
    if (!exponent && digits <= 15) {
      const double value = static_cast<double>(mantissa) / kPowersOfTen[fraction];
      return negative ? -value : value;
    }
    double value = 0;
    const auto [stop, ec] = std::from_chars(start, numberEnd, value);
    if (ec == std::errc() && stop == numberEnd) return value;
  }
  return ParseNumberSlowly(text, length);
}

// A number text right-aligned in a field of `width` (at most 255) characters, as printf's "%*"
// forms pad; `text` is no longer than the width.
struct Aligned {
  char bytes[256];
  Aligned(const char* text, size_t length, int width) {
    const size_t blanks = static_cast<size_t>(width) - length;
    std::memset(bytes, ' ', blanks);
    std::memcpy(bytes + blanks, text, length);
  }
};

// "%.*f" or "%.*e" in the C locale into `buffer`: to_chars writes the digits that printf writes.
// Its length, or the buffer's size (more than any field takes) when it does not fit.
size_t Formatted(double value, std::chars_format form, int precision, char (&buffer)[1024]) {
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, form, precision);
  return ec == std::errc() ? static_cast<size_t>(end - buffer) : sizeof buffer;
}

}  // namespace

bool DBase::ValidField(int index) {
  if (index < 0 || index >= static_cast<int>(fields_.size())) {
    error_ = 7;
    return false;
  }
  return true;
}

// Loads the current record for a write; fails with 14 when there is none or it is deleted.
bool DBase::WritableField(int index) {
  if (!ValidField(index)) return false;
  if (!SeekToCurrent() || record_[0] == '*') {
    error_ = 14;
    return false;
  }
  return true;
}

void DBase::PutFieldBytes(int index, const char* bytes, size_t length) {
  const FieldInfo& f = fields_[index];
  uint8_t* field = record_.data() + f.offset;
  const size_t n = std::min<size_t>(length, f.width);
  std::memcpy(field, bytes, n);
  std::memset(field + n, ' ', f.width - n);
  recordChanged_ = true;
}

const char* DBase::GetFieldPointer(int index) {
  if (fieldText_.empty()) fieldText_.assign(512, 0);
  fieldText_[0] = 0;
  if (!ValidField(index)) return fieldText_.data();
  if (!SeekToCurrent()) return fieldText_.data();
  const FieldInfo& f = fields_[index];
  std::memcpy(fieldText_.data(), record_.data() + f.offset, f.width);
  fieldText_[f.width] = 0;
  return fieldText_.data();
}

String DBase::GetFieldString(int index) {
  if (!ValidField(index)) return String(L"");
  // The field's bytes up to a zero byte, trailing blanks cut but never the first byte.
  GetFieldPointer(index);
  char* text = fieldText_.data();
  const void* zero = std::memchr(text, 0, fieldText_.size());
  size_t length = zero ? static_cast<size_t>(static_cast<const char*>(zero) - text) : 0;
  while (length > 1 && text[length - 1] == ' ') --length;
  text[length] = 0;
  if (wideText_.size() < length + 1) wideText_.assign(length + 1, 0);
  std::fill_n(wideText_.begin(), length + 1, L'\0');
  codePage_.Source2Native(text, wideText_.data(), static_cast<int>(length + 1));
  return String(wideText_.data());
}

double DBase::GetFieldDouble(int index) {
  if (!ValidField(index) || !SeekToCurrent()) return 0.0;
  const FieldInfo& f = fields_[index];
  return ParseNumber(reinterpret_cast<const char*>(record_.data() + f.offset), f.width);
}

int DBase::GetFieldInteger(int index) {
  if (!ValidField(index)) return 0;
  if (fields_[index].type == 'L') return GetFieldLogical(index) ? 1 : 0;
  const double value = std::trunc(GetFieldDouble(index));
  if (!(value >= INT32_MIN && value <= INT32_MAX)) return 0;
  return static_cast<int>(value);
}

bool DBase::GetFieldLogical(int index) {
  if (!ValidField(index)) return false;
  const char c = GetFieldPointer(index)[0];
  return c == 'T' || c == 't' || c == 'Y' || c == 'y' || c == '1';
}

DBase::DateRec DBase::GetFieldDate(int index) {
  DateRec date;
  std::fill(std::begin(date.text), std::end(date.text), L'\0');
  if (!ValidField(index)) return date;
  const char* text = GetFieldPointer(index);
  for (int i = 0; i < 8 && text[i]; ++i)
    date.text[i] = static_cast<wchar_t>(static_cast<unsigned char>(text[i]));
  return date;
}

bool DBase::GetValue(LONG index, VARIANT& value) {
  VariantClear(&value);
  if (!ValidField(index)) return false;
  const FieldInfo& f = fields_[index];
  switch (f.type) {
    case 'C': {
      String text = GetFieldString(index);
      value.vt = VT_BSTR;
      value.bstrVal = text.MakeBSTR();
      return true;
    }
    case 'D': {
      const DateRec d = GetFieldDate(index);
      const std::wstring text(d.text, 8);
      const long year = std::wcstol(text.substr(0, 4).c_str(), nullptr, 10);
      const long month = std::wcstol(text.substr(4, 2).c_str(), nullptr, 10);
      const long day = std::wcstol(text.substr(6, 2).c_str(), nullptr, 10);
      if (year == 0) {
        value.vt = VT_NULL;
        return true;
      }
      value.vt = VT_DATE;
      value.date = pagestore::DateFromParts(static_cast<int>(year), static_cast<int>(month),
                                            static_cast<int>(day));
      return true;
    }
    case 'F':
      if (f.width > 13) {
        value.vt = VT_R8;
        value.dblVal = GetFieldDouble(index);
      } else {
        value.vt = VT_R4;
        value.fltVal = static_cast<float>(GetFieldDouble(index));
      }
      return true;
    case 'L':
      value.vt = VT_I2;
      value.iVal = GetFieldLogical(index) ? 1 : 0;
      return true;
    case 'N':
      if (f.decimals > 0) {
        if (f.width > 8) {
          value.vt = VT_R8;
          value.dblVal = GetFieldDouble(index);
        } else {
          value.vt = VT_R4;
          value.fltVal = static_cast<float>(GetFieldDouble(index));
        }
      } else if (f.width <= 4) {
        value.vt = VT_I2;
        value.iVal = static_cast<SHORT>(GetFieldInteger(index));
      } else if (f.width <= 9) {
        value.vt = VT_I4;
        value.lVal = GetFieldInteger(index);
      } else {
        value.vt = VT_R8;
        value.dblVal = GetFieldDouble(index);
      }
      return true;
    default: value.vt = VT_EMPTY; return false;
  }
}

bool DBase::SetFieldNull(int index) {
  if (!WritableField(index)) return false;
  if (fields_[index].type == 'M') {
    error_ = 14;
    return false;
  }
  PutFieldBytes(index, "", 0);
  error_ = 0;
  return true;
}

bool DBase::SetFieldDate(int index, const DateRec& date) {
  if (!WritableField(index)) return false;
  const FieldInfo& f = fields_[index];
  char bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<char>(date.text[i] & 0xFF);
  // A narrower date field written elsewhere gets only what fits.
  std::memcpy(record_.data() + f.offset, bytes, std::min<size_t>(8, f.width));
  recordChanged_ = true;
  error_ = 0;
  return true;
}

bool DBase::SetFieldLogical(int index, bool value) {
  if (!WritableField(index)) return false;
  PutFieldBytes(index, value ? "Y" : "N", 1);
  error_ = 0;
  return true;
}

bool DBase::SetFieldInteger(int index, int value) {
  if (!WritableField(index)) return false;
  const FieldInfo& f = fields_[index];
  if (f.type == 'L') return SetFieldLogical(index, value != 0);
  char digits[16];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  const size_t n = static_cast<size_t>(end - digits);
  if (ec != std::errc() || n > f.width) {
    // Cutting the digits would store another number: the field is marked as overflowed instead.
    std::string stars(f.width, '*');
    PutFieldBytes(index, stars.data(), stars.size());
    error_ = 17;
    return false;
  }
  PutFieldBytes(index, Aligned(digits, n, f.width).bytes, f.width);
  error_ = 0;
  return true;
}

bool DBase::SetFieldDouble(int index, double value) {
  if (!WritableField(index)) return false;
  const FieldInfo& f = fields_[index];
  const size_t width = f.width;
  char text[1024];
  size_t n = sizeof text;
  if (f.type == 'N') n = Formatted(value, std::chars_format::fixed, f.decimals, text);
  if (f.type != 'N' || n > width) {
    // Exponent form with the precision that the width leaves; narrower fields get less
    // precision rather than a cut number.
    for (int precision = std::max(f.width - 8, 0); precision >= 0; --precision) {
      n = Formatted(value, std::chars_format::scientific, precision, text);
      if (n <= width) break;
    }
  }
  if (n > width) {
    std::string stars(width, '*');
    PutFieldBytes(index, stars.data(), stars.size());
    error_ = 17;
    return false;
  }
  PutFieldBytes(index, Aligned(text, n, f.width).bytes, width);
  error_ = 0;
  return true;
}

bool DBase::SetFieldFloat(int index, float value) {
  return SetFieldDouble(index, static_cast<double>(value));
}

bool DBase::SetFieldString(int index, const String& text) {
  if (!WritableField(index)) return false;
  error_ = 0;
  const FieldInfo& f = fields_[index];
  const int W = f.width;
  switch (f.type) {
    case 'C': {
      if (fieldText_.size() < static_cast<size_t>(W) + 1) fieldText_.assign(W + 1, 0);
      char* bytes = fieldText_.data();
      std::fill_n(bytes, W + 1, '\0');
      codePage_.Native2Source(text.c_str(), bytes, W + 1);
      const size_t n = std::strlen(bytes);
      // Converted text that overflows the width is cut; the measure tells whether it was. ASCII
      // text takes a byte a character in every code page, so text of at most W of them fits.
      const std::wstring& wide = text.str();
      const bool shortAscii =
          wide.size() <= static_cast<size_t>(W) &&
          std::all_of(wide.begin(), wide.end(), [](wchar_t c) { return c >= 0 && c < 0x80; });
      if (!shortAscii && codePage_.GetByteLength(text.c_str()) > W) error_ = 18;
      PutFieldBytes(index, bytes, n);
      return true;
    }
    case 'D': {
      const std::wstring& t = text.str();
      auto digit = [&](size_t i) { return t[i] >= L'0' && t[i] <= L'9'; };
      auto separator = [&](size_t i) { return t[i] == L'-' || t[i] == L'\\' || t[i] == L'/'; };
      const bool good = t.size() == 10 && digit(0) && digit(1) && digit(2) && digit(3) &&
                        separator(4) && (t[5] == L'0' || t[5] == L'1') && digit(6) &&
                        separator(7) && t[8] >= L'0' && t[8] <= L'3' && digit(9) &&
                        (t[8] != L'3' || t[9] == L'0' || t[9] == L'1');
      if (!good) {
        error_ = 17;
        return false;
      }
      const char bytes[8] = {static_cast<char>(t[0]), static_cast<char>(t[1]),
                             static_cast<char>(t[2]), static_cast<char>(t[3]),
                             static_cast<char>(t[5]), static_cast<char>(t[6]),
                             static_cast<char>(t[8]), static_cast<char>(t[9])};
      std::memcpy(record_.data() + f.offset, bytes, std::min<size_t>(8, f.width));
      recordChanged_ = true;
      return true;
    }
    case 'L': {
      const wchar_t c = text.IsEmpty() ? L'\0' : text.GetAt(0);
      const char* out = nullptr;
      if (c == L' ' || c == L'?')
        out = "?";
      else if (c == L'0' || c == L'F' || c == L'N' || c == L'f' || c == L'n')
        out = "N";
      else if (c == L'1' || c == L'T' || c == L'Y' || c == L't' || c == L'y')
        out = "Y";
      if (!out) {
        error_ = 17;
        return false;
      }
      PutFieldBytes(index, out, 1);
      return true;
    }
    case 'F':
    case 'N': break;
    default: recordChanged_ = true; return true;
  }

  // Numbers: right-aligned, with the field's decimal count on 'N' fields.
  String trimmed = text;
  trimmed.TrimLeft(L" ");
  // Converted whole: a number longer than the field is refused below, never cut to other digits.
  const int room = 4 * trimmed.GetLength() + 1;
  std::vector<char> converted(static_cast<size_t>(room), 0);
  codePage_.Native2Source(trimmed.c_str(), converted.data(), room);
  std::string b(converted.data());
  const int n = static_cast<int>(b.size());
  const bool negative = !b.empty() && b[0] == '-';
  bool sign = n < W || negative;
  int point = -1;
  bool exponent = false;
  for (int i = negative ? 1 : 0; i < n; ++i) {
    if (b[i] == '.') {
      if (point >= 0 || exponent) {
        error_ = 17;
        return false;
      }
      point = i;
    } else if (b[i] == 'E' || b[i] == 'e') {
      if (exponent) {
        error_ = 17;
        return false;
      }
      exponent = true;
    }
  }
  if (exponent) {
    if (n > W) {
      error_ = 17;
      return false;
    }
    std::string out(static_cast<size_t>(W - n), ' ');
    out += b;
    PutFieldBytes(index, out.data(), out.size());
    return true;
  }
  std::string digits = b.substr(negative ? 1 : 0);
  if (point >= 0) point -= negative ? 1 : 0;
  if (point >= 0 && point == static_cast<int>(digits.size()) - 1) {
    digits.pop_back();
    point = -1;
  }
  const int D = f.decimals;
  if (f.type == 'N' && point >= 0) {
    const int behind = static_cast<int>(digits.size()) - point - 1;
    if (D > 0 && behind > D) digits.resize(static_cast<size_t>(point + 1 + D));
    if (D == 0) {
      digits.resize(static_cast<size_t>(point));
      point = -1;
    }
  }
  std::string added;
  if (D > 0) {
    if (point < 0) {
      added.assign(static_cast<size_t>(D) + 1, '0');
      added[0] = '.';
    } else if (f.type == 'N') {
      const int behind = static_cast<int>(digits.size()) - point - 1;
      if (D - behind > 0) added = std::string(static_cast<size_t>(D - behind), '0');
    }
  }
  // When the number does not fit, give up what carries no value first: the blank sign position,
  // then added zeros, then fraction digits. The integer digits are never dropped: a number whose
  // integer part does not fit is refused.
  auto size = [&] { return (sign ? 1 : 0) + static_cast<int>(digits.size() + added.size()); };
  if (size() > W && sign && !negative) sign = false;
  while (size() > W && !added.empty()) {
    added.pop_back();
    if (added == ".") added.clear();
  }
  while (size() > W && point >= 0) {
    digits.pop_back();
    if (static_cast<int>(digits.size()) == point + 1) {
      digits.pop_back();
      point = -1;
    }
  }
  if (size() > W) {
    error_ = 17;
    return false;
  }
  std::string out(static_cast<size_t>(W - size()), ' ');
  if (negative)
    out += '-';
  else if (sign)
    out += ' ';
  out += digits;
  out += added;
  PutFieldBytes(index, out.data(), out.size());
  return true;
}

bool DBase::PutValue(LONG index, VARIANT& value) {
  if (!SetFieldNull(index)) return false;
  const FieldInfo& f = fields_[index];
  switch (f.type) {
    case 'C':
      if (value.vt == VT_BSTR) SetFieldString(index, String(value.bstrVal ? value.bstrVal : L""));
      break;
    case 'D':
      if (value.vt == VT_DATE) {
        int year, month, day;
        if (pagestore::PartsFromDate(value.date, year, month, day)) {
          wchar_t text[16];
          std::swprintf(text, 16, L"%04d%02d%02d", year, month, day);
          DateRec date;
          std::copy(text, text + 8, date.text);
          SetFieldDate(index, date);
        }
      }
      break;
    case 'F':
    case 'N':
      if (value.vt == VT_I2)
        SetFieldInteger(index, value.iVal);
      else if (value.vt == VT_I4)
        SetFieldInteger(index, value.lVal);
      else if (value.vt == VT_R4)
        SetFieldFloat(index, value.fltVal);
      else if (value.vt == VT_R8)
        SetFieldDouble(index, value.dblVal);
      break;
    case 'L':
      if (value.vt == VT_I2) SetFieldLogical(index, value.iVal == 1);
      break;
    default: return false;
  }
  return true;
}

}  // namespace pagestore
