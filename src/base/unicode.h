#pragma once

#include <string>
#include <string_view>

namespace ledgerix {

// UTF-8 <-> UTF-16. Malformed input never fails: an invalid UTF-8 sequence or an unpaired
// surrogate becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);
void AppendUtf8(std::string& out, std::u16string_view text);

// Upper case of a letter of the Latin scripts the ledgers use (Polish included), of Greek and of
// Cyrillic; other characters unchanged.
char16_t WielkaLitera(char16_t c);

}  // namespace ledgerix
