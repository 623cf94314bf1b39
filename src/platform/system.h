#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ledgerix::platform {

// Sets how the process's allocator treats large blocks, before anything else runs: each block of
// 128 KB or more is mapped on its own and given back to the system when it is freed, from the
// first such block on. Left to adjust that bound as it goes, the allocator keeps freed large
// blocks in the heap of the thread that freed them, so that the memory a run takes would depend
// on which thread happened to allocate first. Does nothing where the allocator has no such
// setting.
void SettleLargeAllocations();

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

// The directory where the user's programs keep state that outlives a run (logs, history),
// without a trailing separator: on POSIX $XDG_STATE_HOME when it names an absolute path, else
// $HOME/.local/state; on Windows %LOCALAPPDATA%. Nothing when the environment names none. It may
// not exist yet.
std::optional<std::u16string> UserStateDirectory();

}  // namespace ledgerix::platform
