#pragma once

#include <cstdint>
#include <string_view>

namespace ledgerix::dbf {

// The stored bytes without the blanks and NUL bytes around them.
std::string_view TrimBoth(std::string_view raw);
// The stored bytes without trailing blanks and NUL bytes (how text fields are read).
std::string_view TrimTrailing(std::string_view raw);

// Reads a logical value: 1 for T/t/Y/y, 0 for F/f/N/n, -1 for anything else (unknown).
int ParseLogical(std::string_view raw);

// A sort key for the values of one field of numbers, dates or logicals: compared member by
// member, unreadable values first.
struct OrderKey {
  std::int64_t a = 0;
  std::uint64_t b = 0;
  std::uint64_t c = 0;
  friend bool operator<(const OrderKey& x, const OrderKey& y) {
    if (x.a != y.a) return x.a < y.a;
    if (x.b != y.b) return x.b < y.b;
    return x.c < y.c;
  }
};

OrderKey NumberKey(std::string_view raw);
OrderKey DateKey(std::string_view raw);
OrderKey LogicalKey(std::string_view raw);

}  // namespace ledgerix::dbf
