/*
 * Gives a test a directory of its own and moves whole files between disk and strings. Paths made
 * with operator/ are good only while the TempDirectory lives, since its destructor removes what
 * they point to. ReadBytes and WriteBytes use binary mode, so line ends are not translated on any
 * platform.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/unicode.h"

namespace ledgerix::testing {

// A fresh directory for one test, removed with everything in it afterwards.
class TempDirectory {
 public:
  TempDirectory() {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() /
            ("ledgerix-xml-" + std::to_string(random()) + "-" + std::to_string(random()));
    std::filesystem::create_directories(path_);
  }
  ~TempDirectory() {
    // With an error code a failed removal does not throw; an exception leaving a destructor would
    // end the test program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The directory as the converter's texts give it: ending in the separator.
  std::u16string text() const { return Utf8ToUtf16(path_.string() + "/"); }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  // Entries come in no set order, so sort them before comparing; subdirectories are named but not
  // entered.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

 private:
  std::filesystem::path path_;
};

inline std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace ledgerix::testing
