#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ledgerix::platform {

// The command-line parameters after the program name, as text.
std::vector<std::u16string> CommandLineParameters(int argc, char** argv);

// Shows an error that no operation caught. The converter runs without a visible window, so
// this is one line on standard error: the title, ": " and the message.
void ShowErrorMessage(const std::u16string& title, const std::u16string& message);

// Writes a text to standard output as it stands (the usage, the version), in UTF-8 unless a
// console shows it in its own characters.
void WriteStandardOutput(const std::u16string& text);

struct LocalTime {
  int year, month, day, hour, minute, second;
};
// One reading of the local clock.
LocalTime Now();

// The value of an environment variable of the process; nothing when it is not set.
std::optional<std::u16string> EnvironmentVariable(const std::u16string& name);

}  // namespace ledgerix::platform
