#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "base/types.h"
#include "rules/grosze.h"

namespace ledgerix {

// The text forms of the JPK_PKPIR schema for the values of the ledger.
//
// Dates follow the day count of DateTime: the integral part (toward zero) is the day, the
// fraction the time of day, taken to the nearest millisecond; the years 1 to 9999 are written
// with four digits. A date outside those years (or not a number) cannot be written and raises a
// ledgerix::Error.
//
// Each function also comes in a form that replaces the content of `out`, reusing its storage, so
// that writers formatting values row after row allocate nothing.

// yyyy-mm-dd; the time of day is not shown.
std::u16string DataJPK(DateTime data);
void DataJPK(DateTime data, std::u16string& out);

// yyyy-mm-ddThh:nn:ss on the 24-hour clock; fractions of a second are not shown.
std::u16string DataCzasJPK(DateTime dataCzas);
void DataCzasJPK(DateTime dataCzas, std::u16string& out);

// The decimal places of every amount the document holds. Amounts are read from the tables rounded
// once to these places, so that what is written is what is summed.
inline constexpr int kMiejscaKwoty = 2;

// The amount with two decimals and a decimal point, rounded to the hundredth with ties to the
// even hundredth, a minus sign before a negative amount unless it rounds to zero, no grouping:
// the text of FormatKwoty without grouping, with a point for the comma.
std::u16string KwotaJPK(Amount kwota);
void KwotaJPK(Amount kwota, std::u16string& out);

// The same text of a sum of amounts, however large.
std::u16string SumaJPK(AmountSum suma);

// The same text, in ASCII, in a buffer of its own, for writers that need no string to hold it.
class TekstKwoty {
 public:
  explicit TekstKwoty(Amount kwota);
  std::string_view widok() const { return {text_ + poczatek_, std::size(text_) - poczatek_}; }

 private:
  char text_[24];
  std::size_t poczatek_;
};

// The amount and the sum in hundredths, as KwotaJPK and SumaJPK write them.
Grosze GroszeKwoty(Amount kwota);
Grosze GroszeSumy(AmountSum suma);

// The day number of a date as DataJPK writes it; none for any other text.
std::optional<std::int64_t> DzienJPK(std::u16string_view tekst);

// The tax number without blanks, "-", "/", "\" and then every "PL" (upper case, anywhere).
std::u16string NIPJPK(const std::u16string& nip);

}  // namespace ledgerix
