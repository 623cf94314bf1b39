#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ledgerix::testing_support {

// A path from UTF-8 text (a narrow text alone is taken in the ANSI code page on Windows).
std::filesystem::path Utf8Path(const std::string& utf8);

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
  // Names are UTF-8; the file's path as UTF-8 text.
  std::string file(const std::string& name) const { return (*this / name).string(); }
  std::filesystem::path operator/(const std::string& name) const { return path_ / Utf8Path(name); }
  // The names of the directory's entries, sorted.
  std::vector<std::string> Names() const;

  std::filesystem::path WriteFile(const std::string& name, const std::string& bytes) const;
  std::filesystem::path MakeDir(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

// True for the name of a temporary file the converter writes a file under before it is put in
// place: ".ledgerix-PROCESS-N.tmp".
bool IsTemporaryName(const std::string& name);
// The names without those of temporary files.
std::vector<std::string> WithoutTemporaryNames(std::vector<std::string> names);

// A name of its own among the processes and within this one: the prefix, the process id and
// a count.
std::string UniqueName(const std::string& prefix);

// The names of a directory's entries, sorted.
std::vector<std::string> EntryNames(const std::filesystem::path& directory);

// The path as the converter's texts hold it.
std::u16string PathText(const std::filesystem::path& path);

// The converter's path separator as UTF-8 text: "/" on Linux, "\\" on Windows.
std::string Separator();

// True where the tests can run the host's shell tools (xmllint, the schema script); the
// Windows build runs without them, and the Linux build checks the same documents.
#ifdef _WIN32
inline constexpr bool kShellToolsRun = false;
#else
inline constexpr bool kShellToolsRun = true;
#endif
#define LEDGERIX_SKIP_WITHOUT_SHELL_TOOLS()                                                  \
  if (!::ledgerix::testing_support::kShellToolsRun)                                          \
  GTEST_SKIP() << "xmllint and the schema script run only in the Linux build, which checks " \
                  "the same documents"

// The whole content of a file; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

}  // namespace ledgerix::testing_support
