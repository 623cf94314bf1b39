#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ledgerix::testing_support {

struct RunResult {
  int exitCode = -1;
  std::string standardError;
};

// Runs a program with the arguments in the working directory and waits for it.
RunResult RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                     const std::filesystem::path& workingDirectory);

// A program started without waiting for it, so that several run at the same time.
struct StartedProgram {
  std::intptr_t process = -1;  // the process id, or the process handle on Windows
  std::filesystem::path errorFile;  // its standard error
};
StartedProgram StartProgram(const std::filesystem::path& program,
                            const std::vector<std::string>& args,
                            const std::filesystem::path& workingDirectory);
// Waits for a started program to end.
RunResult WaitProgram(const StartedProgram& started);

// Copies the converter into the directory (so that its "logs" directory is made there) and
// returns the copy's path.
std::filesystem::path InstallConverter(const std::filesystem::path& directory);

}  // namespace ledgerix::testing_support
