#pragma once

#include <cstdint>

#include "base/types.h"

namespace ledgerix {

// An amount rounded to whole hundredths: the magnitude and the sign of the amount it came from
// (an amount that rounds to zero keeps its sign here).
struct Hundredths {
  std::uint64_t magnitude = 0;
  bool negative = false;
};

// Rounds the exact decimal value of the amount to the hundredth, ties to the even hundredth;
// the magnitude is rounded, so a negative amount rounds as its opposite does. Every amount has
// its magnitude, the lowest included.
Hundredths RoundToHundredths(Amount amount);

// The same for a sum of amounts.
__extension__ typedef unsigned __int128 WideMagnitude;
struct WideHundredths {
  WideMagnitude magnitude = 0;
  bool negative = false;
};
WideHundredths RoundSumToHundredths(AmountSum sum);

}  // namespace ledgerix
