/*
 * Parses decimal text into a sign, a whole part and 18 fraction digits, then turns that into
 * scaled amounts, 32-bit integers or text using integer arithmetic alone. ParseNumber reads plain
 * forms in one pass and hands exponent forms to ParseScientific. Nonzero digits too small to store
 * survive as the sticky flag, which lets the later rounding tell an exact half from slightly more.
 */
#include "base/decimal.h"

#include <algorithm>
#include <limits>

namespace ledgerix {

namespace {

constexpr std::uint64_t kFractionScale = Decimal::kFractionScale;
constexpr int kFractionDigits = Decimal::kFractionDigits;
constexpr int kIntegerDigits = Decimal::kIntegerDigits;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Reads the number of s that has an exponent, e at its exponent mark: each digit of the
// mantissa takes its place from the point and the exponent.
bool ParseScientific(std::string_view s, std::size_t e, Decimal& out) {
  // Relies on ParseNumber having seen a digit before e, so s[0] exists, and on out being freshly
  // reset, since digits are added to it.
  std::size_t i = 0;
  if (s[i] == '+' || s[i] == '-') out.negative = s[i++] == '-';
  const std::string_view mantissa = s.substr(i, e - i);
  std::size_t j = e + 1;
  bool expNegative = false;
  if (j < s.size() && (s[j] == '+' || s[j] == '-')) expNegative = s[j++] == '-';
  if (j == s.size()) return false;
  // Beyond this the value is too large for any reading, or reads as zero with a sticky rest.
  constexpr long kExponentLimit = 100000;
  long exponent = 0;
  for (; j < s.size(); ++j) {
    if (!IsDigit(s[j])) return false;
    // Capping at every step keeps a long run of exponent digits from overflowing.
    exponent = std::min(kExponentLimit, exponent * 10 + (s[j] - '0'));
  }
  if (expNegative) exponent = -exponent;
  const std::size_t point = mantissa.find('.');
  const long integerDigits =
      static_cast<long>(point == std::string_view::npos ? mantissa.size() : point);
  bool anyDigit = false;
  // For "12.5E1" this starts at 2, so 1, 2 and 5 land on hundreds, tens and units: 125.
  long place = integerDigits - 1 + exponent;  // the power of ten of the next digit
  for (std::size_t k = 0; k < mantissa.size(); ++k) {
    if (k == point) {
      if (mantissa.find('.', k + 1) != std::string_view::npos) return false;
      continue;
    }
    if (!IsDigit(mantissa[k])) return false;
    anyDigit = true;
    const auto digit = static_cast<std::uint64_t>(mantissa[k] - '0');
    const long at = place--;
    // Zeros are skipped before the range test, so "0E50" reads as 0 instead of failing.
    if (digit == 0) continue;
    if (at >= kIntegerDigits) return false;
    if (at >= 0) {
      std::uint64_t scale = 1;
      for (long p = 0; p < at; ++p) scale *= 10;
      out.integer += digit * scale;
    } else if (at >= -kFractionDigits) {
      // Place -1 gives 10^17 and place -18 gives 1, the last one fraction can store.
      std::uint64_t scale = kFractionScale;
      for (long p = 0; p < -at; ++p) scale /= 10;
      out.fraction += digit * scale;
    } else {
      out.sticky = true;
    }
  }
  return anyDigit;
}

}  // namespace

bool ParseNumber(std::string_view s, Decimal& out) {
  out = Decimal{};
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) out.negative = s[i++] == '-';
  bool anyDigit = false;
  int integerDigits = 0;
  for (; i < s.size() && IsDigit(s[i]); ++i) {
    anyDigit = true;
    if (integerDigits == 0 && s[i] == '0') continue;  // leading zeros carry nothing
    // Nineteen digits stay below 2^64; a twentieth significant one is refused before it could
    // wrap.
    if (++integerDigits > kIntegerDigits) return false;
    out.integer = out.integer * 10 + static_cast<std::uint64_t>(s[i] - '0');
  }
  if (i < s.size() && s[i] == '.') {
    ++i;
    std::uint64_t scale = kFractionScale;
    int fractionDigits = 0;
    for (; i < s.size() && IsDigit(s[i]); ++i) {
      anyDigit = true;
      const auto digit = static_cast<std::uint64_t>(s[i] - '0');
      if (fractionDigits++ < kFractionDigits) {
        scale /= 10;
        out.fraction += digit * scale;
      } else if (digit != 0) {
        out.sticky = true;
      }
    }
  }
  // Without a mantissa digit, as in "E5", this is skipped and the final test refuses the text.
  if (anyDigit && i < s.size() && (s[i] == 'E' || s[i] == 'e')) {
    // Exponent form, as "F" columns hold it: read again digit by digit.
    out = Decimal{};
    if (!ParseScientific(s, i, out)) {
      out = Decimal{};
      return false;
    }
    // ParseScientific has checked everything to the end of s, so nothing is left over.
    i = s.size();
  }
  if (!anyDigit || i != s.size()) {
    out = Decimal{};
    return false;
  }
  // A tiny value such as "-1E-30" keeps its sign, because sticky shows it is not zero.
  if (out.integer == 0 && out.fraction == 0 && !out.sticky) out.negative = false;
  return true;
}

