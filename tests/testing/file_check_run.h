#pragma once

// Runs a FileCheck over a document as the tests of the file's own checks do: the whole document
// to the first follower, or dealt between the schema check's two validators.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "inspect/file_check.h"

namespace ledgerix::testing_support {

// The check over the whole document, fed in pieces of 7 bytes to the first follower, told where
// each child of the root lies as a validator that has every row tells it; lines known.
void CheckWhole(const std::string& xml, FileCheck& check);

// The check as --check makes it: following the schema check's two validators, with the rows
// dealt between them in shares of `shareRows` (0: all to one).
void CheckShared(const std::string& xml, int variant, std::size_t shareRows, FileCheck& check);

// A finding as one line: "line row k1 element value: problem".
std::string FindingLine(const FileFinding& f);
std::vector<std::string> FindingLines(const FileCheck& check);

// The line of the first occurrence of `piece` in `text`.
std::int64_t LineOf(const std::string& text, const std::string& piece);

// The total of a column; a failure when there is none.
Grosze TotalOf(const FileFacts& facts, const std::string& column);

}  // namespace ledgerix::testing_support
