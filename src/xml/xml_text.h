#pragma once

// XML names, and text and attribute values escaped as the documents carry them.

#include <string>
#include <string_view>

namespace ledgerix {

inline constexpr std::u16string_view kXmlNamespace = u"http://www.w3.org/XML/1998/namespace";

// A name with at most one prefix: "local" or "prefix:local". Gives the prefix (empty when none).
bool IsQName(std::u16string_view name, std::u16string_view& prefix);

// `text` between double quotes, for messages.
std::u16string Quoted(std::u16string_view text);

// Append ` name="value"` and a text as UTF-8 with the markup characters escaped. Line ends and
// tabs that a parser would normalise away are written as character references, so they read
// back as written. A character XML 1.0 cannot carry raises an error naming it, the attribute and
// `element`; what was appended before it stays in `out`.
void AppendAttribute(std::string& out, std::u16string_view element, std::u16string_view name,
                     std::u16string_view value);
void AppendText(std::string& out, std::u16string_view element, std::u16string_view text);

// Whether the bytes are ASCII characters that a text carries as they are (no markup character,
// no control character).
bool IsPlainText(std::string_view text);

}  // namespace ledgerix
