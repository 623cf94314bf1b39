#pragma once

#include <cstdint>

namespace ledgerix {

// A currency amount: a count of ten-thousandths.
using Amount = std::int64_t;
inline constexpr Amount kAmountScale = 10000;

// A sum of amounts, in ten-thousandths too: 128 bits hold the sum of more amounts than any table
// can have, each as large as an amount can be.
__extension__ typedef __int128 AmountSum;

// A date and time: days since 1899-12-30 (the zero date), the fraction being the time of day.
// base/calendar.h turns the days into dates and back.
using DateTime = double;

}  // namespace ledgerix
