#pragma once

// The commands that look into a JPK_PKPIR file: --check and --summary.

#include <string>

namespace ledgerix {

// Prints the findings about the file and the verdict; returns the exit code (CheckExit).
int RunCheck(const std::u16string& path);
// Writes the summary page of the file to `page` (whole or not at all), prints what --check
// prints and where the page went; returns the exit code (CheckExit).
int RunSummary(const std::u16string& path, const std::u16string& page);

}  // namespace ledgerix
