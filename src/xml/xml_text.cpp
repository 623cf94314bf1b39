#include "xml/xml_text.h"

#include <array>
#include <cstring>
#include <string_view>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/error.h"
#include "base/unicode.h"

namespace ledgerix {

namespace {

constexpr std::size_t kNone = std::u16string_view::npos;

bool IsNameStartChar(char32_t c) {  // without the colon, which only separates a prefix
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (c >= 0xC0 && c <= 0xD6) ||
         (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
         (c >= 0x37F && c <= 0x1FFF) || c == 0x200C || c == 0x200D ||
         (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) ||
         (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
         (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool IsNameChar(char32_t c) {
  return IsNameStartChar(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
         (c >= 0x300 && c <= 0x36F) || c == 0x203F || c == 0x2040;
}

// A name without a colon.
bool IsNCName(std::u16string_view name) {
  if (name.empty()) return false;
  std::size_t i = 0;
  if (!IsNameStartChar(NextCodePoint(name, i))) return false;
  while (i < name.size()) {
    if (!IsNameChar(NextCodePoint(name, i))) return false;
  }
  return true;
}

// "U+" and the hexadecimal digits of a code point.
std::u16string Hex(char32_t c) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  std::u16string digits;
  for (int shift = c > 0xFFFF ? 20 : 12; shift >= 0; shift -= 4) {
    digits.push_back(kDigits[(c >> shift) & 0xF]);
  }
  return u"U+" + digits;
}

// Which ASCII characters a text (kPlainInText) or an attribute value (kPlainInAttribute) carries
// as themselves.
constexpr unsigned char kPlainInText = 1;
constexpr unsigned char kPlainInAttribute = 2;
constexpr auto kPlain = [] {
  std::array<unsigned char, 0x80> plain{};
  for (std::size_t c = 0x20; c < 0x80; ++c) plain[c] = kPlainInText | kPlainInAttribute;
  plain['&'] = plain['<'] = 0;
  plain['>'] = kPlainInAttribute;
  plain['"'] = kPlainInText;
  plain['\n'] = plain['\t'] = kPlainInText;
  return plain;
}();

// The reference that stands for an ASCII character that is not written as itself, or empty for
// one XML cannot carry.
std::string_view Reference(char16_t u) {
  switch (u) {
    case u'&':
      return "&amp;";
    case u'<':
      return "&lt;";
    case u'>':
      return "&gt;";
    case u'"':
      return "&quot;";
    case u'\r':
      return "&#13;";
    case u'\n':
      return "&#10;";
    case u'\t':
      return "&#9;";
    default:
      return {};
  }
}

// Appends a text or attribute value escaped. Returns kNone, or the position of a character XML
// cannot carry (the text written so far then stays in out).
std::size_t AppendEscaped(std::string& out, std::u16string_view text, bool attribute) {
  const unsigned char plain = attribute ? kPlainInAttribute : kPlainInText;
  // The text goes through a buffer a piece at a time: room for the longest form of each unit
  // (a reference), and of a surrogate pair that begins at the piece's last unit.
  constexpr std::ptrdiff_t kPiece = 256;
  char buffer[kPiece * 6 + 4];
  const char16_t* const first = text.data();
  const char16_t* const last = first + text.size();
  const char16_t* p = first;
  while (p < last) {
    const char16_t* const stop = last - p > kPiece ? p + kPiece : last;
    char* to = buffer;
    for (; p < stop; ++p) {
#if defined(__SSE2__)
      // Eight printable ASCII characters that need no reference are copied at once; the first
      // block that holds another character goes on one character at a time.
      while (stop - p >= 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i special =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(units, _mm_set1_epi16('&')),
                                      _mm_cmpeq_epi16(units, _mm_set1_epi16('<'))),
                         _mm_or_si128(_mm_cmpeq_epi16(units, _mm_set1_epi16('>')),
                                      _mm_cmpeq_epi16(units, _mm_set1_epi16('"'))));
        // Signed comparisons: a unit from 0x8000 up counts as below 0x20.
        const __m128i printable = _mm_and_si128(_mm_cmpgt_epi16(units, _mm_set1_epi16(0x1F)),
                                                _mm_cmplt_epi16(units, _mm_set1_epi16(0x80)));
        if (_mm_movemask_epi8(_mm_andnot_si128(special, printable)) != 0xFFFF) break;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(to), _mm_packus_epi16(units, units));
        to += 8;
        p += 8;
      }
      if (p == stop) break;
#endif
      const char16_t u = *p;
      if (u < 0x80) {
        if ((kPlain[u] & plain) != 0) {
          *to++ = static_cast<char>(u);
          continue;
        }
        const std::string_view reference = Reference(u);
        if (reference.empty()) break;
        std::memcpy(to, reference.data(), reference.size());
        to += reference.size();
      } else if (u < 0x800) {
        *to++ = static_cast<char>(0xC0 | (u >> 6));
        *to++ = static_cast<char>(0x80 | (u & 0x3F));
      } else if (u >= 0xD800 && u <= 0xDFFF) {
        if (u > 0xDBFF || last - p < 2 || p[1] < 0xDC00 || p[1] > 0xDFFF) break;
        const char32_t c = 0x10000 + ((char32_t{u} - 0xD800) << 10) + (p[1] - 0xDC00);
        *to++ = static_cast<char>(0xF0 | (c >> 18));
        *to++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *to++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *to++ = static_cast<char>(0x80 | (c & 0x3F));
        ++p;
      } else if (u >= 0xFFFE) {
        break;
      } else {
        *to++ = static_cast<char>(0xE0 | (u >> 12));
        *to++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        *to++ = static_cast<char>(0x80 | (u & 0x3F));
      }
    }
    out.append(buffer, static_cast<std::size_t>(to - buffer));
    if (p < stop) return static_cast<std::size_t>(p - first);  // a character XML cannot carry
  }
  return kNone;
}

// The error for the character of `text` at `bad`, a value of the attribute `attribute` (the
// text of the element when empty) of `element`.
[[noreturn]] void CannotCarry(std::u16string_view text, std::size_t bad,
                              std::u16string_view attribute, std::u16string_view element) {
  std::u16string message = u"Character ";
  message += Hex(NextCodePoint(text, bad));
  message += u" cannot be written to an XML document: ";
  if (!attribute.empty()) {
    message += u"attribute ";
    message += Quoted(attribute);
    message += u" of ";
  }
  message += u"element ";
  message += Quoted(element);
  throw Error(std::move(message));
}

}  // namespace

bool IsQName(std::u16string_view name, std::u16string_view& prefix) {
  const std::size_t colon = name.find(u':');
  if (colon == kNone) {
    prefix = {};
    return IsNCName(name);
  }
  prefix = name.substr(0, colon);
  return IsNCName(prefix) && IsNCName(name.substr(colon + 1));
}

std::u16string Quoted(std::u16string_view text) {
  std::u16string quoted;
  quoted.reserve(text.size() + 2);
  quoted.push_back(u'"');
  quoted.append(text);
  quoted.push_back(u'"');
  return quoted;
}

void AppendAttribute(std::string& out, std::u16string_view element, std::u16string_view name,
                     std::u16string_view value) {
  out += ' ';
  AppendUtf8(out, name);
  out += "=\"";
  const std::size_t bad = AppendEscaped(out, value, true);
  if (bad != kNone) {
    CannotCarry(value, bad, name, element);
  }
  out += '"';
}

bool IsPlainText(std::string_view text) {
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x80 || (kPlain[b] & kPlainInText) == 0 || b < 0x20) return false;
  }
  return true;
}

void AppendText(std::string& out, std::u16string_view element, std::u16string_view text) {
  const std::size_t bad = AppendEscaped(out, text, false);
  if (bad != kNone) CannotCarry(text, bad, {}, element);
}

}  // namespace ledgerix
