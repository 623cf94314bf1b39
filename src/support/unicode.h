#pragma once

#include <string>
#include <string_view>

namespace ledgerix {

// UTF-8 <-> UTF-16. Malformed input never fails: an invalid UTF-8 sequence or an unpaired
// surrogate becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);
void AppendUtf8(std::string& out, std::u16string_view text);

}  // namespace ledgerix
