/*
 * Feeds raw little-endian bytes to the readers of integers, doubles and date-times and compares
 * what they return with known values. The bytes come from LittleEndian and DoubleBytes, and
 * numbers are compared as text through DecimalText, so a fault there would show up here too. Each
 * test also passes input of the wrong length or out of range, which a reader must refuse by
 * returning false.
 */
#include "base/binary_values.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "base/calendar.h"
#include "testing/stored_values.h"

namespace ledgerix {
namespace {

using testing_support::DoubleBytes;
namespace stored = testing_support;

TEST(BinaryInteger, ReadsTwosComplementOfEveryWidthScaled) {
  struct Case {
    std::string bytes;
    int decimals;
    const char* text;
  };
  // The stored integer is divided by ten to the power of the decimals: 314 with two gives 3.14.
  // INT64_MIN has a magnitude one above INT64_MAX, so it cannot simply be negated in 64 signed
  // bits.
  const Case cases[] = {
      {stored::LittleEndian(123456, 8), 4, "12.3456"},  // currency
      {stored::LittleEndian(-1, 8), 4, "-0.0001"},
      {stored::LittleEndian(-2, 4), 0, "-2"},
      {stored::LittleEndian(INT32_MAX, 4), 0, "2147483647"},
      {stored::LittleEndian(314, 2), 2, "3.14"},
      {stored::LittleEndian(-128, 1), 0, "-128"},
      {stored::LittleEndian(INT64_MIN, 8), 0, "-9223372036854775808"},
      {stored::LittleEndian(INT64_MAX, 8), 18, "9.223372036854775807"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Decimal d;
    ASSERT_TRUE(BinaryInteger(c.bytes, c.decimals, d));
    EXPECT_EQ(DecimalText(d, c.decimals), c.text);
  }
  Decimal d;
  EXPECT_FALSE(BinaryInteger("", 0, d));
  EXPECT_FALSE(BinaryInteger(std::string(9, '\x01'), 0, d));
  // Nineteen decimals are one more than the eighteen fraction digits of a Decimal.
  EXPECT_FALSE(BinaryInteger(stored::LittleEndian(1, 8), 19, d));
}

// The double's exact binary value, not the shortest text that reads back as it: 2500.55 is
// stored a little above, and so rounds up at every tie below it.
TEST(BinaryDouble, ReadsTheExactValueOfTheDouble) {
  struct Case {
    double value;
    const char* exact;  // eighteen places
    // Set when a digit other than zero lies beyond the eighteenth place.
    bool sticky;
  };
  // The double nearest 0.00005 exceeds it only after the eighteenth place, so just the flag shows
  // it. The smallest denormal likewise leaves zero digits and a set flag, and -0.0 loses its sign.
  const Case cases[] = {
      {2500.55, "2500.550000000000181898", true},
      {0.00005, "0.000050000000000000", true},
      {-0.75, "-0.750000000000000000", false},
      {-0.0, "0.000000000000000000", false},
      {std::numeric_limits<double>::denorm_min(), "0.000000000000000000", true},
      {9223372036854775808.0, "9223372036854775808.000000000000000000", false},  // 2^63
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Decimal d;
    double value = 0;
    ASSERT_TRUE(BinaryDouble(DoubleBytes(c.value), d, value));
    // This comparison takes -0.0 and 0.0 as equal; the lost sign shows only in the text below.
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(DecimalText(d, 18), c.exact);
    EXPECT_EQ(d.sticky, c.sticky);
  }
  Decimal d;
  double value;
  // 1e19 has twenty digits, one more than the integer part takes.
  for (const double beyond :
       {1e19, std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN()}) {
    SCOPED_TRACE(beyond);
    EXPECT_FALSE(BinaryDouble(DoubleBytes(beyond), d, value));
  }
  EXPECT_FALSE(BinaryDouble(DoubleBytes(1.5).substr(0, 7), d, value));
}

// A Julian day and the milliseconds of that day, within the years 1 to 9999.
TEST(BinaryDateTime, ReadsDaysSinceTheZeroDateAndTheTimeOfDay) {
  // The Julian day of 30 December 1899, day number 0: 2460341 - 2415019 = 45322, which is 31
  // January 2024.
  constexpr std::int64_t kJulianZeroDate = 2415019;
  struct Case {
    std::int64_t julianDay;
    std::int64_t milliseconds;
    bool valid;
    std::int64_t days;
  };
  // The last millisecond of a day is 86'399'999; 86'400'000 would belong to the next day and is
  // refused.
  const Case cases[] = {
      {2460341, 45'000'000, true, 45322},
      {kJulianZeroDate, 1'001, true, 0},
      {kJulianZeroDate + kFirstDayNumber, 0, true, kFirstDayNumber},
      {kJulianZeroDate + kLastDayNumber, 86'399'999, true, kLastDayNumber},
      {kJulianZeroDate + kFirstDayNumber - 1, 0, false, 0},
      {kJulianZeroDate + kLastDayNumber + 1, 0, false, 0},
      {1, 0, false, 0},
      {2460341, 86'400'000, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.julianDay) + " " + std::to_string(c.milliseconds));
    std::int64_t days = 0;
    std::uint32_t ms = 0;
    const std::string bytes =
        stored::LittleEndian(c.julianDay, 4) + stored::LittleEndian(c.milliseconds, 4);
    EXPECT_EQ(BinaryDateTime(bytes, days, ms), c.valid);
    // After a refusal the outputs are left unchecked.
    if (!c.valid) continue;
    EXPECT_EQ(days, c.days);
    EXPECT_EQ(ms, c.milliseconds);
  }
  std::int64_t days;
  std::uint32_t ms;
  EXPECT_FALSE(BinaryDateTime(std::string(7, '\0'), days, ms));
}

}  // namespace
}  // namespace ledgerix
