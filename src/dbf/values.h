#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/types.h"

namespace ledgerix::dbf {

// The stored bytes without the blanks and NUL bytes around them.
std::string_view TrimBoth(std::string_view raw);
// The stored bytes without trailing blanks and NUL bytes (how text fields are read).
std::string_view TrimTrailing(std::string_view raw);

// A number read exactly from its digits: magnitude and sign, never through a float.
struct Decimal {
  bool negative = false;
  std::uint64_t integer = 0;   // the integer part (at most 19 digits)
  std::uint64_t fraction = 0;  // the first 18 digits after the point, scaled by 10^18
  bool sticky = false;         // some digit after the 18th is not zero
};

// Reads "[+-]digits[.digits]" or the exponent form "[+-]digits[.digits]E[+-]digits" with blanks
// and NULs around it, exactly. False for anything else: blanks only, "*" overflow marks, a lone
// point or sign, embedded blanks, decimal commas, a value of 10^19 or more.
bool ParseNumber(std::string_view raw, Decimal& out);
// The value in ten-thousandths, rounded once, half to even, to `decimals` places (0 to 4); false
// when it does not fit.
bool ToAmount(const Decimal& value, Amount& out, int decimals = 4);
// The value rounded half to even; false when it does not fit 32 bits.
bool ToInteger(const Decimal& value, std::int32_t& out);

// Visual FoxPro's binary values, little-endian. False when the bytes cannot be read so.
// "I" (and Harbour's 1- to 8-byte integers) scaled by 10^-decimals; "Y" is one of 8 bytes with
// 4 decimals.
bool BinaryInteger(std::string_view raw, int decimals, Decimal& out);
// "B": the exact value of an IEEE double; false for infinities and NaN.
bool BinaryDouble(std::string_view raw, Decimal& out, double& value);
// "T": a Julian day and the milliseconds of the day (4 bytes each), as days since 1899-12-30;
// false unless it names a moment of the years 1 to 9999.
bool BinaryDateTime(std::string_view raw, std::int64_t& days, std::uint32_t& milliseconds);
// The text of a value with that many decimals: "[-]digits[.digits]".
std::string DecimalText(const Decimal& value, int decimals);
// The civil date of a day count since 1899-12-30.
void CivilDate(std::int64_t dayNumber, int& year, int& month, int& day);

// Reads "YYYYMMDD" with blanks and NULs around it; false unless it names a real day of the years
// 1 to 9999.
bool ParseDate(std::string_view raw, int& year, int& month, int& day);
// Days since 1899-12-30 of a valid date.
std::int64_t DayNumber(int year, int month, int day);

// Reads a logical value: 1 for T/t/Y/y, 0 for F/f/N/n, -1 for anything else (unknown).
int ParseLogical(std::string_view raw);

// A sort key for the values of one field of numbers, dates or logicals: compared member by
// member, unreadable values first.
struct OrderKey {
  std::int64_t a = 0;
  std::uint64_t b = 0;
  std::uint64_t c = 0;
  friend bool operator<(const OrderKey& x, const OrderKey& y) {
    if (x.a != y.a) return x.a < y.a;
    if (x.b != y.b) return x.b < y.b;
    return x.c < y.c;
  }
};

OrderKey NumberKey(std::string_view raw);
OrderKey DateKey(std::string_view raw);
OrderKey LogicalKey(std::string_view raw);

// The same order in 32 bits, for the values that have it: whole numbers of magnitude below 2^31,
// dates, logicals and unreadable values (type 'N', 'F', 'D' or 'L'). Two values that both have
// one compare as their full keys do; false for any other value.
bool CompactOrderKey(char type, std::string_view raw, std::uint32_t& out);

}  // namespace ledgerix::dbf
