/*
 * Checks the text helpers on fixed inputs: letter conversion between numbered standards, cutting,
 * filling, replacing, splitting, trimming, escaping and the text of amounts. The conversion tests
 * share three parallel letter tables, built before any test runs, in which the same index is the
 * same letter. The other tests need no shared state, and most list their edge cases as input and
 * expected text.
 */
#include "support/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/codepage.h"

namespace ledgerix {
namespace {

using Strings = std::vector<std::u16string>;

// The letter order of every table: ą ć ę ł ń ó ś ż ź Ą Ć Ę Ł Ń Ó Ś Ż Ź.
const std::u16string kLetters3 = u"ąćęłńóśżźĄĆĘŁŃÓŚŻŹ";

// Standards 1 and 2 hold each letter as the Windows-1250 character of its byte in Mazovia or in
// code page 852.
std::u16string LettersThrough(int codePage) {
  // The bytes written in one code page are read back as Windows-1250: "ą" is 0xA5 in 852, and 0xA5
  // in Windows-1250 is "Ą" (U+0104).
  return platform::DecodeCodePage(1250, platform::EncodeCodePage(codePage, kLetters3));
}
// Both tables are derived from kLetters3 during static initialization, which follows the order of
// definition within a file, so kLetters3 must stay above them.
const std::u16string kLetters1 = LettersThrough(620);
const std::u16string kLetters2 = LettersThrough(852);

// All nine pairs are run, those with equal standards included; standard n is at index n - 1.
TEST(KonwertujZnaki, WholeTablesMapLetterForLetter) {
  const std::u16string* tables[] = {&kLetters1, &kLetters2, &kLetters3};
  for (int from = 1; from <= 3; ++from) {
    for (int to = 1; to <= 3; ++to) {
      EXPECT_EQ(KonwertujZnaki(*tables[from - 1], from, to), *tables[to - 1]) << from << "->" << to;
    }
  }
}

// A character means nothing without its standard: U+0104 is "ą" in 2, "Ń" in 1 and "Ą" in 3. A
// standard outside 1 to 3 on either side leaves the text as it is.
TEST(KonwertujZnaki, SharedCharactersFollowTheNamedStandards) {
  struct Case {
    std::u16string text;
    int from, to;
    std::u16string expected;
  } cases[] = {
      {u"ą", 3, 2, u"\u0104"},
      {u"\u0104", 2, 3, u"ą"},
      {u"\u0104", 1, 3, u"Ń"},
      {u"Ł", 3, 1, u"\u015B"},
      {u"Ź", 3, 1, u"\u00A0"},
      {u"\u00A0", 1, 3, u"Ź"},
      // each character is converted once: Ą(3)->U+00A4(2) is not converted again as ń(2)
      {u"Ąą", 3, 2, u"\u00A4\u0104"},
      // letters after, between and before runs of ASCII of every length
      {u"abcdefgh\u0104ijk\u0104lmnopqrstu\u0104", 2, 3, u"abcdefghąijkąlmnopqrstuą"},
      {u"a b|c^d <&>", 3, 1, u"a b|c^d <&>"},
      {u"zażółć", 3, 3, u"zażółć"},
      {u"zażółć", 3, 4, u"zażółć"},
      {u"zażółć", 0, 3, u"zażółć"},
      {u"zażółć", 3, 5, u"zażółć"},
      {u"", 1, 3, u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KonwertujZnaki(c.text, c.from, c.to), c.expected) << c.from << "->" << c.to;
  }
}

// The flag gives the direction: true converts from the run's standard to 3, false from 3 to the
// run's. Markup characters come back unescaped in either case.
TEST(TekstXML, ConvertsFromTheRunStandardOnlyForOneAndTwo) {
  const std::u16string text = u"a < b & c \"'";
  for (int standard : {1, 2, 3, 4}) {
    EXPECT_EQ(TekstXML(text, true, standard), text);
    const std::u16string& source = standard == 1   ? kLetters1
                                   : standard == 2 ? kLetters2
                                                   : kLetters3;
    EXPECT_EQ(TekstXML(source, true, standard), standard <= 2 ? kLetters3 : source);
    EXPECT_EQ(TekstXML(kLetters3, false, standard), standard <= 2 ? source : kLetters3);
  }
}

// Positions count from 1 and lower ones are raised to 1 without shortening the count: Srodek at -5
// for 2 still gives "ab". Counts past the end stop there, and negative ones give an empty text.
TEST(Substrings, ClampPositionsAndCounts) {
  const std::u16string abc = u"abc";
  EXPECT_EQ(Lewa(abc, 2), u"ab");
  EXPECT_EQ(Lewa(abc, 0), u"");
  EXPECT_EQ(Lewa(abc, 9), u"abc");
  EXPECT_EQ(Prawa(abc, 1), u"c");
  EXPECT_EQ(Prawa(abc, 5), u"abc");
  EXPECT_EQ(Prawa(abc, -1), u"");
  EXPECT_EQ(Prawa(u"", 1), u"");
  EXPECT_EQ(Srodek(u"abcdef", 0, 3), u"abc");
  EXPECT_EQ(Srodek(u"abcdef", -5, 2), u"ab");
  EXPECT_EQ(Srodek(u"abcdef", 5, 9), u"ef");
  EXPECT_EQ(Srodek(abc, 2, -1), u"");
  EXPECT_EQ(Srodek(abc, 4, 1), u"");
  EXPECT_EQ(OdPozycji(abc, 4), u"");
  EXPECT_EQ(OdPozycji(abc, 0), u"abc");
  EXPECT_EQ(OdPozycji(abc, 2), u"bc");
}

// Only the first character of the filler is used ("xyz" adds "xx"), and an empty filler means
// blanks. A text that is too long loses its right end even in DopelnijLewa: "1234" at width 3 is
// "123".
TEST(Filling, CutsOrFillsToTheWidth) {
  EXPECT_EQ(DopelnijLewa(u"5", 3, u"0"), u"005");
  EXPECT_EQ(DopelnijLewa(u"1234", 3, u"0"), u"123");
  EXPECT_EQ(DopelnijPrawa(u"ab", 4, u""), u"ab  ");
  EXPECT_EQ(DopelnijPrawa(u"ab", 4, u"xyz"), u"abxx");
  EXPECT_EQ(DopelnijPrawa(u"ab", 0, u"x"), u"");
  EXPECT_EQ(DopelnijLewa(u"ab", -3, u"x"), u"");
  EXPECT_EQ(Spacje(3), u"   ");
  EXPECT_EQ(Spacje(0), u"");
  EXPECT_EQ(Powiel(u"ab", 3), u"ababab");
  EXPECT_EQ(Powiel(u"ab", -1), u"");
}

// In "aaa" the first "aa" becomes "a" and the search goes on behind it, leaving "aa"; rescanning
// would shrink that to "a", and would never end when "a" is replaced by "aa".
TEST(Zamien, ReplacesLeftToRightWithoutRescanning) {
  EXPECT_EQ(Zamien(u"aaa", u"aa", u"a"), u"aa");
  EXPECT_EQ(Zamien(u"abc", u"", u"x"), u"abc");
  EXPECT_EQ(Zamien(u"", u"a", u"x"), u"");
  EXPECT_EQ(Zamien(u"a.b.c", u".", u""), u"abc");
  EXPECT_EQ(Zamien(u"xAx", u"a", u"b"), u"xAx");
  EXPECT_EQ(Zamien(u"ab", u"a", u"aa"), u"aab");
}

// Each separator found adds an item, so one at either end yields an empty item there. An empty
// separator gives the whole text and then an empty item.
TEST(Podziel, ItemsBetweenSeparators) {
  struct Case {
    std::u16string separator, text;
    Strings items;
  } cases[] = {
      {u"|", u"a|b", {u"a", u"b"}},
      {u"|", u"a|b|", {u"a", u"b", u""}},
      {u"|", u"a||b", {u"a", u"", u"b"}},
      {u"|", u"|a", {u"", u"a"}},
      {u"|", u"|", {u"", u""}},
      {u"|", u"", {u""}},
      {u"^", u"name^value^x", {u"name", u"value", u"x"}},
      {u"", u"abc", {u"abc", u""}},
      {u"--", u"a--b--", {u"a", u"b", u""}},
  };
  for (const Case& c : cases) EXPECT_EQ(Podziel(c.separator, c.text), c.items);
}

// The no-break space U+00A0 is not trimmed. Pusty counts a lone blank as empty only when its flag
// is true.
TEST(Obetnij, RemovesControlCharactersAndBlanksOnly) {
  EXPECT_EQ(Obetnij(u" \t\r\n a b \x01"), u"a b");
  EXPECT_EQ(Obetnij(u"\u00A0a\u00A0"), u"\u00A0a\u00A0");
  EXPECT_FALSE(Pusty(u" ", false));
  EXPECT_TRUE(Pusty(u" ", true));
  EXPECT_TRUE(Pusty(u"", false));
}

// What a log line, a line of --check and a cell of the summary page show for a text: every
// control character and line separator visibly, nothing else changed (a Windows path such as
// "C:\nowy\" keeps its backslashes).
TEST(ZnakiSterujaceWidoczne, ControlCharactersAndLineSeparatorsShowAsEscapes) {
  // The text that begins with a NUL is given its length, 6, because a literal without one would
  // end at that first character.
  struct Case {
    std::u16string text, shown;
  } cases[] = {
      {u"a\nWynik: zgodny", u"a\\x0AWynik: zgodny"},
      {u"\r\n\t", u"\\x0D\\x0A\\x09"},
      {std::u16string(u"\0\x1B\x1F ~\x7F", 6), u"\\x00\\x1B\\x1F ~\\x7F"},
      {u"\u0085\u009F\u00A0ą", u"\\x85\\x9F\u00A0ą"},
      {u"a\u2028b\u2029", u"a\\u2028b\\u2029"},
      {u"C:\\nowy\\r2024\\|¦", u"C:\\nowy\\r2024\\|¦"},
      {u"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(ZnakiSterujaceWidoczne(c.text), c.shown);
}

// 1250 is 12.5 hundredths and goes to the even 12, 1350 is 13.5 and goes to 14, while 1251 is past
// the half and goes to 13. A negative amount that rounds to zero, such as -50, shows no minus
// sign. INT64_MIN has no positive counterpart in 64 bits, so its digits cannot be had by plain
// negation.
TEST(FormatKwoty, RoundsHalfToEvenOnTheExactValue) {
  struct Case {
    Amount amount;  // ten-thousandths
    bool grouping;
    std::u16string text;
  } cases[] = {
      {1250, false, u"0,12"},
      {1350, false, u"0,14"},
      {1251, false, u"0,13"},
      {-40, false, u"0,00"},
      {-50, false, u"0,00"},
      {-51, false, u"-0,01"},
      {-1350, false, u"-0,14"},
      {12345678910, false, u"1234567,89"},
      {12345678910, true, u"1 234 567,89"},
      {1234500, true, u"123,45"},
      {10000000, true, u"1 000,00"},
      {-1234567800, true, u"-123 456,78"},
      {0, true, u"0,00"},
      {INT64_MAX, false, u"922337203685477,58"},
      {INT64_MIN, false, u"-922337203685477,58"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatKwoty(c.grouping, c.amount), c.text) << c.amount;
}

}  // namespace
}  // namespace ledgerix
