/*
 * Turns text, counts and amounts in grosze into UTF-8 fit for an HTML page. Both escaping
 * overloads end in the UTF-16 one, which makes control characters visible first and then escapes
 * one code point at a time. The number functions take the magnitude apart from the sign, write the
 * sign themselves and share one grouping step.
 */
#include "app/page_text.h"

#include <cstdint>

#include "base/amount.h"
#include "base/unicode.h"
#include "support/text.h"

namespace ledgerix {

namespace {

constexpr std::string_view kNoBreakSpace = "\xC2\xA0";

void AppendCodePoint(std::string& out, char32_t c) {
  switch (c) {
    case U'&':
      out += "&amp;";
      return;
    case U'<':
      out += "&lt;";
      return;
    case U'>':
      out += "&gt;";
      return;
    case U'"':
      out += "&quot;";
      return;
    case U'\'':
      out += "&#39;";
      return;
    default:
      break;
  }
  const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
  if (surrogate || c == 0xFFFE || c == 0xFFFF) c = 0xFFFD;
  AppendUtf8(out, c);
}

// The digits of a magnitude in groups of three.
void AppendGrouped(std::string& out, WideMagnitude magnitude) {
  // Digits are collected lowest first; the do-while gives zero its one digit.
  std::string digits;
  do {
    digits.push_back(static_cast<char>('0' + static_cast<int>(magnitude % 10)));
    magnitude /= 10;
  } while (magnitude != 0);
  for (std::size_t i = digits.size(); i-- > 0;) {
    out.push_back(digits[i]);
    // Here i is the number of digits still to come: for 1234567 a separator follows the 1 (i = 6)
    // and the 4 (i = 3), none the last digit.
    if (i > 0 && i % 3 == 0) out += kNoBreakSpace;
  }
}

// The magnitude of a signed value, the smallest included.
WideMagnitude Magnitude(Grosze value) {
  // The cast comes before the subtraction, because negating the smallest value in its signed type
  // would overflow.
  return value < 0 ? 0 - static_cast<WideMagnitude>(value) : static_cast<WideMagnitude>(value);
}

}  // namespace

void AppendHtml(std::string& out, std::u16string_view text) {
  const std::u16string shown = ZnakiSterujaceWidoczne(text);
  for (std::size_t i = 0; i < shown.size();) AppendCodePoint(out, NextCodePoint(shown, i));
}

void AppendHtml(std::string& out, std::string_view utf8) {
  AppendHtml(out, Utf8ToUtf16(utf8));
}

std::string CountText(std::int64_t count) {
  std::string out;
  if (count < 0) out.push_back('-');
  AppendGrouped(out, Magnitude(count));
  return out;
}

std::string ZlotyText(Grosze amount) {
  const WideMagnitude magnitude = Magnitude(amount);
  std::string out;
  // The sign is taken from the amount, not from the whole złoty: -5 grosze has 0 of those and must
  // still read "-0,05 zł".
  if (amount < 0) out.push_back('-');
  AppendGrouped(out, magnitude / 100);
  out.push_back(',');
  const auto grosze = static_cast<char>(magnitude % 100);
  out.push_back(static_cast<char>('0' + grosze / 10));
  out.push_back(static_cast<char>('0' + grosze % 10));
  out += kNoBreakSpace;
  out += "zł";
  return out;
}

std::string WholeZlotyText(Grosze amount) {
  std::string out;
  if (amount < 0) out.push_back('-');
  AppendGrouped(out, Magnitude(amount) / 100);
  out += kNoBreakSpace;
  out += "zł";
  return out;
}

}  // namespace ledgerix
