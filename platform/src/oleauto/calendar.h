// The proleptic Gregorian calendar behind DATE values: a DATE counts days since 30 December 1899,
// and its fraction is the time of day (counting forward also before that day).
#pragma once
#include <cstdint>

namespace platform {

// Days from 1 January 1970, and back.
int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day);
void CivilFromDays(int64_t days, int64_t* year, unsigned* month, unsigned* day);
unsigned DaysInMonth(int64_t year, unsigned month);

// 30 December 1899 counted from 1 January 1970.
int64_t DateDayZero();

// Day numbers of 1 January 100 and of 31 December 9999, the range of DATE values.
inline constexpr int64_t kFirstDateDay = -657434;
inline constexpr int64_t kLastDateDay = 2958465;

}  // namespace platform
