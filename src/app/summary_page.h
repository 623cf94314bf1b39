#pragma once

// The one-page summary of a JPK_PKPIR or JPK_EWP(4) file: a self-contained HTML page.

#include <string>

#include "inspect/file_inspection.h"

namespace ledgerix {

// The page for an inspected file (UTF-8). `fileName` is the file's name as the page shows it.
// The page needs nothing from outside itself: no script, font, style or picture is loaded, it
// reads the same without scripts, and it prints on one A4 sheet as far as the findings allow.
// REQUIRES: inspection.outcome is kChecked.
std::string SummaryPage(const FileInspection& inspection, const std::u16string& fileName);

}  // namespace ledgerix
