#pragma once

// The text --check prints for a file looked into.

#include <string>

#include "inspect/file_inspection.h"

namespace ledgerix {

// The lines `--check` prints for it (each ended by "\n"), the verdict last.
std::u16string CheckReportText(const FileInspection& inspection);

}  // namespace ledgerix
