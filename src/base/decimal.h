#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/types.h"

namespace ledgerix {

// A number read exactly from its digits: magnitude and sign, never through a float.
struct Decimal {
  static constexpr int kIntegerDigits = 19;
  static constexpr int kFractionDigits = 18;
  static constexpr std::uint64_t kFractionScale = 1'000'000'000'000'000'000ULL;  // 10^18

  bool negative = false;
  std::uint64_t integer = 0;   // the integer part (at most 19 digits)
  std::uint64_t fraction = 0;  // the first 18 digits after the point, scaled by 10^18
  bool sticky = false;         // some digit after the 18th is not zero
};

// value + remainder / scale rounded to a whole number, half to even; `sticky` says that something
// below the remainder is not zero, so that a remainder of exactly half is above the tie.
constexpr std::uint64_t RoundHalfEven(std::uint64_t value, std::uint64_t remainder,
                                      std::uint64_t scale, bool sticky = false) {
  const std::uint64_t half = scale / 2;
  if (remainder > half || (remainder == half && (sticky || value % 2 == 1))) return value + 1;
  return value;
}

// Reads "[+-]digits[.digits]" or the exponent form "[+-]digits[.digits]E[+-]digits" exactly, and
// nothing around it. False for anything else: an empty text, "*" overflow marks, a lone point or
// sign, blanks, decimal commas, a value of 10^19 or more. -0 reads as 0.
bool ParseNumber(std::string_view text, Decimal& out);
// The value in ten-thousandths, rounded once, half to even, to `decimals` places (0 to 4); false
// when it does not fit.
bool ToAmount(const Decimal& value, Amount& out, int decimals = 4);
// The value rounded half to even; false when it does not fit 32 bits.
bool ToInteger(const Decimal& value, std::int32_t& out);
// The text of a value with that many decimals, cut (not rounded): "[-]digits[.digits]".
std::string DecimalText(const Decimal& value, int decimals);

}  // namespace ledgerix
