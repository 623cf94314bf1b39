/*
 * Answers questions about paths and does small file operations through POSIX calls. A failed
 * system call shows as false, an empty list or a default rather than an exception, and network
 * paths are turned away before the system is asked. The removals build on FileExists, judging
 * success by what is left under the name.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "base/unicode.h"
#include "platform/files.h"
#include "platform/posix/file_naming.h"
#include "platform/posix/native.h"

namespace ledgerix::platform {

using posix::NativePath;

char16_t PathSeparator() {
  return u'/';
}

bool DirectoryExists(const std::u16string& path) {
  if (path.empty() || StartsAsNetworkPath(path)) return false;
  struct stat st;
  return ::stat(NativePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateDirectoryLevel(const std::u16string& path, bool ownerOnly) {
  if (path.empty() || StartsAsNetworkPath(path)) return false;
  std::string native = NativePath(path);
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  // Makes one level only: a missing parent or an existing entry gives false. The umask still
  // narrows the mode.
  return ::mkdir(native.c_str(), ownerOnly ? 0700 : 0777) == 0;
}

bool FileExists(const std::u16string& path) {
  if (path.empty() || StartsAsNetworkPath(path)) return false;
  struct stat st;
  // stat follows links, so a dangling link counts as missing, while devices and pipes count as
  // files.
  return ::stat(NativePath(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool SameFile(const std::u16string& a, const std::u16string& b) {
  if (a.empty() || b.empty() || StartsAsNetworkPath(a) || StartsAsNetworkPath(b)) return false;
  struct stat sa;
  struct stat sb;
  // Device and inode together identify a file, so two hard links to it compare equal.
  return ::stat(NativePath(a).c_str(), &sa) == 0 && ::stat(NativePath(b).c_str(), &sb) == 0 &&
         sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool RemoveFile(const std::u16string& path) {
  if (!FileExists(path)) return true;
  ::unlink(NativePath(path).c_str());
  // Looking again, instead of using unlink's result, also gives true when another process removed
  // the file first.
  return !FileExists(path);
}

bool RemoveFileDurably(const std::u16string& path) {
  if (!RemoveFile(path)) return false;
  // Runs even if the file was already gone, which covers an earlier removal not yet synced.
  posix::SyncDirectoryOf(NativePath(path));
  return true;
}

std::u16string ExecutableDirectory() {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return u"./";
  // readlink adds no terminating zero, so the length comes from n.
  std::string path(buf, static_cast<size_t>(n));
  path.erase(path.find_last_of('/') + 1);
  return Utf8ToUtf16(path);
}

std::vector<std::u16string> DirectoryEntries(const std::u16string& directory) {
  std::vector<std::u16string> names;
  if (StartsAsNetworkPath(directory)) return names;
  DIR* dir = ::opendir(directory.empty() ? "." : NativePath(directory).c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    names.push_back(Utf8ToUtf16(name));
  }
  ::closedir(dir);
  return names;
}

bool ReadWholeFile(const std::u16string& path, std::string& bytes) {
  bytes.clear();
  if (StartsAsNetworkPath(path)) return false;
  const int fd = ::open(NativePath(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[65536];
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    // The bytes read before an error stay in the output, so callers must check the result.
    if (n < 0) ok = false;
    if (n <= 0) break;
    bytes.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return ok;
}

}  // namespace ledgerix::platform
