#include "platform/scratch_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "base/unicode.h"
#include "platform/posix/native.h"
#include "platform/posix/temp_files.h"

namespace ledgerix::platform {

using posix::ThrowSystemError;

namespace {

std::atomic<int> openFiles{0};

// An unnamed file in the directory; -1 with errno EOPNOTSUPP (or the like) where the file
// system or the kernel has none.
int OpenUnnamed(const std::string& directory) {
#ifdef O_TMPFILE
  return ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
#else
  (void)directory;
  errno = EOPNOTSUPP;
  return -1;
#endif
}

bool Unsupported(int err) {
  return err == EOPNOTSUPP || err == ENOTSUP || err == EISDIR || err == EINVAL;
}

// A file of a name of its own, removed at once: only the descriptor keeps it. Killed between
// the two steps, the run leaves the name for the next run writing in that directory to remove,
// as it removes every temporary file of an ended process.
int OpenNamed(const std::string& directory, int& err) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = posix::TempPath(directory);
    const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::unlink(name.c_str());
      return fd;
    }
    if (errno != EEXIST) break;
  }
  err = errno;
  return -1;
}

}  // namespace

std::u16string TemporaryDirectory() {
  const char* tmpdir = std::getenv("TMPDIR");
  std::string directory = tmpdir != nullptr && tmpdir[0] == '/' ? tmpdir : "/tmp";
  if (directory.back() != '/') directory.push_back('/');
  return Utf8ToUtf16(directory);
}

ScratchFile::ScratchFile(const std::u16string& directory)
    : directory_(directory.empty() ? TemporaryDirectory() : directory) {
  if (directory_.back() != u'/') directory_.push_back(u'/');
  // A path that starts with two separators is the network form, which names nothing here.
  if (directory_.size() >= 2 && directory_[0] == u'/' && directory_[1] == u'/')
    ThrowSystemError(u"Cannot create a scratch file in", directory_, ENOENT);
  const std::string native = Utf16ToUtf8(directory_);
  int fd = OpenUnnamed(native);
  if (fd < 0) {
    int err = errno;
    if (Unsupported(err)) fd = OpenNamed(native, err);
    if (fd < 0) ThrowSystemError(u"Cannot create a scratch file in", directory_, err);
  }
  handle_ = fd;
  ++openFiles;
}

ScratchFile::~ScratchFile() {
  ::close(static_cast<int>(handle_));
  --openFiles;
}

void ScratchFile::Write(const char* data, std::size_t size) {
  const int fd = static_cast<int>(handle_);
  while (size > 0) {
    const ssize_t n = ::pwrite(fd, data, size, static_cast<off_t>(size_));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      ThrowSystemError(u"Cannot write a scratch file in", directory_, n < 0 ? errno : ENOSPC);
    data += n;
    size -= static_cast<std::size_t>(n);
    size_ += static_cast<std::uint64_t>(n);
  }
}

void ScratchFile::Read(std::uint64_t offset, char* data, std::size_t size) {
  const int fd = static_cast<int>(handle_);
  while (size > 0) {
    const ssize_t n = ::pread(fd, data, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    // Fewer bytes than were written: the file was cut short behind this process's back.
    if (n <= 0) ThrowSystemError(u"Cannot read a scratch file in", directory_, n < 0 ? errno : EIO);
    data += n;
    size -= static_cast<std::size_t>(n);
    offset += static_cast<std::uint64_t>(n);
  }
}

int ScratchFile::OpenCount() {
  return openFiles.load();
}

}  // namespace ledgerix::platform
