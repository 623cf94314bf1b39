#include "dbf/values.h"

#include <limits>

namespace ledgerix::dbf {

namespace {

bool IsPad(char c) {
  return c == ' ' || c == '\0';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

constexpr std::uint64_t kFractionScale = 1'000'000'000'000'000'000ULL;  // 10^18
constexpr int kFractionDigits = 18;
constexpr int kIntegerDigits = 19;

// Rounds value + remainder/scale to an integer, half to even.
std::uint64_t RoundHalfEven(std::uint64_t value, std::uint64_t remainder, std::uint64_t scale,
                            bool sticky) {
  const std::uint64_t half = scale / 2;
  if (remainder > half || (remainder == half && (sticky || value % 2 == 1))) return value + 1;
  return value;
}

}  // namespace

std::string_view TrimBoth(std::string_view raw) {
  size_t begin = 0, end = raw.size();
  while (begin < end && IsPad(raw[begin])) ++begin;
  while (end > begin && IsPad(raw[end - 1])) --end;
  return raw.substr(begin, end - begin);
}

std::string_view TrimTrailing(std::string_view raw) {
  size_t end = raw.size();
  while (end > 0 && IsPad(raw[end - 1])) --end;
  return raw.substr(0, end);
}

bool ParseNumber(std::string_view raw, Decimal& out) {
  out = Decimal{};
  const std::string_view s = TrimBoth(raw);
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) out.negative = s[i++] == '-';
  bool anyDigit = false;
  int integerDigits = 0;
  for (; i < s.size() && IsDigit(s[i]); ++i) {
    anyDigit = true;
    if (integerDigits == 0 && s[i] == '0') continue;  // leading zeros carry nothing
    if (++integerDigits > kIntegerDigits) return false;
    out.integer = out.integer * 10 + static_cast<std::uint64_t>(s[i] - '0');
  }
  if (i < s.size() && s[i] == '.') {
    ++i;
    std::uint64_t scale = kFractionScale;
    int fractionDigits = 0;
    for (; i < s.size() && IsDigit(s[i]); ++i) {
      anyDigit = true;
      const auto digit = static_cast<std::uint64_t>(s[i] - '0');
      if (fractionDigits++ < kFractionDigits) {
        scale /= 10;
        out.fraction += digit * scale;
      } else if (digit != 0) {
        out.sticky = true;
      }
    }
  }
  if (!anyDigit || i != s.size()) {
    out = Decimal{};
    return false;
  }
  if (out.integer == 0 && out.fraction == 0 && !out.sticky) out.negative = false;
  return true;
}

bool ToAmount(const Decimal& value, Amount& out) {
  constexpr std::uint64_t kScale = static_cast<std::uint64_t>(kAmountScale);
  constexpr std::uint64_t kStep = kFractionScale / kScale;  // 10^14
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<Amount>::max());
  if (value.integer > kMax / kScale) return false;
  const std::uint64_t units = RoundHalfEven(value.integer * kScale + value.fraction / kStep,
                                            value.fraction % kStep, kStep, value.sticky);
  if (units > kMax + (value.negative ? 1 : 0)) return false;
  out = value.negative ? static_cast<Amount>(0 - units) : static_cast<Amount>(units);
  return true;
}

bool ToInteger(const Decimal& value, std::int32_t& out) {
  const std::uint64_t magnitude =
      RoundHalfEven(value.integer, value.fraction, kFractionScale, value.sticky);
  const std::uint64_t limit = value.negative ? 2147483648ULL : 2147483647ULL;
  if (magnitude > limit) return false;
  out = value.negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude))
                       : static_cast<std::int32_t>(magnitude);
  return true;
}

bool ParseDate(std::string_view raw, int& year, int& month, int& day) {
  const std::string_view s = TrimBoth(raw);
  if (s.size() != 8) return false;
  for (const char c : s) {
    if (!IsDigit(c)) return false;
  }
  const auto num = [&](size_t from, size_t count) {
    int n = 0;
    for (size_t k = from; k < from + count; ++k) n = n * 10 + (s[k] - '0');
    return n;
  };
  year = num(0, 4);
  month = num(4, 2);
  day = num(6, 2);
  if (year < 1 || month < 1 || month > 12 || day < 1) return false;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const int daysInMonth = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
  return day <= daysInMonth;
}

std::int64_t DayNumber(int year, int month, int day) {
  // Days since 1970-01-01 in the proleptic Gregorian calendar, shifted to 1899-12-30.
  const std::int64_t y = year - (month <= 2 ? 1 : 0);
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const std::int64_t unixDays = era * 146097 + doe - 719468;
  return unixDays + 25569;  // 1970-01-01 is day 25569 of the converter's count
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
  if (!ParseNumber(raw, d)) return {kUnreadable, 0, 0};
  if (d.negative) return {0, ~d.integer, ~(d.fraction * 2 + (d.sticky ? 1 : 0))};
  return {1, d.integer, d.fraction * 2 + (d.sticky ? 1 : 0)};
}

OrderKey DateKey(std::string_view raw) {
  int y, m, d;
  if (!ParseDate(raw, y, m, d)) return {kUnreadable, 0, 0};
  return {DayNumber(y, m, d), 0, 0};
}

OrderKey LogicalKey(std::string_view raw) {
  const int v = ParseLogical(raw);
  return {v < 0 ? kUnreadable : v, 0, 0};
}

bool CompactOrderKey(char type, std::string_view raw, std::uint32_t& out) {
  // 0 is every unreadable value; the rest follow in order from 1.
  constexpr std::uint64_t kMiddle = 0x8000'0000u;
  switch (type) {
    case 'N':
    case 'F': {
      Decimal d;
      if (!ParseNumber(raw, d)) {
        out = 0;
        return true;
      }
      if (d.fraction != 0 || d.sticky) return false;
      // -0 sorts before 0, as its full key does.
      if (d.negative) {
        if (d.integer >= kMiddle) return false;
        out = static_cast<std::uint32_t>(kMiddle - d.integer);
      } else {
        if (d.integer > 0xFFFF'FFFFu - kMiddle - 1) return false;
        out = static_cast<std::uint32_t>(kMiddle + 1 + d.integer);
      }
      return true;
    }
    case 'D': {
      int y, m, d;
      out = ParseDate(raw, y, m, d) ? static_cast<std::uint32_t>(DayNumber(y, m, d) + 693'594) : 0;
      return true;
    }
    case 'L':
      out = static_cast<std::uint32_t>(ParseLogical(raw) + 1);
      return true;
    default:
      return false;
  }
}

}  // namespace ledgerix::dbf
