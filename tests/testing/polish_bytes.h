#pragma once

#include <string>

namespace ledgerix::testing_support {

// The bytes of a UTF-8 text of ASCII and Polish letters in a character standard of the ledgers:
// 1 Mazovia, 2 code page 852, 3 Windows-1250. Any other letter throws.
std::string PolishBytes(const std::string& utf8, int standard);

inline std::string Cp852(const std::string& utf8) {
  return PolishBytes(utf8, 2);
}
inline std::string Cp1250(const std::string& utf8) {
  return PolishBytes(utf8, 3);
}

}  // namespace ledgerix::testing_support
