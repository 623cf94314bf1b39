/*
 * Checks the text forms of dates, amounts and tax numbers against tables of values. Dates are day
 * counts from 1899-12-30 with the time as a fraction of a day, and amounts are whole
 * ten-thousandths. Dates and amounts have two ways of calling, one returning the text and one
 * filling a string passed in, and both must agree. Amounts are also compared with FormatKwoty over
 * a long run of values.
 */
#include "jpk/formats.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "base/error.h"
#include "base/unicode.h"
#include "support/text.h"

namespace ledgerix {
namespace {

constexpr DateTime k20May2021 = 44336;
// Gives the time as a fraction of a day. The seconds are a double, which keeps the division from
// being done in integers: 13:45:07 is 49507 / 86400, about 0.573.
constexpr DateTime Time(int h, int m, double s) {
  return (h * 3600 + m * 60 + s) / 86400;
}

TEST(JpkFormats, Dates) {
  struct Case {
    DateTime value;
    std::u16string date, dateTime;
  };
  // A time 0.0004 s short of the next second goes up to it, and the carry reaches the date:
  // 23:59:59.9996 gives the next day in both forms.
  const Case cases[] = {
      {0, u"1899-12-30", u"1899-12-30T00:00:00"},  // the zero date
      {k20May2021, u"2021-05-20", u"2021-05-20T00:00:00"},
      {k20May2021 + Time(13, 45, 7), u"2021-05-20", u"2021-05-20T13:45:07"},
      {k20May2021 + Time(13, 45, 7.4), u"2021-05-20", u"2021-05-20T13:45:07"},
      {k20May2021 + Time(13, 45, 6.9996), u"2021-05-20", u"2021-05-20T13:45:07"},
      {k20May2021 + Time(23, 59, 59.9996), u"2021-05-21", u"2021-05-21T00:00:00"},
      {-692132, u"0005-01-01", u"0005-01-01T00:00:00"},
      {-693593, u"0001-01-01", u"0001-01-01T00:00:00"},
      {2958465 + Time(23, 59, 59), u"9999-12-31", u"9999-12-31T23:59:59"},
      {43890, u"2020-02-29", u"2020-02-29T00:00:00"},
      {61, u"1900-03-01", u"1900-03-01T00:00:00"},
      {-109512, u"1600-02-29", u"1600-02-29T00:00:00"},
      // Before the zero date the integral part is still the day and the fraction the time.
      {-1.25, u"1899-12-29", u"1899-12-29T06:00:00"},
      {-0.5, u"1899-12-30", u"1899-12-30T12:00:00"},
      {-693593.75, u"0001-01-01", u"0001-01-01T18:00:00"},
  };
  // Starts longer than the results and is used again for each case, so leftovers of an earlier
  // text would show.
  std::u16string reused = u"something much longer than a date";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(DataJPK(c.value), c.date);
    EXPECT_EQ(DataCzasJPK(c.value), c.dateTime);
    DataCzasJPK(c.value, reused);
    EXPECT_EQ(reused, c.dateTime);
    DataJPK(c.value, reused);
    EXPECT_EQ(reused, c.date);
  }
}

TEST(JpkFormats, DatesOutsideTheYearsOneTo9999Raise) {
  // The first and third values are the days just outside the range. NaN compares false with
  // everything, so a check asking merely whether a value is too small or too large would let it
  // through.
  for (DateTime value :
       {-693594.0, -693594.5, 2958466.0, 1e300, -1e300, std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(value);
    EXPECT_THROW(DataJPK(value), Error);
    EXPECT_THROW(DataCzasJPK(value), Error);
  }
}

TEST(JpkFormats, Amounts) {
  struct Case {
    Amount value;
    std::u16string text;
  };
  // The smallest amount has no positive counterpart in its type, so it cannot simply be negated
  // before its digits are written.
  const Case cases[] = {
      {12'345'000, u"1234.50"},
      {-5'000, u"-0.50"},
      {0, u"0.00"},
      {1'250, u"0.12"},  // ties go to the even hundredth
      {1'350, u"0.14"},
      {-150, u"-0.02"},
      {-50, u"0.00"},
      {-40, u"0.00"},  // no sign when the amount rounds to zero
      {10'000'000'000, u"1000000.00"},
      {1'2345'6789, u"12345.68"},
      {std::numeric_limits<Amount>::max(), u"922337203685477.58"},
      {std::numeric_limits<Amount>::min(), u"-922337203685477.58"},
      {std::numeric_limits<Amount>::min() + 9'999, u"-922337203685476.58"},
  };
  std::u16string reused = u"a longer text than any amount, to be replaced";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(KwotaJPK(c.value), c.text);
    KwotaJPK(c.value, reused);
    EXPECT_EQ(reused, c.text);
  }
}

TEST(JpkFormats, AmountsAreTheTextOfFormatKwotyWithAPoint) {
  auto expected = [](Amount a) { return Zamien(FormatKwoty(false, a), u",", u"."); };
  // Steps of 7 share no factor with 100, so the run meets each possible pair of last digits, ties
  // included, on both sides of zero. ASSERT ends it at the first difference.
  for (Amount a = -300'000; a <= 300'000; a += 7) ASSERT_EQ(KwotaJPK(a), expected(a)) << a;
  for (Amount a : {std::numeric_limits<Amount>::max(), std::numeric_limits<Amount>::min(),
                   Amount{999'999'999'995'000}, Amount{-999'999'999'995'000}}) {
    EXPECT_EQ(KwotaJPK(a), expected(a)) << a;
  }
}

TEST(JpkFormats, TaxNumbers) {
  struct Case {
    std::u16string in, out;
  };
  // Separators go before "PL" does, which is why "P L123" loses its letters too. Capitals alone
  // match, the prefix is removed wherever it stands, and a tab is kept.
  const Case cases[] = {
      {u"PL 123-456-78-90", u"1234567890"},
      {u"P L123", u"123"},  // "PL" brought together by the earlier removals
      {u"pl123", u"pl123"},
      {u"12PL34", u"1234"},
      {u"", u""},
      {u"PPLL", u"PL"},  // one pass, left to right
      {u"PL\\12/3\t4", u"123\t4"},
  };
  for (const Case& c : cases) EXPECT_EQ(NIPJPK(c.in), c.out) << Utf16ToUtf8(c.in);
}

}  // namespace
}  // namespace ledgerix
