/*
 * Turns little-endian field bytes into a sign, an integer part and a scaled fraction, or into a
 * day number and milliseconds. Both Decimal readers reset their output first, so a refused value
 * leaves no digits of an earlier one.
 */
#include "base/binary_values.h"

#include <cstring>

#include "base/calendar.h"

namespace ledgerix {

namespace {

constexpr std::uint64_t Pow10(int n) {
  std::uint64_t p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

}  // namespace

bool BinaryInteger(std::string_view raw, int decimals, Decimal& out) {
  out = Decimal{};
  if (raw.empty() || raw.size() > 8 || decimals > Decimal::kFractionDigits) return false;
  std::uint64_t bits = LittleEndian(raw.data(), raw.size());
  const unsigned width = static_cast<unsigned>(raw.size()) * 8;
  const bool negative = (bits >> (width - 1) & 1) != 0;
  std::uint64_t magnitude = bits;
  if (negative) {
    // Without the high ones a short negative would come out huge: the single byte FF becomes 64
    // ones, whose negation is 1.
    if (width < 64) bits |= ~std::uint64_t{0} << width;  // sign-extended
    magnitude = 0 - bits;
  }
  const std::uint64_t scale = Pow10(decimals);
  out.negative = negative;
  out.integer = magnitude / scale;
  // With 4 decimals, 12345 gives the integer 1 and a fraction of 2345 ten-thousandths.
  out.fraction = magnitude % scale * (Decimal::kFractionScale / scale);
  return true;
}

bool BinaryDouble(std::string_view raw, Decimal& out, double& value) {
  out = Decimal{};
  if (raw.size() != 8) return false;
  const std::uint64_t bits = LittleEndian(raw.data(), 8);
  std::memcpy(&value, &bits, sizeof value);
  const int biased = static_cast<int>(bits >> 52 & 0x7FF);
  std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased == 0x7FF) return false;
  // Normal numbers carry an implied leading bit; subnormals (biased 0) have none and share the
  // exponent of biased 1.
  if (biased != 0) mantissa |= std::uint64_t{1} << 52;
  // value = mantissa * 2^exponent, read exactly.
  const int exponent = (biased == 0 ? 1 : biased) - 1075;
  out.negative = (bits >> 63) != 0 && mantissa != 0;
  if (exponent >= 0) {
    // The mantissa is below 2^53, so a shift of up to 11 fits 64 bits; testing the exponent first
    // keeps longer shifts from running.
    if (exponent > 11 || (mantissa << exponent) >= Pow10(Decimal::kIntegerDigits)) return false;
    out.integer = mantissa << exponent;
    return true;
  }
  const int shift = -exponent;
  // Shifting 64 bits by 64 or more is undefined, and the mantissa has no integer part left there.
  out.integer = shift >= 64 ? 0 : mantissa >> shift;
  const std::uint64_t rest = shift >= 64 ? mantissa : mantissa & ((std::uint64_t{1} << shift) - 1);
  if (shift > 120) {  // below 10^-18 even at its largest
    out.sticky = rest != 0;
    return true;
  }
  const unsigned __int128 scaled = static_cast<unsigned __int128>(rest) * Decimal::kFractionScale;
  out.fraction = static_cast<std::uint64_t>(scaled >> shift);
  // Any bit shifted out means the fraction was cut, not exact; 0.5 (shift 53) leaves none.
  out.sticky = (scaled & ((static_cast<unsigned __int128>(1) << shift) - 1)) != 0;
  return true;
}

bool BinaryDateTime(std::string_view raw, std::int64_t& days, std::uint32_t& milliseconds) {
  if (raw.size() != 8) return false;
  constexpr std::int64_t kJulianZeroDate = 2415019;  // the Julian day of 1899-12-30
  days = static_cast<std::int64_t>(LittleEndian(raw.data(), 4)) - kJulianZeroDate;
  milliseconds = static_cast<std::uint32_t>(LittleEndian(raw.data() + 4, 4));
  return days >= kFirstDayNumber && days <= kLastDayNumber && milliseconds < 86'400'000u;
}

}  // namespace ledgerix
