/*
 * Checks the conversions between a document's text and the values compared by the checks: amounts
 * in hundredths, whole numbers, dates, and values shortened for display. Most tests walk a table
 * of inputs, with accepted texts next to close neighbours that must be refused. Reading functions
 * return a verdict and put the result in an output argument, so each verdict is tested before its
 * value is trusted.
 */
#include "inspect/check_values.h"

#include <gtest/gtest.h>

#include <string>

#include "base/unicode.h"

namespace ledgerix {
namespace {

TEST(CheckValues, ReadsAmountsAsTheSchemaAllowsThem) {
  struct Case {
    const char* text;
    // Two verdicts only: an amount beyond 64 bits is still kAmount, while more than 18 significant
    // digits or a third nonzero decimal gives kNotAmount.
    AmountRead read;
    Grosze value;
  };
  const Case cases[] = {
      {"0", AmountRead::kAmount, 0},
      {"123.45", AmountRead::kAmount, 12345},
      {" \t-1.5\r\n", AmountRead::kAmount, -150},
      {"+0.01", AmountRead::kAmount, 1},
      {"-0.00", AmountRead::kAmount, 0},
      {".5", AmountRead::kAmount, 50},
      {"5.", AmountRead::kAmount, 500},
      {"1.500", AmountRead::kAmount, 150},  // trailing zeros are no fraction digits
      {"000000000000000000001.00", AmountRead::kAmount, 100},  // nor leading zeros digits
      {"9999999999999999.99", AmountRead::kAmount, 999999999999999999},
      {"92233720368547758", AmountRead::kAmount, 9223372036854775800},
      {"-92233720368547758", AmountRead::kAmount, -9223372036854775800},
      // Allowed by the schema, beyond 64 bits in hundredths.
      {"92233720368547759", AmountRead::kAmount, Grosze{922337203685477590} * 10},
      {"-123456789012345678", AmountRead::kAmount, Grosze{-123456789012345678} * 100},
      // Not amounts at all.
      {"1.505", AmountRead::kNotAmount, 0},
      {"99999999999999999.99", AmountRead::kNotAmount, 0},  // 19 digits
      {"1234567890123456789", AmountRead::kNotAmount, 0},
      {"1,50", AmountRead::kNotAmount, 0},
      {"1 000.00", AmountRead::kNotAmount, 0},
      {"1e3", AmountRead::kNotAmount, 0},
      {"", AmountRead::kNotAmount, 0},
      {"  ", AmountRead::kNotAmount, 0},
      {"-", AmountRead::kNotAmount, 0},
      {".", AmountRead::kNotAmount, 0},
      {"+-1", AmountRead::kNotAmount, 0},
      {"１", AmountRead::kNotAmount, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Starting from -1 shows that the "0" case really writes its result. For refused texts the
    // table's 0 is filler and is not compared.
    Grosze value = -1;
    EXPECT_EQ(ReadGrosze(c.text, value), c.read);
    if (c.read == AmountRead::kAmount) {
      EXPECT_EQ(value, c.value);
    }
  }
}

TEST(CheckValues, ShowsAmountsWithTwoDecimals) {
  // Digits are split off the hundredths after the sign, so -5 must give "-0.05" and not lose its
  // minus with the zero before the point.
  const std::pair<Grosze, const char16_t*> cases[] = {
      {0, u"0.00"},
      {5, u"0.05"},
      {-5, u"-0.05"},
      {123456, u"1234.56"},
      {-100000000, u"-1000000.00"},
      {Grosze{999999999999999999} * 100, u"999999999999999999.00"},
      // A sum of many such values.
      {Grosze{-999999999999999999} * 100 * 1'000'000'000'000 - 1,
       u"-999999999999999999000000000000.01"},
  };
  for (const auto& [amount, text] : cases) EXPECT_EQ(GroszeText(amount), text);
}

TEST(CheckValues, ReadsWholeNumbersAndDates) {
  std::int64_t number = -1;
  EXPECT_TRUE(ReadWholeNumber(" 42\n", number));
  EXPECT_EQ(number, 42);
  EXPECT_TRUE(ReadWholeNumber("+007", number));
  EXPECT_EQ(number, 7);
  EXPECT_TRUE(ReadWholeNumber("9223372036854775807", number));
  // The last text is one above the largest 64-bit value accepted just before; "-1" is refused
  // because a sign may be plus but not minus.
  for (const char* bad : {"", "-1", "1.0", "1 2", "x", "9223372036854775808"}) {
    EXPECT_FALSE(ReadWholeNumber(bad, number)) << bad;
  }

  IsoDate date;
  ASSERT_TRUE(ReadIsoDate(" 2024-02-29\n", date));
  EXPECT_EQ(date.year, 2024);
  EXPECT_EQ(date.month, 2);
  EXPECT_EQ(date.day, 29);
  EXPECT_EQ(IsoDateText(date), u"2024-02-29");
  IsoDate next;
  ASSERT_TRUE(ReadIsoDate("2024-03-01", next));
  // dayNumber counts calendar days, so the leap day and 1 March differ by one although month and
  // day both change.
  EXPECT_EQ(next.dayNumber, date.dayNumber + 1);
  ASSERT_TRUE(ReadIsoDate("0001-01-01", date));
  EXPECT_EQ(IsoDateText(date), u"0001-01-01");
  for (const char* bad : {"2023-02-29", "2024-1-01", "20240101", "0000-01-01", "2024-13-01",
                          "2024/01/01", "2024-01-01T00:00", ""}) {
    EXPECT_FALSE(ReadIsoDate(bad, date)) << bad;
  }
}

TEST(CheckValues, ShowsAValueCutAtACharacter) {
  std::string polish;
  // Each ł takes two bytes in UTF-8, so these are 500 bytes. The cut keeps 200 characters, not 200
  // bytes, and the ellipsis makes 201.
  for (int i = 0; i < 250; ++i) polish += "ł";
  const std::u16string cut = ShownValue(polish, false);
  EXPECT_EQ(cut.size(), 201u);
  EXPECT_EQ(cut.back(), u'…');
  EXPECT_EQ(cut.substr(0, 200), std::u16string(200, u'ł'));

  // Exactly at the limit nothing is cut, so no ellipsis may appear.
  const std::string exact(200, 'x');
  EXPECT_EQ(ShownValue(exact, false), Utf8ToUtf16(exact));
  // The text went on beyond what was kept.
  EXPECT_EQ(ShownValue("12", true), u"12…");
  // A character of four bytes is kept whole or not at all.
  EXPECT_EQ(ShownValue("ab𝄞c", false, 3), u"ab𝄞…");
  EXPECT_EQ(ShownValue("", false), u"");
}

}  // namespace
}  // namespace ledgerix
