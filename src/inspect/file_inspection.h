#pragma once

// Looking into a JPK_PKPIR file, or a revenue record (JPK_EWP(4)): its schema check and its own
// checks in one streaming pass.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "inspect/file_check.h"

namespace ledgerix {

struct FileInspection {
  enum class Outcome {
    kChecked,        // the document was read to its end; `findings` says what is wrong
    kUnreadable,     // the file cannot be opened, read or checked; `message` says why
    kNotWellFormed,  // not well-formed XML; `fault` says where
    kNotJpk,         // well-formed or not yet known, but its root is neither JPK_PKPIR's nor
                     // JPK_EWP(4)'s
  };
  Outcome outcome = Outcome::kChecked;
  std::u16string message;
  ScanFault fault;
  FileFacts facts;
  // The schema's findings first, then the others, each part in document order; at most `keep`.
  std::vector<FileFinding> findings;
  std::int64_t schemaFindings = 0;  // how many of each there are in all
  std::int64_t otherFindings = 0;
};

// Reads the file at `path` once, in pieces, checking it against the schema of its variant with
// a FileCheck following the validators; keeps at most `keep` findings. The file is read again,
// as far as the last finding kept, for the findings' lines, and to the end for where it is not
// well-formed when the validators stopped short.
FileInspection InspectFile(const std::u16string& path, std::size_t keep = 100);
// The same for a document held in memory.
FileInspection InspectDocument(std::string_view document, std::size_t keep = 100);

// The exit codes of --check and --summary.
enum class CheckExit {
  kClean = 0,       // read to its end, nothing found
  kFindings = 1,    // read to its end, something found
  kNotChecked = 2,  // not a JPK_PKPIR or JPK_EWP(4) file, unreadable or not well-formed (or,
                    // for --summary, the page could not be written)
};
CheckExit ExitOf(const FileInspection& inspection);

}  // namespace ledgerix
