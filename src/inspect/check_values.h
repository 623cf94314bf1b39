#pragma once

// The values a JPK document's own checks read: amounts, whole numbers and dates, as the
// schema writes them, and the texts a finding shows.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "rules/grosze.h"  // Grosze, and GroszeText to show one
#include "support/text.h"  // ShownValue, a value as a finding shows it

namespace ledgerix {

enum class AmountRead {
  kAmount,     // read into `out`
  kNotAmount,  // not what the schema's amount type allows (more than 18 digits among others)
};

// Reads "[+-]digits[.digits]" (or ".digits", "digits."), with white space around it as the
// schema's decimal type allows. Digits past the second decimal must be zeros, and at most 18
// digits may count (leading and trailing zeros aside): every such value fits a Grosze.
AmountRead ReadGrosze(std::string_view text, Grosze& out);

// Reads "[+]digits" with white space around it; false for anything else or a value beyond 64
// bits.
bool ReadWholeNumber(std::string_view text, std::int64_t& out);

// A date "YYYY-MM-DD" of the years 1 to 9999, white space around it allowed.
struct IsoDate {
  int year = 0;
  int month = 0;
  int day = 0;
  std::int64_t dayNumber = 0;  // the calendar's day count, for comparing dates
};
bool ReadIsoDate(std::string_view text, IsoDate& out);
// "YYYY-MM-DD".
std::u16string IsoDateText(const IsoDate& date);

// The text without the white space around it.
std::string_view Trimmed(std::string_view text);

}  // namespace ledgerix
