#include "sample_values.h"

#include "base/unicode.h"
#include "platform/codepage.h"

namespace ledgerix::tools {

// The bytes of a text in the character standard: 1 Mazovia, 2 code page 852, otherwise
// Windows-1250.
std::string Encode(const char* utf8, int standard) {
  const int codePage = standard == 1 ? 620 : standard == 2 ? 852 : 1250;
  return platform::EncodeCodePage(codePage, Utf8ToUtf16(utf8));
}

std::string Money(long long grosze) {
  return DbfWriter::Number(grosze, 2);
}

// A fixed pseudo-random number for x (splitmix64): the same on every machine.
std::uint64_t Mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// Upper-case hexadecimal digits of the low `digits` nibbles of x.
std::string Hex(std::uint64_t x, int digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text(static_cast<std::size_t>(digits), '0');
  for (int d = digits - 1; d >= 0; --d, x >>= 4)
    text[static_cast<std::size_t>(d)] = kDigits[x & 15];
  return text;
}

// A NIP whose check digit holds (weights 6 5 7 2 3 4 5 6 7, the sum modulo 11), from x.
std::string Nip(std::uint64_t x) {
  static constexpr int kWeights[9] = {6, 5, 7, 2, 3, 4, 5, 6, 7};
  for (;; ++x) {
    const std::string digits = std::to_string(100'000'000 + x % 900'000'000);
    int sum = 0;
    for (std::size_t i = 0; i < 9; ++i) sum += kWeights[i] * (digits[i] - '0');
    // A sum that leaves 10 has no check digit: the next number is taken.
    if (sum % 11 != 10) return digits + static_cast<char>('0' + sum % 11);
  }
}

DbfColumn Amount(const char* name, AmountWidth width) {
  return {name, 'N', width.length, width.decimals};
}

}  // namespace ledgerix::tools
