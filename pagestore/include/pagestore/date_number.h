// Dates as the automation date number: days since 30 December 1899, the fraction the time of day.
#pragma once
#include <cmath>
#include <cstdint>

#include <platform/oleauto.h>

namespace pagestore {

// Days from 1970-01-01 of a proleptic Gregorian date.
inline int64_t DaysFromCivil(int64_t y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

inline void CivilFromDays(int64_t z, int64_t& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = yoe + era * 400 + (m <= 2);
}

constexpr int64_t kDateEpochOffset = 25569;  // 1970-01-01 as a date number

// Month and day out of range carry over as the calendar does (month 13 is January next year).
inline double DateFromParts(int year, int month, int day) {
  int64_t y = year + (month - 1) / 12;
  int m = (month - 1) % 12 + 1;
  if (m < 1) {
    m += 12;
    --y;
  }
  return static_cast<double>(DaysFromCivil(y, m, 1) + (day - 1) + kDateEpochOffset);
}

// The calendar date of a date number (its time of day ignored; before 30 December 1899 the whole
// part counts back while the time counts forward); false outside the range of date numbers.
inline bool PartsFromDate(double date, int& year, int& month, int& day) {
  SYSTEMTIME t{};
  if (!VariantTimeToSystemTime(std::trunc(date), &t)) return false;
  year = t.wYear;
  month = t.wMonth;
  day = t.wDay;
  return true;
}

}  // namespace pagestore
