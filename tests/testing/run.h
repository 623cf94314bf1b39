#pragma once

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

// Copies the converter into the directory (so that its "logs" directory is made there) and
// returns the copy's path.
std::filesystem::path InstallConverter(const std::filesystem::path& directory);

}  // namespace ledgerix::testing_support
