#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ledgerix::testing_support {

// A directory of its own for one test, removed with everything in it at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The directory as the converter's texts hold it, ending in the separator.
  std::u16string text() const;
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  // The names of the directory's entries.
  std::vector<std::string> Names() const;

  std::filesystem::path WriteFile(const std::string& name, const std::string& bytes) const;
  std::filesystem::path MakeDir(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

// The whole content of a file; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

}  // namespace ledgerix::testing_support
