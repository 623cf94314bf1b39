#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/temp_dir.h"

namespace ledgerix::testing_support {

struct RunResult {
  int exitCode = -1;
  std::string standardOutput;
  std::string standardError;
  bool timedOut = false;  // killed because it ran longer than it was given
};

// Runs a program with the arguments in the working directory and waits for it. Its standard
// output and error are caught in files of the working directory, removed when it has ended.
RunResult RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                     const std::filesystem::path& workingDirectory);

// A program started without waiting for it, so that several run at the same time.
struct StartedProgram {
  std::intptr_t process = -1;        // the process id, or the process handle on Windows
  std::filesystem::path outputFile;  // its standard output
  std::filesystem::path errorFile;   // its standard error
};
StartedProgram StartProgram(const std::filesystem::path& program,
                            const std::vector<std::string>& args,
                            const std::filesystem::path& workingDirectory);
// Waits for a started program to end.
RunResult WaitProgram(const StartedProgram& started);
// Kills a started program after the delay, as a power cut or SIGKILL would (TerminateProcess on
// Windows), unless it has ended by then, and waits for it. The exit code of a killed program is
// 128 + 9 on Linux, 1 on Windows.
RunResult KillProgram(const StartedProgram& started, std::chrono::milliseconds after);
// Waits for a started program to end, but kills it (as KillProgram does) once it has run for
// `limit`, and then says so in `timedOut`.
RunResult WaitProgramWithin(const StartedProgram& started, std::chrono::milliseconds limit);
// The program's path when a directory of PATH holds it (with ".exe" on Windows); empty if none.
std::filesystem::path FindOnPath(const std::string& name);
// The id of a process that has ended: a short program started and waited for.
unsigned long EndedProcessId();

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

// A fixture for whole runs of the converter: a directory of the test's own, with a copy of the
// converter in it (or in its subdirectory binDirectory), the working directory of every run. The
// run log is then "logs" beside the copy, the error summary "logs" of the test's directory.
class ConverterRun : public ::testing::Test {
 protected:
  explicit ConverterRun(const std::string& binDirectory = "");

  RunResult Run(const std::vector<std::string>& args) const;
  // Starts a run without waiting for it (WaitProgram ends it).
  StartedProgram Start(const std::vector<std::string>& args) const;

  // The ledger directory "ledger" and the target directory "out", as the parameters name them.
  std::string Ledger() const;
  std::string Out() const;
  std::filesystem::path LogFile() const;
  std::filesystem::path Summary() const;

  // Compares the run log with that of a single run that logged these entries after its start.
  std::string CompareRunEntries(const std::vector<std::string>& entries) const;
  // The closing entry of an export of Ledger() that saved the file.
  std::vector<std::string> Closing(const std::string& file) const;

  TempDir dir_;
  std::filesystem::path exe_;
};

}  // namespace ledgerix::testing_support
