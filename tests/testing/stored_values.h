#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace ledgerix::testing_support {

// The low bytes of a value, least significant first (the binary fields of Visual FoxPro).
inline std::string LittleEndian(std::int64_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i)
    out.push_back(static_cast<char>(static_cast<std::uint64_t>(value) >> (8 * i) & 0xFF));
  return out;
}

// The stored bytes of a double (field type "B").
inline std::string DoubleBytes(double value) {
  std::int64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return LittleEndian(bits, 8);
}

}  // namespace ledgerix::testing_support
