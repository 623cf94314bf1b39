/*
 * Computes a CRC-8 bit by bit, without a lookup table.
 */
#include "rules/check_digits.h"

namespace ledgerix {

std::uint8_t Crc8(const std::uint8_t* bytes, std::size_t count) {
  std::uint8_t crc = 0;
  for (std::size_t i = 0; i < count; ++i) {
    crc ^= bytes[i];
    for (int bit = 0; bit < 8; ++bit) {
      // The cast drops the bit shifted out of the byte; the single byte 0x01 ends as 0x07.
      crc = static_cast<std::uint8_t>((crc & 0x80) != 0 ? (crc << 1) ^ 0x07 : crc << 1);
    }
  }
  return crc;
}

}  // namespace ledgerix
