#pragma once

#include <string>

namespace ledgerix {

// The run settings, written once by the entry from the command line and only read afterwards.
// Directory texts end in the path separator.
extern std::u16string ParamSciezka;      // the ledger directory
extern std::u16string ParamPodkatalog;   // subdirectory of the target directory, may be empty
extern std::u16string ParamKatDocelowy;  // the target directory

// The directory text with the path separator appended unless it already ends in one.
std::u16string ZeSeparatorem(const std::u16string& directory);

}  // namespace ledgerix
