#include "base/decimal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace ledgerix {
namespace {

// The exact value read: "[-]integer[.fraction]" without trailing zeros, "+" after it when some
// digit beyond the eighteenth is not zero.
std::string Exact(const Decimal& d) {
  std::string fraction = std::to_string(d.fraction);
  fraction.insert(0, 18 - fraction.size(), '0');
  fraction.erase(fraction.find_last_not_of('0') + 1);
  // Built by appending: GCC 12 at -O3 warns wrongly on a literal added to a temporary text.
  std::string exact = d.negative ? "-" : "";
  exact.append(std::to_string(d.integer));
  if (!fraction.empty()) exact.append(".").append(fraction);
  if (d.sticky) exact.append("+");
  return exact;
}

TEST(ParseNumber, ReadsEveryDigitExactly) {
  struct Case {
    const char* text;
    const char* exact;
  };
  const Case cases[] = {
      {"123", "123"},
      {"-12.50", "-12.5"},
      {"+7", "7"},
      {"0012", "12"},
      {"1234.", "1234"},
      {".25", "0.25"},
      {"-0", "0"},  // no negative zero
      {"-0.000", "0"},
      {"9999999999999999999", "9999999999999999999"},  // nineteen digits
      {"0.000000000000000001", "0.000000000000000001"},
      {"0.0000000000000000010", "0.000000000000000001"},
      {"0.00500000000000000001", "0.005+"},
      {"-0.00000000000000000001", "-0+"},
      // The exponent form, as "F" columns hold it.
      {"1.5E+03", "1500"},
      {"1E0", "1"},
      {"1.3945052E+02", "139.45052"},
      {"-2.5e-3", "-0.0025"},
      {"15E-5", "0.00015"},
      {"5.000000000000001E-5", "0.00005+"},
      {"9.3E+18", "9300000000000000000"},
      {"7E-99999", "0+"},
      {"0.00012E+99999", ""},  // the exponent saturates: far too large
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Decimal d;
    const bool read = ParseNumber(c.text, d);
    EXPECT_EQ(read, *c.exact != '\0');
    if (read) {
      EXPECT_EQ(Exact(d), c.exact);
    }
  }
}

// Whatever is not a number's text is refused; blanks around the number are its reader's to trim.
TEST(ParseNumber, RefusesAnythingElse) {
  const char* const refused[] = {"",
                                 "******",
                                 ".",
                                 "-",
                                 "+",
                                 "--1",
                                 "0  600.0",
                                 " 12",
                                 "12 ",
                                 "12a",
                                 "1,50",
                                 "0x10",
                                 "12345678901234567890",
                                 "1E+19",
                                 "1.5E",
                                 "1e",
                                 "E+02",
                                 "1.2.3E1",
                                 "1E+5.5",
                                 "1E--5"};
  for (const char* text : refused) {
    SCOPED_TRACE(text);
    Decimal d;
    EXPECT_FALSE(ParseNumber(text, d));
  }
}

// An amount read to fewer places is rounded once from the stored digits, half to even, never
// first to four places and then again: 1.234999 is 1.23, not 1.2350 and then 1.24.
TEST(ToAmount, RoundsOnceHalfToEvenToThePlacesAsked) {
  struct Case {
    const char* text;
    int places;
    bool fits;
    Amount amount;  // in ten-thousandths
  };
  const Case cases[] = {
      {"1.234999", 2, true, 12300},
      {"1.234999", 4, true, 12350},
      {"0.005049", 2, true, 100},
      {"0.005049", 4, true, 50},
      {"0.005", 2, true, 0},
      {"0.015", 2, true, 200},
      {"-0.025", 2, true, -200},
      {"-0.005", 2, true, 0},
      {"0.00500000000000000001", 2, true, 100},  // a digit beyond the eighteenth breaks the tie
      {"2.5", 0, true, 20000},
      {"-3.5", 0, true, -40000},
      {"0.00005", 4, true, 0},
      {"0.00015", 4, true, 2},
      {"0.000051", 4, true, 1},
      {"15E-5", 4, true, 2},
      {"5.000000000000001E-5", 4, true, 1},
      {"7E-99999", 4, true, 0},
      {"-2.5e-3", 4, true, -25},
      {"1.3945052E+02", 4, true, 1394505},
      {"99999999999", 4, true, 999999999990000},
      {"922337203685477.58", 2, true, 922337203685477'5800},
      {"922337203685477.59", 2, false, 0},
      {"-922337203685477.58", 2, true, -922337203685477'5800},
      {"922337203685477.5807", 4, true, INT64_MAX},
      {"922337203685477.5808", 4, false, 0},
      {"-922337203685477.5808", 4, true, INT64_MIN},
      {"9.3E+18", 4, false, 0},
      {"1", 5, false, 0},
      {"1", -1, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " to " + std::to_string(c.places));
    Decimal d;
    ASSERT_TRUE(ParseNumber(c.text, d));
    Amount amount = 0;
    EXPECT_EQ(ToAmount(d, amount, c.places), c.fits);
    if (c.fits) {
      EXPECT_EQ(amount, c.amount);
    }
  }
}

TEST(ToInteger, RoundsHalfToEvenWithin32Bits) {
  struct Case {
    const char* text;
    bool fits;
    std::int32_t value;
  };
  const Case cases[] = {
      {"123", true, 123},
      {"3.5", true, 4},
      {"2.5", true, 2},
      {"-2.5", true, -2},
      {"-3.5", true, -4},
      {"0.5", true, 0},
      {"0.50000000000000000001", true, 1},  // beyond the tie
      {"-0.75", true, -1},
      {"1.3945052E+02", true, 139},
      {"2147483647.4", true, INT32_MAX},
      {"2147483647.5", false, 0},
      {"-2147483648.5", true, INT32_MIN},  // the tie goes to the even magnitude
      {"-2147483649", false, 0},
      {"99999999999", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Decimal d;
    ASSERT_TRUE(ParseNumber(c.text, d));
    std::int32_t value = 0;
    EXPECT_EQ(ToInteger(d, value), c.fits);
    if (c.fits) {
      EXPECT_EQ(value, c.value);
    }
  }
}

// The places shown are cut from the exact value, padded with zeros, at most eighteen.
TEST(DecimalText, ShowsThePlacesAsked) {
  struct Case {
    const char* text;
    int places;
    const char* shown;
  };
  const Case cases[] = {
      {"-0.0001", 4, "-0.0001"}, {"12.3456", 2, "12.34"},
      {"3.14", 3, "3.140"},      {"7.9", 0, "7"},
      {"-7", 0, "-7"},           {"0.000000000000000001", 20, "0.000000000000000001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Decimal d;
    ASSERT_TRUE(ParseNumber(c.text, d));
    EXPECT_EQ(DecimalText(d, c.places), c.shown);
  }
}

}  // namespace
}  // namespace ledgerix
