#include "oleauto/date_text.h"

#include <cmath>
#include <cstdint>

#include "oleauto/calendar.h"
#include "oleauto/number_text.h"

namespace platform {

namespace {

constexpr int64_t kSecondsPerDay = 86400;

// A cursor over the text being read.
class Reader {
 public:
  explicit Reader(std::wstring_view text) : text_(text) {}

  bool AtEnd() const { return pos_ == text_.size(); }
  wchar_t Peek() const { return AtEnd() ? L'\0' : text_[pos_]; }
  bool Take(wchar_t c) {
    if (Peek() != c) return false;
    ++pos_;
    return true;
  }
  // Reads `min` to `max` decimal digits.
  bool Number(size_t min, size_t max, int64_t* value) {
    size_t start = pos_;
    int64_t v = 0;
    while (pos_ - start < max && Peek() >= L'0' && Peek() <= L'9')
      v = v * 10 + (text_[pos_++] - L'0');
    *value = v;
    return pos_ - start >= min;
  }
  size_t SkipBlanks() {
    size_t start = pos_;
    while (Peek() == L' ' || Peek() == L'\t') ++pos_;
    return pos_ - start;
  }
  size_t position() const { return pos_; }
  void Rewind(size_t pos) { pos_ = pos; }
  // Takes a word (given in lower case) in any case.
  bool Word(std::wstring_view word) {
    if (!EqualsIgnoringCase(text_.substr(pos_, word.size()), word)) return false;
    pos_ += word.size();
    return true;
  }

 private:
  std::wstring_view text_;
  size_t pos_ = 0;
};

struct CivilDate {
  int64_t year = 1899;
  int64_t month = 12;
  int64_t day = 30;
};

// "M/D/YYYY" or "YYYY-MM-DD"; the reader stays where it was when neither is there.
bool ReadDate(Reader& r, CivilDate* date, bool* iso) {
  size_t start = r.position();
  int64_t first = 0;
  int64_t second = 0;
  int64_t third = 0;
  if (r.Number(1, 4, &first)) {
    if (r.position() - start == 4 && r.Take(L'-') && r.Number(1, 2, &second) && r.Take(L'-') &&
        r.Number(1, 2, &third)) {
      *date = {first, second, third};
      *iso = true;
      return true;
    }
    r.Rewind(start);
    if (r.Number(1, 2, &first) && r.Take(L'/') && r.Number(1, 2, &second) && r.Take(L'/') &&
        r.Number(1, 4, &third)) {
      *date = {third, first, second};
      *iso = false;
      return true;
    }
  }
  r.Rewind(start);
  return false;
}

// "H:MM[:SS]" with an optional AM or PM; answers the seconds since midnight.
bool ReadTime(Reader& r, int64_t* seconds) {
  int64_t h = 0;
  int64_t m = 0;
  int64_t s = 0;
  if (!r.Number(1, 2, &h) || !r.Take(L':') || !r.Number(2, 2, &m)) return false;
  if (r.Take(L':') && !r.Number(2, 2, &s)) return false;
  size_t beforeSuffix = r.position();
  r.SkipBlanks();
  bool am = r.Word(L"am");
  bool pm = !am && r.Word(L"pm");
  if (am || pm) {
    if (h < 1 || h > 12) return false;
    h = h % 12 + (pm ? 12 : 0);
  } else {
    r.Rewind(beforeSuffix);
    if (h > 23) return false;
  }
  if (m > 59 || s > 59) return false;
  *seconds = (h * 60 + m) * 60 + s;
  return true;
}

std::wstring TwoDigits(int64_t v) {
  return std::wstring{static_cast<wchar_t>(L'0' + v / 10), static_cast<wchar_t>(L'0' + v % 10)};
}

}  // namespace

bool IsDateInRange(double date) {
  return date > static_cast<double>(kFirstDateDay - 1) &&
         date < static_cast<double>(kLastDateDay + 1);
}

HRESULT FormatDate(DATE date, std::wstring* out) {
  if (!IsDateInRange(date)) return DISP_E_OVERFLOW;  // NaN included
  double whole = std::trunc(date);
  int64_t day = static_cast<int64_t>(whole);
  auto seconds = static_cast<int64_t>(std::llround(std::fabs(date - whole) * kSecondsPerDay));
  if (seconds == kSecondsPerDay) {
    // Rounded up to the next midnight: the next calendar day.
    ++day;
    seconds = 0;
  }
  if (day > kLastDateDay) return DISP_E_OVERFLOW;
  std::wstring text;
  if (day != 0) {
    int64_t y = 0;
    unsigned m = 0;
    unsigned d = 0;
    CivilFromDays(day + DateDayZero(), &y, &m, &d);
    text = std::to_wstring(m) + L"/" + std::to_wstring(d) + L"/" + std::to_wstring(y);
  }
  if (day == 0 || seconds != 0) {
    int64_t h = seconds / 3600;
    int64_t hour12 = h % 12 == 0 ? 12 : h % 12;
    if (!text.empty()) text += L' ';
    text += std::to_wstring(hour12) + L":" + TwoDigits(seconds / 60 % 60) + L":" +
            TwoDigits(seconds % 60) + (h < 12 ? L" AM" : L" PM");
  }
  *out = std::move(text);
  return S_OK;
}

HRESULT ParseDate(std::wstring_view text, DATE* out) {
  Reader r(text);
  r.SkipBlanks();
  CivilDate date;
  bool iso = false;
  bool hasDate = ReadDate(r, &date, &iso);
  int64_t seconds = 0;
  bool hasTime = false;
  if (hasDate) {
    // The time follows after blanks, or after a 'T' in the ISO form.
    size_t beforeTime = r.position();
    bool separated = r.SkipBlanks() > 0 || (iso && r.Take(L'T'));
    if (separated && !r.AtEnd()) {
      hasTime = ReadTime(r, &seconds);
      if (!hasTime) return DISP_E_TYPEMISMATCH;
    } else {
      r.Rewind(beforeTime);
    }
  } else {
    hasTime = ReadTime(r, &seconds);
  }
  r.SkipBlanks();
  if ((!hasDate && !hasTime) || !r.AtEnd()) return DISP_E_TYPEMISMATCH;
  if (date.month < 1 || date.month > 12 || date.day < 1) return DISP_E_TYPEMISMATCH;
  if (date.year < 100 || date.year > 9999) return DISP_E_OVERFLOW;
  if (date.day > DaysInMonth(date.year, static_cast<unsigned>(date.month)))
    return DISP_E_TYPEMISMATCH;
  int64_t day =
      DaysFromCivil(date.year, static_cast<unsigned>(date.month), static_cast<unsigned>(date.day)) -
      DateDayZero();
  double time = static_cast<double>(seconds) / kSecondsPerDay;
  *out = day >= 0 ? static_cast<double>(day) + time : static_cast<double>(day) - time;
  return S_OK;
}

}  // namespace platform
