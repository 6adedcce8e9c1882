// Conversions between DATE values and calendar dates with times of day.
#include <cmath>

#include <platform/oleauto.h>

#include "oleauto/calendar.h"

namespace {

constexpr int64_t kMillisecondsPerDay = 86400000;

}  // namespace

INT SystemTimeToVariantTime(const SYSTEMTIME* time, DATE* date) {
  if (!time || !date) return FALSE;
  const SYSTEMTIME& t = *time;
  if (t.wYear < 100 || t.wYear > 9999 || t.wMonth < 1 || t.wMonth > 12 || t.wDay < 1 ||
      t.wDay > platform::DaysInMonth(t.wYear, t.wMonth) || t.wHour > 23 || t.wMinute > 59 ||
      t.wSecond > 59 || t.wMilliseconds > 999) {
    return FALSE;
  }
  int64_t day = platform::DaysFromCivil(t.wYear, t.wMonth, t.wDay) - platform::DateDayZero();
  int64_t ms = ((t.wHour * 60 + t.wMinute) * 60 + t.wSecond) * 1000LL + t.wMilliseconds;
  double fraction = static_cast<double>(ms) / kMillisecondsPerDay;
  *date = day >= 0 ? static_cast<double>(day) + fraction : static_cast<double>(day) - fraction;
  return TRUE;
}

INT VariantTimeToSystemTime(DATE date, SYSTEMTIME* time) {
  if (!time || !std::isfinite(date)) return FALSE;
  double whole = std::trunc(date);
  auto day = static_cast<int64_t>(whole);
  auto ms = static_cast<int64_t>(std::llround(std::fabs(date - whole) * kMillisecondsPerDay));
  if (ms >= kMillisecondsPerDay) {
    // Rounded up to the next midnight: the next calendar day.
    ms -= kMillisecondsPerDay;
    ++day;
  }
  if (day < platform::kFirstDateDay || day > platform::kLastDateDay) return FALSE;
  int64_t days = day + platform::DateDayZero();
  int64_t year = 0;
  unsigned month = 0;
  unsigned dayOfMonth = 0;
  platform::CivilFromDays(days, &year, &month, &dayOfMonth);
  // 1 January 1970 was a Thursday.
  int64_t weekday = ((days % 7) + 7 + 4) % 7;
  *time = SYSTEMTIME{static_cast<WORD>(year),           static_cast<WORD>(month),
                     static_cast<WORD>(weekday),        static_cast<WORD>(dayOfMonth),
                     static_cast<WORD>(ms / 3600000),   static_cast<WORD>(ms / 60000 % 60),
                     static_cast<WORD>(ms / 1000 % 60), static_cast<WORD>(ms % 1000)};
  return TRUE;
}
