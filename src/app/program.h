#pragma once

#include <string>
#include <vector>

#include "support/runlog.h"

namespace ledgerix {

inline constexpr const char16_t* kNazwaDokumentu = u"LEDGERIX";
inline constexpr const char16_t* kTytulAplikacji = u"LEDGERIX";

// The whole run of the converter for the command-line parameters (program name excluded).
// Returns the process's exit code: 0 whenever the run reaches its end, failed exports included;
// 1 when an error escapes before the log could be set up. "--help" or "--version" alone prints
// the usage or the version on standard output and returns 0, writing no file.
// The usage that "--help" prints: the parameters, the files a run writes (with where this
// executable's run log goes), the error numbers.
std::u16string Uzycie(LogPlace miejsce);

// `miejsce` is where the executable keeps its run log unless LEDGERIX_LOG_DIR names a directory.
int Uruchom(const std::vector<std::u16string>& parametry,
            LogPlace miejsce = LogPlace::kBesideExecutable);

}  // namespace ledgerix
