/*
 * Converts dates and amounts to the text the document holds, and reads such a date back. Every
 * date passes through Decode, which splits the day count or throws. Amounts are rounded to
 * hundredths by the same functions whether they become text or Grosze, so what is written agrees
 * with what is summed. The forms that return a string only wrap those that fill `out`.
 */
#include "jpk/formats.h"

#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>

#include "base/amount.h"
#include "base/calendar.h"
#include "base/error.h"
#include "base/unicode.h"
#include "support/text.h"

namespace ledgerix {

namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;

struct Moment {
  int year, month, day;
  int hour, minute, second;
};

// Not a number fails both comparisons and so ends in the error as well.
Moment Decode(DateTime value) {
  // Checked before the multiplication, which could not hold a value far out of range.
  const bool inRange = value > static_cast<double>(kFirstDayNumber - 1) &&
                       value < static_cast<double>(kLastDayNumber + 1);
  const std::int64_t ms =
      inRange ? static_cast<std::int64_t>(std::nearbyint(value * kMsPerDay)) : 0;
  const std::int64_t day = ms / kMsPerDay;  // toward zero: -1.25 is 29 December 1899, 6:00
  // The day is tested again because rounding can carry a value just before midnight of the last
  // day into the day after it.
  if (!inRange || day < kFirstDayNumber || day > kLastDayNumber) {
    throw Error(u"Date outside the years 1 to 9999: " + Utf8ToUtf16(std::to_string(value)));
  }
  // The time counts forward from midnight even before day 0. For -1.25, ms is -108000000, the day
  // is -1 and the remainder 21600000, which is 6:00.
  const std::int64_t time = (ms < 0 ? -ms : ms) % kMsPerDay;

  Moment m;
  CivilDate(day, m.year, m.month, m.day);
  // Cut, not rounded: 59.999 seconds show as 59.
  const std::int64_t seconds = time / 1000;
  m.hour = static_cast<int>(seconds / 3600);
  m.minute = static_cast<int>(seconds / 60 % 60);
  m.second = static_cast<int>(seconds % 60);
  return m;
}

// Serves widths 4 and 2 only, as any other width starts at the tens. Leading zeros come out by
// themselves: 7 in width 2 gives 0, then 7.
void AppendDigits(std::u16string& out, int value, int width) {
  for (int divisor = width == 4 ? 1000 : 10; divisor > 0; divisor /= 10) {
    out.push_back(static_cast<char16_t>(u'0' + value / divisor % 10));
  }
}

void AppendDate(std::u16string& out, const Moment& m) {
  AppendDigits(out, m.year, 4);
  out.push_back(u'-');
  AppendDigits(out, m.month, 2);
  out.push_back(u'-');
  AppendDigits(out, m.day, 2);
}

}  // namespace

void DataJPK(DateTime data, std::u16string& out) {
  // Decoded before `out` is cleared, so a date that raises the error leaves the caller's string as
  // it was.
  const Moment m = Decode(data);
  out.clear();
  AppendDate(out, m);
}

std::u16string DataJPK(DateTime data) {
  std::u16string out;
  DataJPK(data, out);
  return out;
}

void DataCzasJPK(DateTime dataCzas, std::u16string& out) {
  const Moment m = Decode(dataCzas);
  out.clear();
  AppendDate(out, m);
  out.push_back(u'T');
  AppendDigits(out, m.hour, 2);
  out.push_back(u':');
  AppendDigits(out, m.minute, 2);
  out.push_back(u':');
  AppendDigits(out, m.second, 2);
}

std::u16string DataCzasJPK(DateTime dataCzas) {
  std::u16string out;
  DataCzasJPK(dataCzas, out);
  return out;
}

TekstKwoty::TekstKwoty(Amount kwota) {
  // The rounding of FormatKwoty, the text written from the end of the buffer backwards.
  const Hundredths rounded = RoundToHundredths(kwota);
  // A 64-bit magnitude has at most 20 digits; with the point and the sign that is 22 characters,
  // within the 24 of the buffer.
  const std::uint64_t hundredths = rounded.magnitude;
  char* at = std::end(text_);
  *--at = static_cast<char>('0' + hundredths % 10);
  *--at = static_cast<char>('0' + hundredths / 10 % 10);
  *--at = '.';
  // Writes at least one digit, so 5 hundredths become "0.05" and not ".05".
  std::uint64_t whole = hundredths / 100;
  do {
    *--at = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole != 0);
  // Without the test for zero, a small negative amount that rounds to nothing would read "-0.00".
  if (rounded.negative && hundredths != 0) *--at = '-';
  // An offset instead of a pointer, so that a copied object refers to its own buffer.
  poczatek_ = static_cast<std::size_t>(at - text_);
}

void KwotaJPK(Amount kwota, std::u16string& out) {
  const TekstKwoty tekst(kwota);
  out.assign(tekst.widok().begin(), tekst.widok().end());
}

std::u16string KwotaJPK(Amount kwota) {
  std::u16string out;
  KwotaJPK(kwota, out);
  return out;
}

std::u16string SumaJPK(AmountSum suma) {
  return GroszeText(GroszeSumy(suma));
}

Grosze GroszeKwoty(Amount kwota) {
  const Hundredths h = RoundToHundredths(kwota);
  const auto grosze = static_cast<Grosze>(h.magnitude);
  return h.negative ? -grosze : grosze;
}

Grosze GroszeSumy(AmountSum suma) {
  const WideHundredths h = RoundSumToHundredths(suma);
  const auto grosze = static_cast<Grosze>(h.magnitude);
  return h.negative ? -grosze : grosze;
}

std::optional<std::int64_t> DzienJPK(std::u16string_view tekst) {
  // The length is tested first, which makes the two index accesses valid.
  if (tekst.size() != 10 || tekst[4] != u'-' || tekst[7] != u'-') return std::nullopt;
  char cyfry[8];
  std::size_t n = 0;
  for (std::size_t i = 0; i < tekst.size(); ++i) {
    if (i == 4 || i == 7) continue;
    if (tekst[i] < u'0' || tekst[i] > u'9') return std::nullopt;
    // Ten characters less the two hyphens fill the eight places exactly: "2024-03-15" becomes
    // "20240315". ParseDate then decides whether that is a date.
    cyfry[n++] = static_cast<char>(tekst[i]);
  }
  int rok = 0, miesiac = 0, dzien = 0;
  if (!ParseDate(std::string_view(cyfry, 8), rok, miesiac, dzien)) return std::nullopt;
  return DayNumber(rok, miesiac, dzien);
}

std::u16string NIPJPK(const std::u16string& nip) {
  std::u16string result = nip;
  // "PL" comes last, so that letters parted by a removed character are caught too: "P-L 12"
  // becomes "PL12" and then "12".
  for (const char16_t* removed : {u" ", u"-", u"/", u"\\", u"PL"}) {
    result = Zamien(result, removed, u"");
  }
  return result;
}

}  // namespace ledgerix
