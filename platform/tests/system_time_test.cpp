// DATE values and calendar dates, both ways.
#include <gtest/gtest.h>

#include <limits>

#include <platform/oleauto.h>

namespace {

struct DateCase {
  DATE date;
  SYSTEMTIME time;
};

TEST(SystemTime, ConvertsBothWays) {
  const DateCase cases[] = {
      {0.0, {1899, 12, 6, 30, 0, 0, 0, 0}},
      {1.5, {1899, 12, 0, 31, 12, 0, 0, 0}},
      // Before day zero the whole part counts back while the time counts forward.
      {-1.25, {1899, 12, 5, 29, 6, 0, 0, 0}},
      {46373.0, {2026, 12, 4, 17, 0, 0, 0, 0}},
      {60.0, {1900, 2, 3, 28, 0, 0, 0, 0}},
      {-657434.0, {100, 1, 5, 1, 0, 0, 0, 0}},
      {2958465.0, {9999, 12, 5, 31, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SYSTEMTIME t{};
    ASSERT_EQ(VariantTimeToSystemTime(c.date, &t), TRUE) << c.date;
    EXPECT_EQ(t.wYear, c.time.wYear) << c.date;
    EXPECT_EQ(t.wMonth, c.time.wMonth) << c.date;
    EXPECT_EQ(t.wDay, c.time.wDay) << c.date;
    EXPECT_EQ(t.wDayOfWeek, c.time.wDayOfWeek) << c.date;
    EXPECT_EQ(t.wHour, c.time.wHour) << c.date;
    DATE back = 0;
    ASSERT_EQ(SystemTimeToVariantTime(&c.time, &back), TRUE) << c.date;
    EXPECT_DOUBLE_EQ(back, c.date);
  }
}

TEST(SystemTime, KeepsMillisecondsAndRoundsIntoTheNextDay) {
  SYSTEMTIME t{2026, 12, 0, 17, 18, 5, 9, 123};
  DATE date = 0;
  ASSERT_EQ(SystemTimeToVariantTime(&t, &date), TRUE);
  SYSTEMTIME back{};
  ASSERT_EQ(VariantTimeToSystemTime(date, &back), TRUE);
  EXPECT_EQ(back.wMilliseconds, 123);
  EXPECT_EQ(back.wSecond, 9);

  // Less than half a millisecond before midnight is midnight of the next day.
  ASSERT_EQ(VariantTimeToSystemTime(46373.0 - 1e-9, &back), TRUE);
  EXPECT_EQ(back.wDay, 17);
  EXPECT_EQ(back.wHour, 0);
}

TEST(SystemTime, RefusesInvalidDatesAndValues) {
  const SYSTEMTIME invalid[] = {
      {2023, 2, 0, 29, 0, 0, 0, 0},  // not a leap year
      {99, 12, 0, 31, 0, 0, 0, 0},   // before year 100
      {2026, 13, 0, 1, 0, 0, 0, 0}, {2026, 1, 0, 0, 0, 0, 0, 0},
      {2026, 1, 0, 1, 24, 0, 0, 0}, {2026, 1, 0, 1, 0, 0, 0, 1000},
  };
  for (const auto& t : invalid) {
    DATE date = 7;
    EXPECT_EQ(SystemTimeToVariantTime(&t, &date), FALSE)
        << t.wYear << "-" << t.wMonth << "-" << t.wDay;
    EXPECT_EQ(date, 7);
  }
  SYSTEMTIME t{};
  EXPECT_EQ(VariantTimeToSystemTime(2958466.0, &t), FALSE);
  EXPECT_EQ(VariantTimeToSystemTime(-657435.0, &t), FALSE);
  EXPECT_EQ(VariantTimeToSystemTime(std::numeric_limits<double>::quiet_NaN(), &t), FALSE);
  EXPECT_EQ(SystemTimeToVariantTime(nullptr, nullptr), FALSE);
}

}  // namespace
