#pragma once

// Text for the HTML pages: escaping, amounts in złoty and counts, as UTF-8.

#include <cstdint>
#include <string>
#include <string_view>

#include "inspect/file_check.h"

namespace ledgerix {

// Appends the text for HTML and XML alike: & < > " ' become references, a control character is
// shown as ZnakiSterujaceWidoczne shows it ("\x0A" for a line feed, so that a value of a file
// stays on one line and its line breaks are seen), and an unpaired surrogate, U+FFFE and U+FFFF
// become U+FFFD.
void AppendHtml(std::string& out, std::u16string_view text);
void AppendHtml(std::string& out, std::string_view utf8);

// A count with its thousands apart: "1 234 567", the separator a no-break space.
std::string CountText(std::int64_t count);

// An amount in Polish style: "-1 234,56 zł", the thousands and the currency apart by a no-break
// space. Exact for every value, the smallest included.
std::string ZlotyText(Grosze amount);
// An amount of whole złoty without the grosze: "1 200 zł". REQUIRES: amount % 100 == 0.
std::string WholeZlotyText(Grosze amount);

}  // namespace ledgerix
