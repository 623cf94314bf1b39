#include "dbf/values.h"

#include <gtest/gtest.h>

#include <string>

namespace ledgerix::dbf {
namespace {

// Blanks and NUL bytes are trimmed however many there are and wherever the word boundaries of
// the field fall; bytes that differ from a blank in one bit ('`', 0xA0, '0') are kept.
TEST(Trimming, PaddingOfEveryLengthAroundAnyValue) {
  const std::string pads[] = {" ", std::string(1, '\0'), std::string(" \0", 2)};
  for (const std::string& pad : pads) {
    for (const char value : {'x', '`', '\xA0', '0'}) {
      for (std::size_t before = 0; before <= 17; ++before) {
        for (std::size_t after = 0; after <= 17; ++after) {
          std::string padBefore, padAfter;
          for (std::size_t i = 0; i < before; ++i) padBefore += pad[i % pad.size()];
          for (std::size_t i = 0; i < after; ++i) padAfter += pad[i % pad.size()];
          const std::string middle = std::string(1, value) + padBefore + value;
          const std::string raw = padBefore + middle + padAfter;
          SCOPED_TRACE(std::to_string(before) + " " + std::to_string(after));
          EXPECT_EQ(TrimBoth(raw), middle);
          EXPECT_EQ(TrimTrailing(raw), padBefore + middle);
          EXPECT_EQ(TrimBoth(padBefore + padAfter), "");
          EXPECT_EQ(TrimTrailing(padBefore + padAfter), "");
        }
      }
    }
  }
}

}  // namespace
}  // namespace ledgerix::dbf
