#include "testing/browser.h"

#include <chrono>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string_view>

namespace ledgerix::testing_support {

namespace {

// The components of the browser that log errors on a machine without D-Bus or a graphics card, for
// any page, a blank one included.
constexpr std::string_view kMachineNoise[] = {
    "dbus/", "gpu/", "media/", "ui/gl/", "ui/ozone/", "components/viz/", "device/", "sandbox/"};

// An error line of a component of the browser that is no concern of the page.
bool IsPageError(std::string_view line) {
  constexpr std::string_view kError = ":ERROR:";
  const std::size_t level = line.find(kError);
  if (level == std::string_view::npos) return false;  // INFO, WARNING or no log line at all
  const std::string_view source = line.substr(level + kError.size());
  for (const std::string_view component : kMachineNoise) {
    if (source.substr(0, component.size()) == component) return false;
  }
  return true;
}

}  // namespace

std::filesystem::path BrowserPath() {
#ifdef _WIN32
  return {};
#else
  return FindOnPath("chromium");
#endif
}

RunResult RunBrowser(const std::filesystem::path& browser, const std::vector<std::string>& args,
                     const TempDir& dir) {
  RunResult result;
  for (int attempt = 1;; ++attempt) {
    std::vector<std::string> all = {
        "--headless",
        "--no-sandbox",
        "--disable-gpu",
        "--no-first-run",
        "--disable-background-networking",
        "--user-data-dir=" + dir.MakeDir(UniqueName("profile-")).string(),
        "--enable-logging=stderr",
        "--v=0"};
    all.insert(all.end(), args.begin(), args.end());
    result = WaitProgramWithin(StartProgram(browser, all, dir.path()), std::chrono::seconds(60));
    const bool clean =
        !result.timedOut && result.exitCode == 0 && PageComplaints(result.standardError).empty();
    if (clean || attempt == 2) return result;
    // On a loaded machine the browser now and then stops short or logs an error whatever the
    // page; a fault of the page shows again on the second attempt. The first one's log is kept
    // in the test's output for whoever looks into it.
    std::cerr << "The browser's attempt " << attempt << " did not end cleanly (exit code "
              << result.exitCode << (result.timedOut ? ", timed out" : "")
              << "); it is made once more. Its log:\n"
              << result.standardError << "\n";
  }
}

std::string FileUrl(const std::filesystem::path& file) {
  const std::string path = std::filesystem::absolute(file).generic_string();
  std::string url = "file://";
  if (path.empty() || path[0] != '/') url.push_back('/');  // "C:/..." on Windows
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                       (byte >= '0' && byte <= '9') ||
                       std::string_view("/-._~:").find(c) != std::string_view::npos;
    if (plain) {
      url.push_back(c);
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
      url += escaped;
    }
  }
  return url;
}

std::vector<std::string> PageComplaints(const std::string& log) {
  std::vector<std::string> complaints;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    const bool console =
        line.find(":CONSOLE") != std::string::npos || line.find("Uncaught") != std::string::npos;
    if (console || IsPageError(line)) complaints.push_back(line);
  }
  return complaints;
}

}  // namespace ledgerix::testing_support
