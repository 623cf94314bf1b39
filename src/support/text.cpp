#include "support/text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/amount.h"
#include "base/unicode.h"
#include "platform/codepage.h"

namespace ledgerix {

namespace {

// The Polish letters in one order (ą ć ę ł ń ó ś ż ź Ą Ć Ę Ł Ń Ó Ś Ż Ź) as each character
// standard holds them: position k of every table stands for the same letter. Standards 1 and 2
// arrive as the Windows-1250 characters of their Mazovia and code page 852 bytes.
constexpr char16_t kStandard1[] =
    u"\u2020\u0164\u2018\u2019\u00A4\u02D8\u017E\u00A7\u00A6"
    u"\u0179\u2022\u0090\u015B\u0104\u0141\u0098\u02C7\u00A0";
constexpr char16_t kStandard2[] =
    u"\u0104\u2020\u00A9\u0088\u00E4\u02D8\u0098\u013E\u00AB"
    u"\u00A4\u0179\u00A8\u0165\u0103\u0155\u2014\u02DD\u0164";
constexpr char16_t kStandard3[] =
    u"\u0105\u0107\u0119\u0142\u0144\u00F3\u015B\u017C\u017A"
    u"\u0104\u0106\u0118\u0141\u0143\u00D3\u015A\u017B\u0179";
constexpr size_t kLetters = 18;
static_assert(std::size(kStandard1) == kLetters + 1 && std::size(kStandard2) == kLetters + 1 &&
              std::size(kStandard3) == kLetters + 1);

// The conversion of the letters of one standard into another, looked up by the low byte of a
// character: within each standard the letters' low bytes differ, so one slot holds at most one
// letter to convert.
struct LetterMap {
  char16_t from[256];
  char16_t to[256];
};

constexpr LetterMap BuildLetterMap(const char16_t* source, const char16_t* target) {
  LetterMap map{};
  // A slot no letter uses holds 0 in both tables: 0 converts to itself.
  for (std::size_t k = 0; k < kLetters; ++k) {
    map.from[source[k] & 0xFF] = source[k];
    map.to[source[k] & 0xFF] = target[k];
  }
  return map;
}

constexpr bool LowBytesDiffer(const char16_t* letters) {
  for (std::size_t i = 0; i < kLetters; ++i)
    for (std::size_t k = i + 1; k < kLetters; ++k)
      if ((letters[i] & 0xFF) == (letters[k] & 0xFF)) return false;
  return true;
}
static_assert(LowBytesDiffer(kStandard1) && LowBytesDiffer(kStandard2) &&
              LowBytesDiffer(kStandard3));

constexpr bool NoAscii(const char16_t* letters) {
  for (std::size_t k = 0; k < kLetters; ++k)
    if (letters[k] < 0x80) return false;
  return true;
}
static_assert(NoAscii(kStandard1) && NoAscii(kStandard2) && NoAscii(kStandard3));

constexpr LetterMap kLetterMaps[3][3] = {
    {BuildLetterMap(kStandard1, kStandard1), BuildLetterMap(kStandard1, kStandard2),
     BuildLetterMap(kStandard1, kStandard3)},
    {BuildLetterMap(kStandard2, kStandard1), BuildLetterMap(kStandard2, kStandard2),
     BuildLetterMap(kStandard2, kStandard3)},
    {BuildLetterMap(kStandard3, kStandard1), BuildLetterMap(kStandard3, kStandard2),
     BuildLetterMap(kStandard3, kStandard3)},
};

void ConvertInPlace(char16_t* c, char16_t* const end, std::int32_t from, std::int32_t to) {
  if (from < 1 || from > 3 || to < 1 || to > 3 || from == to) return;
  const LetterMap& map = kLetterMaps[from - 1][to - 1];
  // No letter is ASCII, and most characters are. Any other character is looked up without a
  // further branch: a slot that holds no letter holds 0, which converts to itself, and no other
  // character matches a slot it does not hold.
  for (; c != end; ++c) {
    const char16_t u = *c;
    if (u < 0x80) continue;
    const unsigned slot = u & 0xFFu;
    *c = map.from[slot] == u ? map.to[slot] : u;
  }
}

void ConvertInPlace(std::u16string& text, std::int32_t from, std::int32_t to) {
  ConvertInPlace(text.data(), text.data() + text.size(), from, to);
}

std::u16string Convert(const std::u16string& text, std::int32_t from, std::int32_t to) {
  std::u16string result = text;
  ConvertInPlace(result, from, to);
  return result;
}

std::u16string_view Trimmed(std::u16string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && text[begin] < 0x21) ++begin;
  while (end > begin && text[end - 1] < 0x21) --end;
  return text.substr(begin, end - begin);
}

// Characters from position start (1-based; below 1 counts as 1 without shortening the count).
std::u16string Substring(const std::u16string& text, std::int32_t start, std::int32_t count) {
  if (count < 0) return {};
  const std::int64_t from = std::max<std::int64_t>(start, 1) - 1;
  if (from >= static_cast<std::int64_t>(text.size())) return {};
  return text.substr(static_cast<size_t>(from), static_cast<size_t>(count));
}

std::u16string Fill(const std::u16string& text, std::int32_t width, const std::u16string& fill,
                    bool onRight) {
  if (width <= 0) return {};
  if (static_cast<size_t>(width) <= text.size()) return text.substr(0, static_cast<size_t>(width));
  const char16_t c = fill.empty() ? u' ' : fill[0];
  const std::u16string padding(static_cast<size_t>(width) - text.size(), c);
  return onRight ? text + padding : padding + text;
}

}  // namespace

