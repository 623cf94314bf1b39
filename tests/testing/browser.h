#pragma once

// The headless browser the page tests render with: Debian's chromium.

#include <filesystem>
#include <string>
#include <vector>

#include "testing/run.h"
#include "testing/temp_dir.h"

namespace ledgerix::testing_support {

// The browser's path; empty where it is not installed (the Windows build).
std::filesystem::path BrowserPath();

// Runs the browser headless with `args` after its own: no sandbox (the tests may run as root),
// no GPU, a new profile in `dir`, its log on standard error. A browser still running after a
// minute is killed and the result says so (timedOut). An attempt that does not end cleanly (a
// non-zero exit, a timeout or a complaint of PageComplaints) is made once more, its log written
// to standard error; the second attempt's result is returned whatever it is.
RunResult RunBrowser(const std::filesystem::path& browser, const std::vector<std::string>& args,
                     const TempDir& dir);

// The "file://" address of a local file.
std::string FileUrl(const std::filesystem::path& file);

// The lines of the browser's log that speak of the page: its console messages, uncaught errors,
// and errors of any component of the browser but those that complain of the machine whatever the
// page (D-Bus, GPU, media devices).
std::vector<std::string> PageComplaints(const std::string& log);

}  // namespace ledgerix::testing_support
