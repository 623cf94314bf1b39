#include "dbf/values.h"

#include <cstring>
#include <limits>

#include "base/calendar.h"
#include "base/decimal.h"

namespace ledgerix::dbf {

namespace {

bool IsPad(char c) {
  return c == ' ' || c == '\0';
}

// Whether all eight bytes at p are blanks or NUL bytes: no bit set but that of the blank.
bool EightPads(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return (word & ~0x2020202020202020ULL) == 0;
}

// Where the padding at the end of raw[0, end) begins, skipping eight bytes at a time: text
// fields are mostly padding.
size_t PaddingBegin(std::string_view raw, size_t begin, size_t end) {
  while (end - begin >= 8 && EightPads(raw.data() + end - 8)) end -= 8;
  while (end > begin && IsPad(raw[end - 1])) --end;
  return end;
}

}  // namespace

std::string_view TrimBoth(std::string_view raw) {
  if (raw.empty() || (!IsPad(raw.front()) && !IsPad(raw.back()))) return raw;
  size_t begin = 0;
  const size_t size = raw.size();
  while (size - begin >= 8 && EightPads(raw.data() + begin)) begin += 8;
  while (begin < size && IsPad(raw[begin])) ++begin;
  const size_t end = PaddingBegin(raw, begin, size);
  return raw.substr(begin, end - begin);
}

std::string_view TrimTrailing(std::string_view raw) {
  return raw.substr(0, PaddingBegin(raw, 0, raw.size()));
}

int ParseLogical(std::string_view raw) {
  const std::string_view s = TrimBoth(raw);
  if (s.empty()) return -1;
  switch (s[0]) {
    case 'T':
    case 't':
    case 'Y':
    case 'y':
      return 1;
    case 'F':
    case 'f':
    case 'N':
    case 'n':
      return 0;
    default:
      return -1;
  }
}

namespace {
constexpr std::int64_t kUnreadable = std::numeric_limits<std::int64_t>::min();
}

OrderKey NumberKey(std::string_view raw) {
  Decimal d;
  if (!ParseNumber(TrimBoth(raw), d)) return {kUnreadable, 0, 0};
  if (d.negative) return {0, ~d.integer, ~(d.fraction * 2 + (d.sticky ? 1 : 0))};
  return {1, d.integer, d.fraction * 2 + (d.sticky ? 1 : 0)};
}

OrderKey DateKey(std::string_view raw) {
  int y, m, d;
  if (!ParseDate(TrimBoth(raw), y, m, d)) return {kUnreadable, 0, 0};
  return {DayNumber(y, m, d), 0, 0};
}

OrderKey LogicalKey(std::string_view raw) {
  const int v = ParseLogical(raw);
  return {v < 0 ? kUnreadable : v, 0, 0};
}

}  // namespace ledgerix::dbf
