#pragma once

// What the sample writers of the ledger and of the revenue record share: texts in a letter
// standard, amounts, fixed pseudo-random numbers, valid NIPs, and the walk that writes the rows.

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "dbf_writer.h"
#include "ledger_writer.h"

namespace ledgerix::tools {

// The bytes of a text in the character standard: 1 Mazovia, 2 code page 852, otherwise
// Windows-1250.
std::string Encode(const char* utf8, int standard);
// An amount column's stored text of so many hundredths.
std::string Money(long long grosze);
// A fixed pseudo-random number for x (splitmix64): the same on every machine.
std::uint64_t Mix(std::uint64_t x);
// Upper-case hexadecimal digits of the low `digits` nibbles of x.
std::string Hex(std::uint64_t x, int digits);
// An amount column of that width.
DbfColumn Amount(const char* name, AmountWidth width);
// A NIP whose check digit holds (weights 6 5 7 2 3 4 5 6 7, the sum modulo 11), from x.
std::string Nip(std::uint64_t x);

// Writes the rows whose K1 runs from 1 to o.rows, each as row(K1) gives it: in ascending order of
// K1, or with o.shuffle in a fixed shuffle of it. o.deleted deleted copies of rows follow the first
// rows, or in a varied table are spread through it; the converter must skip them.
template <class Row>
void WriteRows(DbfWriter& t, const LedgerOptions& o, Row row) {
  // The K1 of each row in the order written: ascending, or a fixed shuffle of it.
  std::vector<std::uint32_t> order;
  if (o.shuffle) {
    order.resize(static_cast<std::size_t>(o.rows));
    for (std::size_t n = 0; n < order.size(); ++n) order[n] = static_cast<std::uint32_t>(n + 1);
    for (std::size_t n = order.size(); n > 1; --n) std::swap(order[n - 1], order[Mix(n) % n]);
  }
  long deleted = o.deleted;
  const long spacing = o.varied && o.deleted > 0 ? std::max(1L, o.rows / o.deleted) : 1;
  for (long n = 1; n <= o.rows; ++n) {
    const long k1 = o.shuffle ? static_cast<long>(order[static_cast<std::size_t>(n - 1)]) : n;
    const std::vector<std::string>& written = row(k1);
    t.AddRow(written);
    if (deleted > 0 && n % spacing == 0) {
      --deleted;
      t.AddRow(written, true);
    }
  }
}

}  // namespace ledgerix::tools
