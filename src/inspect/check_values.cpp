/*
 * Reads amounts, whole numbers and dates from text, and writes dates back as text. Each reader
 * trims its input first and sets `out` only on success, so after a refusal the caller's value is
 * unchanged.
 */
#include "inspect/check_values.h"

#include "base/calendar.h"
#include "base/decimal.h"
#include "base/unicode.h"

namespace ledgerix {

namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Digits come out lowest first and are pushed in reverse. `width` is a minimum: 7 at width 2 gives
// "07", while 12024 at width 4 keeps its five digits. It must not exceed the 24 places of the
// buffer.
void AppendDigits(std::u16string& out, std::uint64_t value, int width) {
  char16_t digits[24];
  int count = 0;
  do {
    digits[count++] = static_cast<char16_t>(u'0' + value % 10);
    value /= 10;
  } while (value != 0 || count < width);
  while (count > 0) out.push_back(digits[--count]);
}

}  // namespace

// The result is a view into the caller's text and lives no longer than that text; blank input
// gives an empty view.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

AmountRead ReadGrosze(std::string_view text, Grosze& out) {
  text = Trimmed(text);
  // The schema's decimals have no exponent form.
  Decimal number;
  if (text.find_first_of("eE") != std::string_view::npos || !ParseNumber(text, number)) {
    return AmountRead::kNotAmount;
  }
  constexpr std::uint64_t kCent = Decimal::kFractionScale / 100;
  // Anything below a hundredth refuses the text instead of being rounded: 1.230 passes, 1.234 does
  // not.
  if (number.sticky || number.fraction % kCent != 0) return AmountRead::kNotAmount;
  const std::uint64_t cents = number.fraction / kCent;
  // Digits that count: neither leading zeros nor trailing ones of the fraction.
  int digits = cents == 0 ? 0 : cents % 10 == 0 ? 1 : 2;
  for (std::uint64_t whole = number.integer; whole != 0; whole /= 10) ++digits;
  // For 1200.50 the cents count one digit and the whole part four, five in all.
  if (digits > 18) return AmountRead::kNotAmount;
  const Grosze hundredths = static_cast<Grosze>(number.integer) * 100 + static_cast<Grosze>(cents);
  out = number.negative ? -hundredths : hundredths;
  return AmountRead::kAmount;
}

// A minus sign is refused as a non-digit, so the result is never negative. A lone "+" and a value
// past the 64-bit range fail too.
bool ReadWholeNumber(std::string_view text, std::int64_t& out) {
  text = Trimmed(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  std::int64_t value = 0;
  for (const char c : text) {
    if (!IsDigit(c) || __builtin_mul_overflow(value, 10, &value) ||
        __builtin_add_overflow(value, c - '0', &value)) {
      return false;
    }
  }
  out = value;
  return true;
}

// "2024-03-05" reaches ParseDate as "20240305"; "2024-3-5" already fails on its length.
bool ReadIsoDate(std::string_view text, IsoDate& out) {
  text = Trimmed(text);
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  const char compact[8] = {text[0], text[1], text[2], text[3], text[5], text[6], text[8], text[9]};
  IsoDate date;
  if (!ParseDate(std::string_view(compact, 8), date.year, date.month, date.day)) return false;
  date.dayNumber = DayNumber(date.year, date.month, date.day);
  out = date;
  return true;
}

// The parts must not be negative: the casts would turn -1 into a twenty-digit number.
std::u16string IsoDateText(const IsoDate& date) {
  std::u16string text;
  AppendDigits(text, static_cast<std::uint64_t>(date.year), 4);
  text.push_back(u'-');
  AppendDigits(text, static_cast<std::uint64_t>(date.month), 2);
  text.push_back(u'-');
  AppendDigits(text, static_cast<std::uint64_t>(date.day), 2);
  return text;
}

}  // namespace ledgerix
