// Where a run's log goes: the directory LEDGERIX_LOG_DIR names; else "logs" beside a copy of the
// converter unpacked anywhere; else, for the program the Debian package installs, "ledgerix" in
// the user's state directory, never beside the executable under /usr.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "testing/run.h"
#include "testing/temp_dir.h"

namespace ledgerix {
namespace {

namespace fs = std::filesystem;
using testing_support::EnvironmentScope;
using testing_support::RunProgram;

class LogPlaceTest : public testing_support::ConverterRun {
 protected:
  LogPlaceTest() : ConverterRun("bin") {}

  // Every run log the directory holds, wherever it is.
  std::vector<fs::path> Logs() const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(dir_.path())) {
      if (entry.path().filename() == "LEDGERIX.log") {
        found.push_back(fs::relative(entry.path(), dir_.path()));
      }
    }
    return found;
  }
};

struct Place {
  const char* name;
  bool installed;               // the program the Debian package installs
  const char* logDir;           // LEDGERIX_LOG_DIR: relative to the test's directory, "" unset
  const char* stateDir;         // XDG_STATE_HOME, as set ("rel" is relative, and so ignored)
  const char* home;             // HOME, relative to the test's directory; "" unset
  std::optional<fs::path> log;  // where the log is; none: the run cannot start (exit 1)
};

TEST_F(LogPlaceTest, EachExecutableLogsWhereItsPlaceSays) {
  const Place places[] = {
      {"a copy unpacked anywhere", false, "", "", "home", fs::path("bin/logs/LEDGERIX.log")},
      {"LEDGERIX_LOG_DIR, made with its missing levels", false, "chosen/deeper", "", "home",
       fs::path("chosen/deeper/LEDGERIX.log")},
#ifndef _WIN32
      {"installed: the state directory below HOME", true, "", "", "home",
       fs::path("home/.local/state/ledgerix/LEDGERIX.log")},
      {"installed: XDG_STATE_HOME", true, "", "state", "home",
       fs::path("state/ledgerix/LEDGERIX.log")},
      {"installed: a relative XDG_STATE_HOME is ignored", true, "", "rel", "home",
       fs::path("home/.local/state/ledgerix/LEDGERIX.log")},
      {"installed: LEDGERIX_LOG_DIR first", true, "chosen", "state", "home",
       fs::path("chosen/LEDGERIX.log")},
      {"installed: no home directory at all", true, "", "", "", std::nullopt},
#endif
  };
  for (const Place& p : places) {
    SCOPED_TRACE(p.name);
    fs::remove_all(dir_.path() / "chosen");
    fs::remove_all(dir_.path() / "home");
    fs::remove_all(dir_.path() / "state");
    fs::remove_all(dir_.path() / "bin" / "logs");
    const auto inDir = [&](const char* v) {
      return *v == '\0' ? std::string() : (dir_.path() / v).string();
    };
    const std::string state = std::string(p.stateDir) == "rel" ? "rel" : inDir(p.stateDir);
    const EnvironmentScope logDir("LEDGERIX_LOG_DIR", inDir(p.logDir));
    const EnvironmentScope stateHome("XDG_STATE_HOME", state);
    const EnvironmentScope home("HOME", inDir(p.home));
    if (p.home[0] != '\0') fs::create_directories(dir_.path() / p.home);

#ifndef _WIN32
    const fs::path exe = p.installed ? fs::path(LEDGERIX_INSTALLED_BINARY) : exe_;
#else
    const fs::path exe = exe_;
#endif
    // No parameters: a run that logs its error (1001) and ends.
    const testing_support::RunResult run = RunProgram(exe, {}, dir_.path());
    if (!p.log) {
      EXPECT_EQ(run.exitCode, 1);
      EXPECT_NE(run.standardError.find("Cannot name the log directory"), std::string::npos)
          << run.standardError;
      EXPECT_EQ(Logs(), std::vector<fs::path>{});
      continue;
    }
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    EXPECT_EQ(Logs(), std::vector<fs::path>{*p.log});
    // --help tells where this executable's log goes (on Windows the path as given, with the
    // system's separator after it, so only its last name is looked for).
    const testing_support::RunResult help = RunProgram(exe, {"--help"}, dir_.path());
#ifndef _WIN32
    const std::string shown = (dir_.path() / *p.log).parent_path().string();
#else
    const std::string shown = p.log->parent_path().filename().string() + "\\";
#endif
    EXPECT_NE(help.standardOutput.find(shown), std::string::npos) << help.standardOutput;
#ifndef _WIN32
    // State is the user's own: the levels made in the state directory are closed to others.
    if (p.installed && p.logDir[0] == '\0') {
      for (fs::path level = (dir_.path() / *p.log).parent_path();
           level != dir_.path() / p.home && level != dir_.path() / p.stateDir;
           level = level.parent_path()) {
        EXPECT_EQ(fs::status(level).permissions(), fs::perms::owner_all) << level;
      }
    }
#endif
  }
}

// A log directory that cannot be made ends the run as one beside the executable does.
TEST_F(LogPlaceTest, ALogDirectoryThatCannotBeMadeEndsTheRun) {
  dir_.WriteFile("file", "not a directory");
  const EnvironmentScope logDir("LEDGERIX_LOG_DIR", (dir_.path() / "file" / "logs").string());
  const testing_support::RunResult run = Run({});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.standardError.find("Cannot create directory"), std::string::npos)
      << run.standardError;
  EXPECT_EQ(Logs(), std::vector<fs::path>{});
}

}  // namespace
}  // namespace ledgerix
