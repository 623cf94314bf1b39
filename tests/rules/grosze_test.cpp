#include "rules/grosze.h"

#include <gtest/gtest.h>

#include <string>

#include "base/unicode.h"

namespace ledgerix {
namespace {

// The lump sum a rate gives: exact hundredths, a half grosz and more away from zero (where half
// to even would differ, the case says so).
TEST(Grosze, AtRateRoundsHalfAwayFromZero) {
  const struct Case {
    Grosze amount;
    std::int64_t basisPoints;
    const char16_t* result;
  } cases[] = {
      {1'230'000, 1500, u"1845.00"},  // 12 300.00 at 15%
      {486'000, 850, u"413.10"},      // 4 860.00 at 8.5%
      {215'050, 300, u"64.52"},       // 2 150.50 at 3%: 64.515
      {50, 500, u"0.03"},             // 0.50 at 5%: 2.5 grosza (half to even: 0.02)
      {-50, 500, u"-0.03"},           // a correction takes off what the amount gave
      {29, 500, u"0.01"},             // 1.45 grosza
      {1, 1250, u"0.00"},             // 0.125 grosza
      {4, 1250, u"0.01"},             // 0.5 grosza (half to even: 0.00)
      {0, 1700, u"0.00"},
      // 18 digits, at 17%, and a sum of ten million of them: exact.
      {Grosze{999'999'999'999'999'999}, 1700, u"1700000000000000.00"},
      {Grosze{999'999'999'999'999'999} * 10'000'000, 1700, u"16999999999999999983000.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(GroszeText(c.amount)) + " at " + std::to_string(c.basisPoints));
    EXPECT_EQ(GroszeText(AtRate(c.amount, c.basisPoints)), c.result);
  }
}

}  // namespace
}  // namespace ledgerix
