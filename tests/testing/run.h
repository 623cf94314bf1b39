#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ledgerix::testing_support {

struct RunResult {
  int exitCode = -1;
  std::string standardError;
  std::string standardOutput;
};

// Runs a program with the arguments in the working directory and waits for it.
RunResult RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                     const std::filesystem::path& workingDirectory);

// A program started without waiting for it, so that several run at the same time.
struct StartedProgram {
  std::intptr_t process = -1;        // the process id, or the process handle on Windows
  std::filesystem::path errorFile;   // its standard error
  std::filesystem::path outputFile;  // and its standard output
};
StartedProgram StartProgram(const std::filesystem::path& program,
                            const std::vector<std::string>& args,
                            const std::filesystem::path& workingDirectory);
// Waits for a started program to end.
RunResult WaitProgram(const StartedProgram& started);

// Sets an environment variable of the test process, which the programs it starts inherit, and
// puts the previous state back when destroyed.
class EnvironmentScope {
 public:
  EnvironmentScope(const std::string& name, const std::string& value);
  ~EnvironmentScope();
  EnvironmentScope(const EnvironmentScope&) = delete;
  EnvironmentScope& operator=(const EnvironmentScope&) = delete;

 private:
  std::string name_;
  bool had_ = false;
  std::string previous_;
};

// Copies the converter into the directory (so that its "logs" directory is made there) and
// returns the copy's path.
std::filesystem::path InstallConverter(const std::filesystem::path& directory);

}  // namespace ledgerix::testing_support