std::u16string KonwertujZnaki(const std::u16string& text, std::int32_t from, std::int32_t to) {
  return Convert(text, from, to);
}

std::u16string TekstXML(const std::u16string& text, bool toDocument, std::int32_t standard) {
  if (standard != 1 && standard != 2) return text;
  return toDocument ? KonwertujZnaki(text, standard, 3) : KonwertujZnaki(text, 3, standard);
}

void TekstXML(std::u16string_view text, bool toDocument, std::int32_t standard,
              std::u16string& out) {
  out.clear();
  DopiszTekstXML(text, toDocument, standard, out);
}

void DopiszTekstXML(std::u16string_view text, bool toDocument, std::int32_t standard,
                    std::u16string& out) {
  const std::size_t from = out.size();
  out.append(text);
  if (standard != 1 && standard != 2) return;
  char16_t* const appended = out.data() + from;
  if (toDocument) {
    ConvertInPlace(appended, appended + text.size(), standard, 3);
  } else {
    ConvertInPlace(appended, appended + text.size(), 3, standard);
  }
}

std::int32_t StandardTabeli(bool lettersDecoded, std::int32_t standard) {
  return lettersDecoded ? 3 : standard;
}

int StronaKodowaStandardu(std::int32_t standard) {
  switch (standard) {
    case 1:
      return 620;
    case 2:
      return 852;
    default:
      return platform::kAnsiCodePage;
  }
}

std::u16string Obetnij(const std::u16string& text) {
  return std::u16string(Trimmed(text));
}

void Obetnij(std::u16string_view text, std::u16string& out) {
  out.assign(Trimmed(text));
}

std::u16string_view ObetnijWidok(std::u16string_view text) {
  return Trimmed(text);
}

std::u16string Lewa(const std::u16string& text, std::int32_t count) {
  return count < 1 ? std::u16string() : Substring(text, 1, count);
}

std::u16string Prawa(const std::u16string& text, std::int32_t count) {
  if (count < 1) return {};
  const std::int64_t start = static_cast<std::int64_t>(text.size()) - count + 1;
  return start <= 1 ? text : text.substr(static_cast<size_t>(start - 1));
}

std::u16string Srodek(const std::u16string& text, std::int32_t start, std::int32_t count) {
  return Substring(text, start, count);
}

std::u16string OdPozycji(const std::u16string& text, std::int32_t start) {
  if (start < 1) return text;
  if (static_cast<size_t>(start) > text.size()) return {};
  return text.substr(static_cast<size_t>(start) - 1);
}

