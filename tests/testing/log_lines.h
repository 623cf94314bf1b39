#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "testing/polish_bytes.h"

namespace ledgerix::testing_support {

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

// The entry every run starts with.
std::vector<std::string> StartEntry();

// The closing entry of an export that saved the file, the ledger directory named as the
// converter's texts hold it.
std::vector<std::string> ClosingEntry(const std::string& file, const std::string& ledgerDirectory);

// Compares the log of a single run: the header, the start entry, then these entries' lines.
std::string CompareSingleRun(const std::string& bytes, const std::vector<std::string>& entries);

// The lists of lines one after another.
std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts);

// The lines of a text whose lines end in CR LF; a last line without its end counts too.
std::vector<std::string> SplitLines(const std::string& bytes);

// The lines of a run log as the converter reads them, as UTF-8.
std::vector<std::string> ReadLogLines(const std::filesystem::path& log);

// The lines of the last entry of a log after its blank line, the underline excluded.
std::vector<std::u16string> LastEntry(const std::vector<std::u16string>& lines);

// The description lines of the entries with that error number, without their indentation.
std::vector<std::string> EntryDescription(const std::vector<std::string>& log,
                                          const std::string& number);

// The entries after the start entry, each as "number: operation".
std::vector<std::string> EntryOperations(const std::vector<std::string>& log);

}  // namespace ledgerix::testing_support
