#include "base/amount.h"

namespace ledgerix {

Hundredths RoundToHundredths(Amount amount) {
  static_assert(kAmountScale == 100 * 100, "an amount holds hundredths of a hundredth");
  Hundredths rounded;
  rounded.negative = amount < 0;
  // The magnitude as unsigned, so that the lowest amount has one too.
  const std::uint64_t magnitude = rounded.negative ? ~static_cast<std::uint64_t>(amount) + 1
                                                   : static_cast<std::uint64_t>(amount);
  rounded.magnitude = magnitude / 100;
  const std::uint64_t rest = magnitude % 100;
  if (rest > 50 || (rest == 50 && rounded.magnitude % 2 == 1)) ++rounded.magnitude;
  return rounded;
}

}  // namespace ledgerix
