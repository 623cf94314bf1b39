#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/types.h"

namespace ledgerix {

// The character standards of the Polish letters a ledger may store: 1 Mazovia, 2 code page 852,
// 3 the letters themselves, 4 (or any other number) no conversion.

// Converts the Polish letters of a text from one character standard to another. Standards
// without a letter table (anything but 1, 2, 3), or the same standard twice, leave the text
// unchanged.
std::u16string KonwertujZnaki(const std::u16string& text, std::int32_t from, std::int32_t to);
// The same conversion under the name the error summary knows it by.
inline std::u16string KonwertujZnaki2(const std::u16string& text, std::int32_t from,
                                      std::int32_t to) {
  return KonwertujZnaki(text, from, to);
}

// Prepares a ledger text for the output document (toDocument true): converts its letters from
// the standard to the letters themselves. With false, converts the other way.
std::u16string TekstXML(const std::u16string& text, bool toDocument, std::int32_t standard);
// The same into `out`, reusing its storage; `out` must not overlap `text`.
void TekstXML(std::u16string_view text, bool toDocument, std::int32_t standard,
              std::u16string& out);
// The same appended to `out`, which must not overlap `text`.
void DopiszTekstXML(std::u16string_view text, bool toDocument, std::int32_t standard,
                    std::u16string& out);

// The standard of the texts read from a table: the run's, unless the table's texts were decoded
// through a code page chosen for them into the letters themselves (standard 3).
std::int32_t StandardTabeli(bool lettersDecoded, std::int32_t standard);

// The code page in which a ledger of the standard stores its texts, for tables that name none:
// Mazovia (620: code page 437 with the Polish letters) for 1, 852 for 2, and Windows-1250 for
// any other standard, whose letters are converted as text (3 and 4 keep them as they are).
int StronaKodowaStandardu(std::int32_t standard);

// The text without leading and trailing characters below U+0021.
std::u16string Obetnij(const std::u16string& text);
// The same into `out`, reusing its storage; `out` must not overlap `text`.
void Obetnij(std::u16string_view text, std::u16string& out);
// The same as a view into `text`.
std::u16string_view ObetnijWidok(std::u16string_view text);

// Substrings; positions count from 1 and are clamped to the text.
std::u16string Lewa(const std::u16string& text, std::int32_t count);
std::u16string Prawa(const std::u16string& text, std::int32_t count);
std::u16string Srodek(const std::u16string& text, std::int32_t start, std::int32_t count);
std::u16string OdPozycji(const std::u16string& text, std::int32_t start);

std::u16string Spacje(std::int32_t count);
std::u16string Powiel(const std::u16string& text, std::int32_t count);

// Cuts the text to the width keeping its beginning, or fills it with the first character of
// fill (a space when fill is empty) on the right / on the left.
std::u16string DopelnijPrawa(const std::u16string& text, std::int32_t width,
                             const std::u16string& fill);
std::u16string DopelnijLewa(const std::u16string& text, std::int32_t width,
                            const std::u16string& fill);

// Replaces every occurrence, left to right, without searching the replacements again.
std::u16string Zamien(const std::u16string& text, const std::u16string& searched,
                      const std::u16string& replacement);

// The items between separators; an empty text or a trailing separator adds an empty item.
std::vector<std::u16string> Podziel(const std::u16string& separator, const std::u16string& text);

bool Pusty(const std::u16string& text, bool trim);

// The text as it is shown on one line (a log line, a line of --check, a cell of a page): every
// control character (U+0000 to U+001F, U+007F to U+009F: a line feed, a carriage return, a tab,
// an escape) as "\x" and its two hex digits ("\x0A"), and the Unicode line and paragraph
// separators as "\u2028" and "\u2029". Every other character, "\" included, stays as it is.
std::u16string ZnakiSterujaceWidoczne(std::u16string_view text);

// A value as a finding shows it: at most `limit` characters, cut at a character's boundary
// and ended by "…" when cut or when `longer` says the text went on.
std::u16string ShownValue(std::string_view utf8, bool longer, std::size_t limit = 200);

// The amount with two decimals (ties to even), a decimal comma and, with grouping, its integer
// digits in groups of three joined by spaces.
std::u16string FormatKwoty(bool grouping, Amount amount);

}  // namespace ledgerix
