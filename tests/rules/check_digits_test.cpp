#include "rules/check_digits.h"

#include <gtest/gtest.h>

#include <string_view>

namespace ledgerix {
namespace {

TEST(CheckDigits, Nip) {
  const struct {
    std::string_view text;
    bool holds;
  } cases[] = {
      {"5261040828", true},  {"1234563218", true},   {"5261040829", false},  // the tenth digit is
                                                                             // not the sum's
                                                                             // remainder
      {"1234567890", false},  // a sum that leaves 10 is never valid
      {"526104082", false},  {"52610408280", false}, {"526104082x", false}, {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NipHolds(c.text), c.holds) << c.text;
    std::u16string wide(c.text.begin(), c.text.end());
    EXPECT_EQ(NipHolds(std::u16string_view(wide)), c.holds) << c.text;
  }
}

TEST(CheckDigits, KsefNumber) {
  const std::string_view example = "5265877635-20250826-0100001AF629-AF";
  EXPECT_TRUE(KsefChecksumHolds(example));
  EXPECT_TRUE(KsefChecksumHolds(std::u16string_view(u"5265877635-20250826-0100001AF629-AF")));
  EXPECT_FALSE(KsefChecksumHolds(std::string_view("5265877635-20250826-0100001AF629-AE")));
  EXPECT_FALSE(KsefChecksumHolds(std::string_view("5265877635-20250826-0100001AF628-AF")));
  EXPECT_FALSE(KsefChecksumHolds(std::string_view("5265877635-20250826-0100001AF629-af")));
  EXPECT_FALSE(KsefChecksumHolds(example.substr(0, 34)));
  // The CRC-8 of the standard check string, polynomial 0x07, initial value 0, no final xor.
  const std::uint8_t check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_EQ(Crc8(check, sizeof check), 0xF4);
}

}  // namespace
}  // namespace ledgerix
