#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/files.h"
#include "platform/posix/native.h"

namespace ledgerix::platform {

using posix::NativePath;
using posix::ThrowSystemError;

FileLock::FileLock(const std::u16string& lockPath, std::optional<std::chrono::milliseconds> wait) {
  if (StartsAsNetworkPath(lockPath)) ThrowSystemError(u"Cannot lock", lockPath, ENOENT);
  const std::string native = NativePath(lockPath);
  int fd = ::open(native.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  // A lock file that is already there locks as well when it can only be read.
  if (fd < 0 && (errno == EACCES || errno == EROFS))
    fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) ThrowSystemError(u"Cannot lock", lockPath, errno);
  // Without a wait the call blocks; with one, the lock is tried every few milliseconds until
  // the wait has passed.
  const auto deadline =
      std::chrono::steady_clock::now() + wait.value_or(std::chrono::milliseconds(0));
  while (::flock(fd, wait ? LOCK_EX | LOCK_NB : LOCK_EX) != 0) {
    const int err = errno;
    if (err == EINTR) continue;
    if (err == EWOULDBLOCK && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      continue;
    }
    ::close(fd);
    if (err == EWOULDBLOCK) throw LockTimeout(u"Lock held by another process: " + lockPath);
    ThrowSystemError(u"Cannot lock", lockPath, err);
  }
  handle_ = fd;
}

FileLock::~FileLock() {
  // Closing the file releases the lock; the file stays for the next holder.
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

}  // namespace ledgerix::platform
