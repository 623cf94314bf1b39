#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/decimal.h"

namespace ledgerix {

// The unsigned value of `count` bytes (at most 8), the first the least significant.
inline std::uint64_t LittleEndian(const void* bytes, std::size_t count) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  std::uint64_t v = 0;
  for (std::size_t i = count; i-- > 0;) v = v << 8 | p[i];
  return v;
}

// Visual FoxPro's binary values, little-endian. False when the bytes cannot be read so.
// "I" (and Harbour's 1- to 8-byte integers) scaled by 10^-decimals; "Y" is one of 8 bytes with
// 4 decimals.
bool BinaryInteger(std::string_view raw, int decimals, Decimal& out);
// "B": the exact value of an IEEE double; false for infinities and NaN.
bool BinaryDouble(std::string_view raw, Decimal& out, double& value);
// "T": a Julian day and the milliseconds of the day (4 bytes each), as days since the zero date
// (1899-12-30); false unless it names a moment of the years 1 to 9999.
bool BinaryDateTime(std::string_view raw, std::int64_t& days, std::uint32_t& milliseconds);

}  // namespace ledgerix