std::u16string Spacje(std::int32_t count) {
  return count < 1 ? std::u16string() : std::u16string(static_cast<size_t>(count), u' ');
}

std::u16string Powiel(const std::u16string& text, std::int32_t count) {
  std::u16string result;
  if (count < 1) return result;
  result.reserve(text.size() * static_cast<size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) result += text;
  return result;
}

std::u16string DopelnijPrawa(const std::u16string& text, std::int32_t width,
                             const std::u16string& fill) {
  return Fill(text, width, fill, true);
}

std::u16string DopelnijLewa(const std::u16string& text, std::int32_t width,
                            const std::u16string& fill) {
  return Fill(text, width, fill, false);
}

std::u16string Zamien(const std::u16string& text, const std::u16string& searched,
                      const std::u16string& replacement) {
  if (searched.empty()) return text;
  std::u16string result;
  size_t from = 0;
  for (;;) {
    const size_t hit = text.find(searched, from);
    if (hit == std::u16string::npos) break;
    result.append(text, from, hit - from);
    result += replacement;
    from = hit + searched.size();
  }
  result.append(text, from, std::u16string::npos);
  return result;
}

std::vector<std::u16string> Podziel(const std::u16string& separator, const std::u16string& text) {
  std::vector<std::u16string> items;
  size_t from = 0;
  while (from < text.size()) {
    const size_t hit = separator.empty() ? std::u16string::npos : text.find(separator, from);
    if (hit == std::u16string::npos) {
      items.push_back(text.substr(from));
      from = text.size();
      break;
    }
    items.push_back(text.substr(from, hit - from));
    from = hit + separator.size();
  }
  const bool endsWithSeparator =
      !separator.empty() && text.size() >= separator.size() &&
      text.compare(text.size() - separator.size(), separator.size(), separator) == 0;
  if (items.empty() || endsWithSeparator || separator.empty()) items.emplace_back();
  return items;
}

bool Pusty(const std::u16string& text, bool trim) {
  return trim ? Obetnij(text).empty() : text.empty();
}

std::u16string ZnakiSterujaceWidoczne(std::u16string_view text) {
  static constexpr char16_t kCyfry[] = u"0123456789ABCDEF";
  std::u16string shown;
  shown.reserve(text.size());
  for (const char16_t c : text) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
      shown += {u'\\', u'x', kCyfry[c >> 4], kCyfry[c & 15]};
    } else if (c == u'\u2028' || c == u'\u2029') {
      shown += c == u'\u2028' ? u"\\u2028" : u"\\u2029";
    } else {
      shown.push_back(c);
    }
  }
  return shown;
}

std::u16string FormatKwoty(bool grouping, Amount amount) {
  const Hundredths rounded = RoundToHundredths(amount);
  const std::uint64_t hundredths = rounded.magnitude;

  std::u16string digits;
  for (std::uint64_t whole = hundredths / 100;; whole /= 10) {
    digits.insert(digits.begin(), static_cast<char16_t>(u'0' + whole % 10));
    if (whole < 10) break;
  }
  if (grouping) {
    // Only digits are grouped; the sign stays in front of the first group.
    std::u16string grouped;
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
      if (i > 0 && (n - i) % 3 == 0) grouped.push_back(u' ');
      grouped.push_back(digits[i]);
    }
    digits = std::move(grouped);
  }
  std::u16string result;
  if (rounded.negative && hundredths != 0) result.push_back(u'-');
  result += digits;
  result.push_back(u',');
  result.push_back(static_cast<char16_t>(u'0' + hundredths % 100 / 10));
  result.push_back(static_cast<char16_t>(u'0' + hundredths % 10));
  return result;
}

std::u16string ShownValue(std::string_view utf8, bool longer, std::size_t limit) {
  std::size_t end = 0;
  std::size_t characters = 0;
  while (end < utf8.size() && characters < limit) {
    ++end;
    // A character's continuation bytes are 10xxxxxx.
    while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) ++end;
    ++characters;
  }
  std::u16string shown = Utf8ToUtf16(utf8.substr(0, end));
  if (longer || end < utf8.size()) shown += u'…';
  return shown;
}

}  // namespace ledgerix
