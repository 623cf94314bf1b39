/*
 * Packs a ledger into one byte string and back: a byte for the standard, a little-endian 32-bit
 * length per table, then the tables' bytes end to end.
 */
#include "ledger_layout.h"

#include <algorithm>

namespace ledgerix::fuzz {

std::string Pack(const PackedLedger& ledger) {
  std::string out(1, static_cast<char>((ledger.standard - 1) & 3));
  for (const std::string& table : ledger.tables) {
    const auto length = static_cast<std::uint32_t>(table.size());
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>(length >> shift));
  }
  for (const std::string& table : ledger.tables) out += table;
  return out;
}

PackedLedger Unpack(const std::uint8_t* data, std::size_t size) {
  PackedLedger ledger;
  if (size < kLayoutHeader) return ledger;
  // Any byte yields 1 to 4: 7 & 3 is 3, giving 4.
  ledger.standard = 1 + (data[0] & 3);
  std::size_t at = kLayoutHeader;
  for (std::size_t i = 0; i < kTables.size(); ++i) {
    const std::uint8_t* p = data + 1 + 4 * i;
    const std::uint32_t length =
        p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    // With 10 bytes left, a length of 300 takes 10, and later tables come out empty.
    const std::size_t take = std::min<std::size_t>(length, size - at);
    ledger.tables[i].assign(reinterpret_cast<const char*>(data + at), take);
    at += take;
  }
  return ledger;
}

}  // namespace ledgerix::fuzz
