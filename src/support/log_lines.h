#pragma once

#include <string>
#include <vector>

namespace ledgerix {

// The text of the run log and the error summary: their lines as bytes and back, and the lines
// of a description.

// Lines of a text file in the callers' code page, each ended by CR LF.
std::string ZakodujLinie(const std::vector<std::u16string>& lines);
// Splits a text file into lines (CR LF, LF or CR); a byte-order mark decides the encoding,
// otherwise the callers' code page.
std::vector<std::u16string> OdkodujLinie(const std::string& bytes);

// The lines of an entry's description: "|" starts a new line, and a description that ends with
// "|" ends with an empty line.
std::vector<std::u16string> CzesciOpisu(const std::u16string& opis);

}  // namespace ledgerix
