/*
 * Gives tests a directory of their own and the file and path helpers used around it. A TempDir
 * makes its directory when constructed and removes it when destroyed, so paths taken from it are
 * good only while it lives. Text goes between UTF-8, UTF-16 and native paths through char8_t
 * strings, which keeps names independent of the narrow code page.
 */
#include "testing/temp_dir.h"

#ifdef _WIN32
#include <process.h>
#else
#include <stdlib.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "base/unicode.h"
#include "platform/files.h"

namespace ledgerix::testing_support {

std::string UniqueName(const std::string& prefix) {
  // Atomic, so threads asking at once get different numbers; process 1234 gets 1234-0 first, then
  // 1234-1.
  static std::atomic<unsigned> counter{0};
#ifdef _WIN32
  const int self = ::_getpid();
#else
  const int self = ::getpid();
#endif
  return prefix + std::to_string(self) + "-" + std::to_string(counter.fetch_add(1));
}

#ifdef _WIN32
TempDir::TempDir() {
  // A directory left by an earlier process of the same id is passed over.
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path candidate = base / UniqueName("ledgerix-test-");
    // Returns false when the directory already exists, which leads to another try under the next
    // count; other errors throw at once.
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary directory");
}
#else
TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "ledgerix-test-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's in place, so pattern holds the real path
  // afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}
#endif

TempDir::~TempDir() {
  std::error_code ec;
  // A test may have taken write permission from the directory, which would stop the removal of its
  // entries. The error_code overloads keep exceptions from leaving the destructor.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

std::u16string TempDir::text() const {
  return PathText(path_) + platform::PathSeparator();
}

std::u16string PathText(const std::filesystem::path& path) {
  const auto utf8 = path.u8string();
  return Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()));
}

std::filesystem::path Utf8Path(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::vector<std::string> EntryNames(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator gives entries in no fixed order.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> TempDir::Names() const {
  return EntryNames(path_);
}

// The name may contain subdirectories, which are made first. Binary mode keeps line ends as given,
// and the stream closes on return, so the file can then be read.
std::filesystem::path TempDir::WriteFile(const std::string& name, const std::string& bytes) const {
  const std::filesystem::path file = *this / name;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out << bytes;
  return file;
}

std::filesystem::path TempDir::MakeDir(const std::string& name) const {
  const std::filesystem::path dir = *this / name;
  std::filesystem::create_directories(dir);
  return dir;
}

std::string Separator() {
  return std::string(1, static_cast<char>(platform::PathSeparator()));
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool IsTemporaryName(const std::string& name) {
  // Only the two ends are checked, not the process id and count between them.
  return name.starts_with(".ledgerix-") && name.ends_with(".tmp");
}

std::vector<std::string> WithoutTemporaryNames(std::vector<std::string> names) {
  std::erase_if(names, IsTemporaryName);
  return names;
}

}  // namespace ledgerix::testing_support
