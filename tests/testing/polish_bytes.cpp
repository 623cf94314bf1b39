/*
 * Translates UTF-8 text to one byte per letter through a fixed table, copying ASCII as it is. Each
 * Polish letter is found by its two UTF-8 bytes, and the standard picks the column of the table.
 */
#include "testing/polish_bytes.h"

#include <stdexcept>

namespace ledgerix::testing_support {

std::string PolishBytes(const std::string& utf8, int standard) {
  // Each letter with its byte in Mazovia, code page 852 and Windows-1250.
  static const struct {
    const char* letter;
    char bytes[3];
  } kLetters[] = {
      {"ą", {'\x86', '\xA5', '\xB9'}}, {"ć", {'\x8D', '\x86', '\xE6'}},
      {"ę", {'\x91', '\xA9', '\xEA'}}, {"ł", {'\x92', '\x88', '\xB3'}},
      {"ń", {'\xA4', '\xE4', '\xF1'}}, {"ó", {'\xA2', '\xA2', '\xF3'}},
      {"ś", {'\x9E', '\x98', '\x9C'}}, {"ż", {'\xA7', '\xBE', '\xBF'}},
      {"ź", {'\xA6', '\xAB', '\x9F'}}, {"Ą", {'\x8F', '\xA4', '\xA5'}},
      {"Ć", {'\x95', '\x8F', '\xC6'}}, {"Ę", {'\x90', '\xA8', '\xCA'}},
      {"Ł", {'\x9C', '\x9D', '\xA3'}}, {"Ń", {'\xA5', '\xE3', '\xD1'}},
      {"Ó", {'\xA3', '\xE0', '\xD3'}}, {"Ś", {'\x98', '\x97', '\x8C'}},
      {"Ż", {'\xA1', '\xBD', '\xAF'}}, {"Ź", {'\xA0', '\x8D', '\x8F'}},
  };
  // Checked before the table is indexed, and also for a text of plain ASCII that needs no lookup.
  if (standard < 1 || standard > 3) throw std::invalid_argument("standard 1 to 3");
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    if (static_cast<unsigned char>(utf8[i]) < 0x80) {
      out.push_back(utf8[i++]);
      continue;
    }
    bool found = false;
    for (const auto& l : kLetters) {
      // Every letter of the table takes two bytes in UTF-8, hence the compare of 2 and the step of
      // 2.
      if (utf8.compare(i, 2, l.letter) == 0) {
        // Standards 1 to 3 are columns 0 to 2: "ą" in standard 3 is bytes[2], 0xB9.
        out.push_back(l.bytes[standard - 1]);
        i += 2;
        found = true;
        break;
      }
    }
    if (!found) throw std::invalid_argument("not a Polish letter: " + utf8.substr(i, 2));
  }
  return out;
}

}  // namespace ledgerix::testing_support
