#include "xml/xml_text.h"

#include <utility>

#include "base/error.h"
#include "base/unicode.h"

namespace ledgerix {

namespace {

constexpr std::size_t kNone = std::u16string_view::npos;

// The characters an XML 1.0 document can carry.
bool IsXmlChar(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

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

// Appends a text or attribute value escaped. Returns kNone, or the position of a character XML
// cannot carry (the text written so far then stays in out).
std::size_t AppendEscaped(std::string& out, std::u16string_view text, bool attribute) {
  std::size_t i = 0;
  while (i < text.size()) {
    const char16_t u = text[i];
    if (u >= 0x80) {
      const std::size_t at = i;
      const char32_t c = NextCodePoint(text, i);
      if (!IsXmlChar(c)) return at;
      AppendUtf8(out, c);
      continue;
    }
    switch (u) {
      case u'&':
        out += "&amp;";
        break;
      case u'<':
        out += "&lt;";
        break;
      case u'>':
        out += attribute ? ">" : "&gt;";
        break;
      case u'"':
        out += attribute ? "&quot;" : "\"";
        break;
      case u'\r':
        out += "&#13;";
        break;
      case u'\n':
        out += attribute ? "&#10;" : "\n";
        break;
      case u'\t':
        out += attribute ? "&#9;" : "\t";
        break;
      default:
        if (u < 0x20) return i;
        out.push_back(static_cast<char>(u));
    }
    ++i;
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

void AppendText(std::string& out, std::u16string_view element, std::u16string_view text) {
  const std::size_t bad = AppendEscaped(out, text, false);
  if (bad != kNone) CannotCarry(text, bad, {}, element);
}

}  // namespace ledgerix
