/*
 * Converts text between UTF-8 and UTF-16 and maps single UTF-16 units to upper case. Both
 * directions walk code point by code point, put U+FFFD in place of what they cannot decode, and
 * carry on.
 */
#include "base/unicode.h"

namespace ledgerix {

namespace {

void AppendCodePoint(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    // U+1F600 leaves 0xF600, which splits into D83D and DE00.
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  // Enough for any input, as no byte yields more than one unit.
  out.reserve(text.size());
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    }
    int extra = 0;
    char32_t cp = 0;
    // The smallest code point that needs this length; C0 80 decodes to 0, below 0x80, and is
    // refused as overlong.
    char32_t min = 0;
    if ((b & 0xE0) == 0xC0) {
      extra = 1, cp = b & 0x1F, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2, cp = b & 0x0F, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3, cp = b & 0x07, min = 0x10000;
    } else {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    size_t j = i + 1;
    bool ok = true;
    for (int k = 0; k < extra; ++k, ++j) {
      if (j >= n || (static_cast<unsigned char>(text[j]) & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (static_cast<unsigned char>(text[j]) & 0x3F);
    }
    if (!ok || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(0xFFFD);
      // A broken sequence gives up only its lead byte, so in E2 41 the "A" survives; a complete
      // but invalid one is skipped whole.
      i = ok ? j : i + 1;
      continue;
    }
    AppendCodePoint(out, cp);
    i = j;
  }
  return out;
}

void AppendUtf8(std::string& out, std::u16string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    // A run of ASCII, copied at once.
    std::size_t run = i;
    while (run < text.size() && text[run] < 0x80) ++run;
    if (run > i) {
      const std::size_t at = out.size();
      out.resize(at + (run - i));
      char* to = out.data() + at;
      for (; i < run; ++i) *to++ = static_cast<char>(text[i]);
      // NextCodePoint reads text[i] unchecked, so text ending in ASCII must stop here.
      if (i == text.size()) break;
    }
    const char32_t c = NextCodePoint(text, i);
    AppendUtf8(out, c >= 0xD800 && c <= 0xDFFF ? char32_t{0xFFFD} : c);
  }
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendUtf8(out, text);
  return out;
}

char16_t WielkaLitera(char16_t c) {
  if (c >= u'a' && c <= u'z') return c - 0x20;
  if (c < 0xE0) return c;
  // 0xF7 is the division sign, amid the letters.
  if (c <= 0xFE) return c == 0xF7 ? c : c - 0x20;
  if (c == 0xFF) return 0x178;
  // Capitals are even here, so clearing the low bit maps U+0105 to U+0104; the two ranges starting
  // at 0x139 and 0x179 have odd capitals and subtract one instead.
  if (c >= 0x100 && c <= 0x137 && c != 0x131) return c & ~char16_t(1);
  if (c >= 0x139 && c <= 0x148) return (c % 2 == 0) ? c - 1 : c;
  if (c >= 0x14A && c <= 0x177) return c & ~char16_t(1);
  if (c >= 0x179 && c <= 0x17E) return (c % 2 == 0) ? c - 1 : c;
  // Final sigma, 0x3C2, has no capital 0x20 below it.
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 0x20;
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  return c;
}

}  // namespace ledgerix
