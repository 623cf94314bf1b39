/*
 * Reads a date in two stages, length and digits first, then the parts against the calendar; the
 * outputs are already written when the second stage refuses.
 */
#include "base/calendar.h"

namespace ledgerix {

bool ParseDate(std::string_view text, int& year, int& month, int& day) {
  if (text.size() != 8) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  const auto num = [&](std::size_t from, std::size_t count) {
    int n = 0;
    for (std::size_t k = from; k < from + count; ++k) n = n * 10 + (text[k] - '0');
    return n;
  };
  year = num(0, 4);
  month = num(4, 2);
  day = num(6, 2);
  if (year < 1 || month < 1 || month > 12 || day < 1) return false;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // The month is 1 to 12 by now, so the index holds; 19000229 is refused and 20000229 is read.
  const int daysInMonth = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
  return day <= daysInMonth;
}

}  // namespace ledgerix
