#pragma once

#include <string>
#include <vector>

namespace ledgerix::testing_support {

// Windows-1250 bytes of a UTF-8 text holding ASCII and Polish letters only.
std::string Cp1250(const std::string& utf8);

// Code page 852 bytes of a UTF-8 text holding ASCII and Polish letters only.
std::string Cp852(const std::string& utf8);

// The error summary of a run whose first error has that text (number and text, UTF-8).
std::string SummaryFor(const std::string& errorText);

// Checks that bytes are lines ended by CR LF that equal the expected lines (UTF-8, Polish letters
// encoded as Windows-1250 for the comparison), where "@DATE@" matches a dd.mm.yyyy date and
// "@TIME@" an hh:mm:ss time. Returns an empty text on success, else what differs.
std::string CompareLines(const std::string& bytes, const std::vector<std::string>& expected);

// The twelve lines a new run log starts with.
std::vector<std::string> LogHeader();

// The lines of one log entry ("@DATE@" and "@TIME@" for the moment).
std::vector<std::string> LogEntry(const std::string& operation, const std::string& error,
                                  const std::vector<std::string>& description);

// Compares the log of a single run: the header, the start entry, then these entries' lines.
std::string CompareSingleRun(const std::string& bytes, const std::vector<std::string>& entries);

}  // namespace ledgerix::testing_support
