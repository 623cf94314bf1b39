/*
 * Checks the conversion between dates and day numbers in both directions, and the parser of
 * eight-digit dates. Fixed dates anchor the count, with 30 December 1899 as day 0; a walk over the
 * whole range then ties each day to its neighbour, so an error between the anchors shows as well.
 * Text turns dates into the form ParseDate reads, which lets the tests compare a date as one
 * string.
 */
#include "base/calendar.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace ledgerix {
namespace {

std::string Text(int year, int month, int day) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", year, month, day);
  return buffer;
}

TEST(Calendar, DayNumbersCountFromTheZeroDate) {
  struct Case {
    int year, month, day;
    std::int64_t number;
  };
  // 1 March 1900 is day 61 because 1900 has no 29 February, whereas 1600, divisible by 400, has
  // one. Days before the zero date are negative.
  const Case cases[] = {
      {1899, 12, 30, 0},      {1900, 3, 1, 61},     {1960, 1, 1, 21916},     {1970, 1, 1, 25569},
      {2024, 1, 31, 45322},   {2024, 2, 29, 45351}, {1600, 2, 29, -109512},  {1099, 7, 10, -292367},
      {2970, 12, 31, 391176}, {1, 1, 1, -693593},   {9999, 12, 31, 2958465},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Text(c.year, c.month, c.day));
    EXPECT_EQ(DayNumber(c.year, c.month, c.day), c.number);
    int year, month, day;
    CivilDate(c.number, year, month, day);
    EXPECT_EQ(Text(year, month, day), Text(c.year, c.month, c.day));
  }
  EXPECT_EQ(kFirstDayNumber, -693593);
  EXPECT_EQ(kLastDayNumber, 2958465);
}

// Every day of the years 1 to 9999 follows the one before it, and the last day of each month is
// the last that ParseDate takes: the arithmetic and the month lengths agree on every leap year.
TEST(Calendar, EveryDayFollowsTheOneBefore) {
  int year, month, day;
  CivilDate(kFirstDayNumber, year, month, day);
  ASSERT_EQ(Text(year, month, day), "00010101");
  int y, m, d;
  // About 3.65 million days are walked, so the checks inside are ASSERTs: the first break ends the
  // test instead of flooding the output.
  for (std::int64_t n = kFirstDayNumber + 1; n <= kLastDayNumber; ++n) {
    CivilDate(n, y, m, d);
    const bool nextDay = y == year && m == month && d == day + 1;
    const bool nextMonth =
        d == 1 && ((y == year && m == month + 1) || (y == year + 1 && m == 1 && month == 12));
    ASSERT_TRUE(nextDay || nextMonth)
        << n << ": " << Text(y, m, d) << " after " << Text(year, month, day);
    ASSERT_EQ(DayNumber(y, m, d), n);
    if (nextMonth) {
      int py, pm, pd;
      ASSERT_TRUE(ParseDate(Text(year, month, day), py, pm, pd)) << n;
      // One day past the month's end must be refused: after 20230228 comes 20230301, so 20230229
      // is no date.
      ASSERT_FALSE(ParseDate(Text(year, month, day + 1), py, pm, pd)) << n;
    }
    year = y, month = m, day = d;
  }
  EXPECT_EQ(Text(year, month, day), "99991231");
}

TEST(Calendar, ParseDateTakesEightDigitsOfARealDay) {
  struct Case {
    const char* text;
    bool valid;
  };
  // "2024-1-1" has the right length but not eight digits, and year 0 is refused although its month
  // and day are real.
  const Case cases[] = {
      {"20240131", true},   {"20240229", true},   {"20000229", true},          {"00010101", true},
      {"99991231", true},   {"20230229", false},  {"19000229", false},         {"20241301", false},
      {"20240100", false},  {"20240132", false},  {"00000000", false},         {"00001231", false},
      {"NotAYear", false},  {"2024-1-1", false},  {"\x01\x02\x03\x04", false}, {"2024013", false},
      {"202401310", false}, {" 20240131", false},  // blanks are the reader's
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int year = 0, month = 0, day = 0;
    EXPECT_EQ(ParseDate(c.text, year, month, day), c.valid);
    if (c.valid) {
      EXPECT_EQ(Text(year, month, day), c.text);
    }
  }
}

}  // namespace
}  // namespace ledgerix
