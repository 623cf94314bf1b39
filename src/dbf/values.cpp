#include "dbf/values.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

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

namespace {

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

namespace {

// Reads the number of s that has an exponent, e at its exponent mark: each digit of the
// mantissa takes its place from the point and the exponent.
bool ParseScientific(std::string_view s, std::size_t e, Decimal& out) {
  std::size_t i = 0;
  if (s[i] == '+' || s[i] == '-') out.negative = s[i++] == '-';
  const std::string_view mantissa = s.substr(i, e - i);
  std::size_t j = e + 1;
  bool expNegative = false;
  if (j < s.size() && (s[j] == '+' || s[j] == '-')) expNegative = s[j++] == '-';
  if (j == s.size()) return false;
  // Beyond this the value is too large for any reading, or reads as zero with a sticky rest.
  constexpr long kExponentLimit = 100000;
  long exponent = 0;
  for (; j < s.size(); ++j) {
    if (!IsDigit(s[j])) return false;
    exponent = std::min(kExponentLimit, exponent * 10 + (s[j] - '0'));
  }
  if (expNegative) exponent = -exponent;
  const std::size_t point = mantissa.find('.');
  const long integerDigits =
      static_cast<long>(point == std::string_view::npos ? mantissa.size() : point);
  bool anyDigit = false;
  long place = integerDigits - 1 + exponent;  // the power of ten of the next digit
  for (std::size_t k = 0; k < mantissa.size(); ++k) {
    if (k == point) {
      if (mantissa.find('.', k + 1) != std::string_view::npos) return false;
      continue;
    }
    if (!IsDigit(mantissa[k])) return false;
    anyDigit = true;
    const auto digit = static_cast<std::uint64_t>(mantissa[k] - '0');
    const long at = place--;
    if (digit == 0) continue;
    if (at >= kIntegerDigits) return false;
    if (at >= 0) {
      std::uint64_t scale = 1;
      for (long p = 0; p < at; ++p) scale *= 10;
      out.integer += digit * scale;
    } else if (at >= -kFractionDigits) {
      std::uint64_t scale = kFractionScale;
      for (long p = 0; p < -at; ++p) scale /= 10;
      out.fraction += digit * scale;
    } else {
      out.sticky = true;
    }
  }
  return anyDigit;
}

}  // namespace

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
  if (anyDigit && i < s.size() && (s[i] == 'E' || s[i] == 'e')) {
    // Exponent form, as "F" columns hold it: read again digit by digit.
    out = Decimal{};
    if (!ParseScientific(s, i, out)) {
      out = Decimal{};
      return false;
    }
    i = s.size();
  }
  if (!anyDigit || i != s.size()) {
    out = Decimal{};
    return false;
  }
  if (out.integer == 0 && out.fraction == 0 && !out.sticky) out.negative = false;
  return true;
}

bool ToAmount(const Decimal& value, Amount& out, int decimals) {
  if (decimals < 0 || decimals > 4) return false;
  constexpr std::uint64_t kStep4 = kFractionScale / static_cast<std::uint64_t>(kAmountScale);
  // Rounded in units of 10^-decimals, then scaled to ten-thousandths.
  std::uint64_t scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  const std::uint64_t step = kStep4 * (static_cast<std::uint64_t>(kAmountScale) / scale);
  const std::uint64_t widen = static_cast<std::uint64_t>(kAmountScale) / scale;
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<Amount>::max());
  if (value.integer > kMax / static_cast<std::uint64_t>(kAmountScale)) return false;
  const std::uint64_t units = RoundHalfEven(value.integer * scale + value.fraction / step,
                                            value.fraction % step, step, value.sticky);
  if (units > (kMax + (value.negative ? 1 : 0)) / widen) return false;
  const std::uint64_t magnitude = units * widen;
  out = value.negative ? static_cast<Amount>(0 - magnitude) : static_cast<Amount>(magnitude);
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

