// Date numbers of dBASE date fields.
#include <gtest/gtest.h>

#include <limits>

#include <pagestore/date_number.h>

namespace pagestore {

namespace {

TEST(DateNumber, CalendarDateOfADateNumber) {
  struct Case {
    double date;
    int year, month, day;
  };
  const Case cases[] = {
      {0.0, 1899, 12, 30},
      {38046.75, 2004, 2, 29},
      // Before day zero the whole part counts back and the time forward: still 29 December.
      {-1.25, 1899, 12, 29},
      {-1.0, 1899, 12, 29},
      {2958465.5, 9999, 12, 31},
  };
  for (const auto& c : cases) {
    int year = 0, month = 0, day = 0;
    ASSERT_TRUE(pagestore::PartsFromDate(c.date, year, month, day)) << c.date;
    EXPECT_EQ(year, c.year) << c.date;
    EXPECT_EQ(month, c.month) << c.date;
    EXPECT_EQ(day, c.day) << c.date;
  }
  int year, month, day;
  EXPECT_FALSE(
      pagestore::PartsFromDate(std::numeric_limits<double>::quiet_NaN(), year, month, day));
  EXPECT_FALSE(pagestore::PartsFromDate(2958466.0, year, month, day));
}

TEST(DateNumber, PartsCarryOverAsTheCalendarDoes) {
  EXPECT_EQ(pagestore::DateFromParts(2004, 2, 29), 38046.0);
  EXPECT_EQ(pagestore::DateFromParts(2003, 14, 29),
            38046.0);  // month 14 is February of the next year
  EXPECT_EQ(pagestore::DateFromParts(2004, 3, 0),
            38046.0);  // day 0 is the last day of the month before
}

}  // namespace

}  // namespace pagestore
