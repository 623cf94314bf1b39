#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace ledgerix::fuzz {

// One ledger as one fuzz input: a byte of options (the low two bits choose the standard of
// Polish letters, 1 to 4), five 32-bit little-endian lengths, then the five tables' bytes one
// after another in the order of kTables. A length of 0 leaves the table out; a length beyond the
// input's end takes what is left, so that a mutation of a length still yields a ledger.
inline constexpr std::array<const char*, 5> kTables = {"KPNAGL.dbf", "KPPODM1.dbf", "KPINFO.dbf",
                                                       "KPSPIS.dbf", "KPWIERSZ.dbf"};
inline constexpr std::size_t kLayoutHeader = 1 + 4 * kTables.size();

struct PackedLedger {
  int standard = 2;
  std::array<std::string, kTables.size()> tables;  // empty: the table is left out
};

std::string Pack(const PackedLedger& ledger);
// Any bytes make a ledger; fewer than the header give one with every table left out.
PackedLedger Unpack(const std::uint8_t* data, std::size_t size);

}  // namespace ledgerix::fuzz
