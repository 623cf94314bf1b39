#pragma once

#include <array>

namespace ledgerix::platform {

// Bytes 0x80..0xFF of a single-byte code page as UTF-16 code units.
using HighHalf = std::array<char16_t, 128>;

// The upper halves of the code pages that tables name in their language-driver byte and of the
// callers' ANSI code page, for hosts whose own conversion lacks one of them; nullptr for a code
// page without a table. Bytes a code page leaves undefined stand as the control characters of
// the same number.
const HighHalf* CodePageTable(int codePage);

}  // namespace ledgerix::platform
