#pragma once

// The check digits of the numbers a document carries: a NIP (the Polish tax number) and a KSeF
// number (an invoice's number in the national e-invoice system).

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ledgerix {

// Ten digits whose weighted sum (weights 6 5 7 2 3 4 5 6 7 on the first nine) modulo 11 is the
// tenth; a sum that leaves 10 is never valid. Anything but ten digits is not a NIP.
template <class Char>
bool TenDigits(std::basic_string_view<Char> text) {
  if (text.size() != 10) return false;
  for (const Char c : text) {
    if (c < Char('0') || c > Char('9')) return false;
  }
  return true;
}

template <class Char>
bool NipHolds(std::basic_string_view<Char> text) {
  static constexpr int kWeights[9] = {6, 5, 7, 2, 3, 4, 5, 6, 7};
  if (!TenDigits(text)) return false;
  int sum = 0;
  for (std::size_t i = 0; i < 9; ++i) sum += kWeights[i] * static_cast<int>(text[i] - Char('0'));
  return sum % 11 == static_cast<int>(text[9] - Char('0'));
}

// CRC-8 with the polynomial 0x07, initial value 0 and no final xor.
std::uint8_t Crc8(const std::uint8_t* bytes, std::size_t count);

// A KSeF number in its 35-character form ("5265877635-20250826-0100001AF629-AF") ends with
// "-" and two upper-case hexadecimal digits that are the CRC-8 of its first 32 characters.
inline constexpr std::size_t kKsefLength = 35;
template <class Char>
bool KsefChecksumHolds(std::basic_string_view<Char> text) {
  if (text.size() != kKsefLength || text[32] != Char('-')) return false;
  std::uint8_t bytes[32];
  for (std::size_t i = 0; i < 32; ++i) {
    // The form is ASCII; anything else cannot hold the checksum.
    if (text[i] < Char(0x20) || text[i] > Char(0x7E)) return false;
    bytes[i] = static_cast<std::uint8_t>(text[i]);
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  const std::uint8_t crc = Crc8(bytes, 32);
  return text[33] == Char(kHex[crc >> 4]) && text[34] == Char(kHex[crc & 15]);
}

}  // namespace ledgerix
