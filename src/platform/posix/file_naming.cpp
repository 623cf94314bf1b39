#include "platform/posix/file_naming.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace ledgerix::platform::posix {

namespace {

int SystemOpenUnnamed(const char* directory) {
#ifdef O_TMPFILE
  static const bool procMounted = ::access("/proc/self/fd", X_OK) == 0;
  if (procMounted) return ::open(directory, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
#else
  (void)directory;
#endif
  errno = EOPNOTSUPP;
  return -1;
}

int SystemRenameNoReplace(const char* from, const char* to) {
#ifdef RENAME_NOREPLACE
  return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
#else
  (void)from;
  (void)to;
  errno = ENOSYS;
  return -1;
#endif
}

int SystemLink(const char* from, const char* to) {
  return ::link(from, to);
}

int SystemRename(const char* from, const char* to) {
  return ::rename(from, to);
}

int SystemSyncDirectory(int directory) {
  return ::fsync(directory);
}

// Opens the directory of `path` (which ends in its name) for reading, or returns -1.
int OpenDirectoryOf(const std::string& path) {
  const std::string directory = path.substr(0, path.rfind('/') + 1);
  return ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// The lock of the directory of `path` among the processes of this machine, held while the object
// lives: a lock on the directory itself, so that no file is made for it and a killed process
// holds it no longer. Holds nothing where the directory cannot be opened or locked.
class DirectoryLock {
 public:
  explicit DirectoryLock(const std::string& path) : fd_(OpenDirectoryOf(path)) {
    while (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0) {
      if (errno == EINTR) continue;
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~DirectoryLock() {
    if (fd_ >= 0) ::close(fd_);  // which releases the lock
  }
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

 private:
  int fd_;
};

bool Unsupported(int err) {
  return err == EINVAL || err == ENOSYS || err == ENOTSUP || err == EOPNOTSUPP;
}

}  // namespace

NamingCalls& NamingCallsInUse() {
  static NamingCalls calls{SystemOpenUnnamed, SystemRenameNoReplace, SystemLink, SystemRename,
                           SystemSyncDirectory};
  return calls;
}

int OpenUnnamed(const std::string& directory) {
  return NamingCallsInUse().openUnnamed(directory.empty() ? "." : directory.c_str());
}

int LinkUnnamed(int fd, const std::string& to) {
  std::string self = "/proc/self/fd/";
  self.append(std::to_string(fd));
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
  int err = errno;
#ifdef AT_EMPTY_PATH
  // Without /proc of this process; needs CAP_DAC_READ_SEARCH.
  if (err == ENOENT && ::access("/proc/self/fd", X_OK) != 0) {
    if (::linkat(fd, "", AT_FDCWD, to.c_str(), AT_EMPTY_PATH) == 0) return 0;
    err = errno;
  }
#endif
  return err;
}

Move MoveIfAbsent(const std::string& from, const std::string& to, int& err) {
  const NamingCalls& calls = NamingCallsInUse();
  if (calls.renameNoReplace(from.c_str(), to.c_str()) == 0) return Move::Done;
  err = errno;
  if (err == EEXIST) return Move::Taken;
  if (!Unsupported(err)) return Move::Failed;
  // Without a non-replacing rename: a hard link fails when the name exists.
  if (calls.link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return Move::Done;
  }
  err = errno;
  if (err == EEXIST) return Move::Taken;
  // FUSE file systems without links refuse them with ENOSYS.
  if (err != EPERM && err != ENOSYS && err != ENOTSUP && err != EOPNOTSUPP) return Move::Failed;
  // Without hard links either (shared folders of virtual machines, some FUSE mounts, FAT and exFAT
  // where the system has no non-replacing rename): the name is looked up and the file renamed to
  // it while this process holds the lock of the directory. The rename puts the whole file under
  // the name in one step, so a run killed at any moment leaves the name absent or the file whole;
  // the lock makes the look-up and the rename one step for every run of this program on this
  // machine, so of two runs that commit one name only one gets it. What this gives up: a process of
  // another program that makes an entry of that name between the look-up and the rename loses it to
  // the rename, and so does a run on another machine writing to the same network share, or a run of
  // this program where the file system cannot lock a directory; on such a file system nothing
  // closes that gap short of putting something under the name before the file is whole.
  const DirectoryLock lock(to);
  struct stat entry;
  if (::lstat(to.c_str(), &entry) == 0) return Move::Taken;
  if (errno != ENOENT) {
    err = errno;
    return Move::Failed;
  }
  if (calls.rename(from.c_str(), to.c_str()) == 0) return Move::Done;
  err = errno;
  return Move::Failed;
}

void SyncDirectoryOf(const std::string& path) {
  const int fd = OpenDirectoryOf(path);
  if (fd < 0) return;
  const auto sync = NamingCallsInUse().syncDirectory;
  while (sync(fd) != 0 && errno == EINTR) {
  }
  ::close(fd);
}

}  // namespace ledgerix::platform::posix
