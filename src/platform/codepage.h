#pragma once

#include <string>
#include <string_view>

namespace ledgerix::platform {

// The code page of every text file the converter writes for its callers (run log, error
// summary, report file) and of tables that name no code page of their own. Fixed, whatever
// the host's settings: the callers run on systems where it is Windows-1250.
inline constexpr int kAnsiCodePage = 1250;

// True when texts in that code page can be decoded and encoded.
bool CodePageSupported(int codePage);

// Decodes single-byte text. An unsupported code page decodes as Windows-1250. Bytes that the
// code page leaves undefined become the control character of the same number.
std::u16string DecodeCodePage(int codePage, std::string_view bytes);
// As above, appending to out (no allocation once out has grown to the text's size).
void DecodeCodePageAppend(int codePage, std::string_view bytes, std::u16string& out);

// Encodes text; a character the code page lacks becomes '?'.
std::string EncodeCodePage(int codePage, std::u16string_view text);

}  // namespace ledgerix::platform
