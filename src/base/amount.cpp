/*
 * Drops the last two of an amount's four decimals by splitting the magnitude into whole hundredths
 * and a rest of 0 to 99, in 64 bits for one amount and in 128 for a sum.
 */
#include "base/amount.h"

#include "base/decimal.h"

namespace ledgerix {

Hundredths RoundToHundredths(Amount amount) {
  static_assert(kAmountScale == 100 * 100, "an amount holds hundredths of a hundredth");
  Hundredths rounded;
  rounded.negative = amount < 0;
  // The magnitude as unsigned, so that the lowest amount has one too.
  const std::uint64_t magnitude = rounded.negative ? ~static_cast<std::uint64_t>(amount) + 1
                                                   : static_cast<std::uint64_t>(amount);
  rounded.magnitude = RoundHalfEven(magnitude / 100, magnitude % 100, 100);
  return rounded;
}

WideHundredths RoundSumToHundredths(AmountSum sum) {
  using Wide = WideMagnitude;
  WideHundredths rounded;
  rounded.negative = sum < 0;
  const Wide magnitude = rounded.negative ? ~static_cast<Wide>(sum) + 1 : static_cast<Wide>(sum);
  const Wide whole = magnitude / 100;
  const auto rest = static_cast<std::uint64_t>(magnitude % 100);
  // A rest of 50 goes up only from an odd whole: 12350 gives 124, and 12450 gives 124 too.
  rounded.magnitude = whole + (rest > 50 || (rest == 50 && whole % 2 == 1) ? 1 : 0);
  return rounded;
}

}  // namespace ledgerix