bool ToAmount(const Decimal& value, Amount& out, int decimals) {
  if (decimals < 0 || decimals > 4) return false;
  constexpr std::uint64_t kStep4 = kFractionScale / static_cast<std::uint64_t>(kAmountScale);
  // Rounded in units of 10^-decimals, then scaled to ten-thousandths.
  std::uint64_t scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  // With 2 decimals, step is 10^16 and widen 100. 1.015 gives 101 units and a remainder of exactly
  // half; 101 is odd, so it becomes 102 and the amount 10200.
  const std::uint64_t step = kStep4 * (static_cast<std::uint64_t>(kAmountScale) / scale);
  const std::uint64_t widen = static_cast<std::uint64_t>(kAmountScale) / scale;
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<Amount>::max());
  // Bounding the whole part first keeps value.integer * scale within 64 bits.
  if (value.integer > kMax / static_cast<std::uint64_t>(kAmountScale)) return false;
  const std::uint64_t units = RoundHalfEven(value.integer * scale + value.fraction / step,
                                            value.fraction % step, step, value.sticky);
  // The negative range reaches one further, to 2^63. Dividing the limit, instead of multiplying
  // units, avoids overflow in the test itself.
  if (units > (kMax + (value.negative ? 1 : 0)) / widen) return false;
  const std::uint64_t magnitude = units * widen;
  // Unsigned subtraction wraps, so a magnitude of 2^63 becomes the smallest Amount with no signed
  // negation.
  out = value.negative ? static_cast<Amount>(0 - magnitude) : static_cast<Amount>(magnitude);
  return true;
}

bool ToInteger(const Decimal& value, std::int32_t& out) {
  const std::uint64_t magnitude =
      RoundHalfEven(value.integer, value.fraction, kFractionScale, value.sticky);
  const std::uint64_t limit = value.negative ? 2147483648ULL : 2147483647ULL;
  // Tested after rounding: 2147483647.5 rounds to 2147483648 and is refused, while -2147483648.5
  // rounds to -2147483648 and fits.
  if (magnitude > limit) return false;
  out = value.negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude))
                       : static_cast<std::int32_t>(magnitude);
  return true;
}

std::string DecimalText(const Decimal& value, int decimals) {
  std::string text = value.negative ? "-" : "";
  text += std::to_string(value.integer);
  if (decimals > 0) {
    std::string fraction = std::to_string(value.fraction);
    // Restores leading zeros lost by to_string: the fraction of 1.05 prints as 17 digits and needs
    // one zero in front, or it would read as 1.50.
    fraction.insert(0, static_cast<std::size_t>(kFractionDigits) - fraction.size(), '0');
    text += '.';
    text += fraction.substr(0, static_cast<std::size_t>(std::min(decimals, kFractionDigits)));
  }
  return text;
}

}  // namespace ledgerix