namespace {

std::uint64_t LittleEndian(std::string_view raw) {
  std::uint64_t v = 0;
  for (std::size_t i = raw.size(); i-- > 0;) v = v << 8 | static_cast<unsigned char>(raw[i]);
  return v;
}

constexpr std::uint64_t Pow10(int n) {
  std::uint64_t p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

}  // namespace

bool BinaryInteger(std::string_view raw, int decimals, Decimal& out) {
  out = Decimal{};
  if (raw.empty() || raw.size() > 8 || decimals > kFractionDigits) return false;
  std::uint64_t bits = LittleEndian(raw);
  const unsigned width = static_cast<unsigned>(raw.size()) * 8;
  const bool negative = (bits >> (width - 1) & 1) != 0;
  std::uint64_t magnitude = bits;
  if (negative) {
    if (width < 64) bits |= ~std::uint64_t{0} << width;  // sign-extended
    magnitude = 0 - bits;
  }
  const std::uint64_t scale = Pow10(decimals);
  out.negative = negative;
  out.integer = magnitude / scale;
  out.fraction = magnitude % scale * (kFractionScale / scale);
  return true;
}

bool BinaryDouble(std::string_view raw, Decimal& out, double& value) {
  out = Decimal{};
  if (raw.size() != 8) return false;
  const std::uint64_t bits = LittleEndian(raw);
  std::memcpy(&value, &bits, sizeof value);
  const int biased = static_cast<int>(bits >> 52 & 0x7FF);
  std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased == 0x7FF) return false;
  if (biased != 0) mantissa |= std::uint64_t{1} << 52;
  // value = mantissa * 2^exponent, read exactly.
  const int exponent = (biased == 0 ? 1 : biased) - 1075;
  out.negative = (bits >> 63) != 0 && mantissa != 0;
  if (exponent >= 0) {
    if (exponent > 11 || (mantissa << exponent) >= Pow10(kIntegerDigits)) return false;
    out.integer = mantissa << exponent;
    return true;
  }
  const int shift = -exponent;
  out.integer = shift >= 64 ? 0 : mantissa >> shift;
  const std::uint64_t rest = shift >= 64 ? mantissa : mantissa & ((std::uint64_t{1} << shift) - 1);
  if (shift > 120) {  // below 10^-18 even at its largest
    out.sticky = rest != 0;
    return true;
  }
  const unsigned __int128 scaled = static_cast<unsigned __int128>(rest) * kFractionScale;
  out.fraction = static_cast<std::uint64_t>(scaled >> shift);
  out.sticky = (scaled & ((static_cast<unsigned __int128>(1) << shift) - 1)) != 0;
  return true;
}

bool BinaryDateTime(std::string_view raw, std::int64_t& days, std::uint32_t& milliseconds) {
  if (raw.size() != 8) return false;
  constexpr std::int64_t kJulianZeroDate = 2415019;  // the Julian day of 1899-12-30
  days = static_cast<std::int64_t>(LittleEndian(raw.substr(0, 4))) - kJulianZeroDate;
  milliseconds = static_cast<std::uint32_t>(LittleEndian(raw.substr(4, 4)));
  return days >= DayNumber(1, 1, 1) && days <= DayNumber(9999, 12, 31) &&
         milliseconds < 86'400'000u;
}

std::string DecimalText(const Decimal& value, int decimals) {
  std::string text = value.negative ? "-" : "";
  text += std::to_string(value.integer);
  if (decimals > 0) {
    std::string fraction = std::to_string(value.fraction);
    fraction.insert(0, static_cast<std::size_t>(kFractionDigits) - fraction.size(), '0');
    text += '.';
    text += fraction.substr(0, static_cast<std::size_t>(std::min(decimals, kFractionDigits)));
  }
  return text;
}

void CivilDate(std::int64_t dayNumber, int& year, int& month, int& day) {
  const std::int64_t z = dayNumber - 25569 + 719468;  // days since 0000-03-01
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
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
