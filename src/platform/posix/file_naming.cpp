#include "platform/posix/file_naming.h"

#include <fcntl.h>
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

bool Unsupported(int err) {
  return err == EINVAL || err == ENOSYS || err == ENOTSUP || err == EOPNOTSUPP;
}

}  // namespace

NamingCalls& NamingCallsInUse() {
  static NamingCalls calls{SystemOpenUnnamed, SystemRenameNoReplace, SystemLink, SystemRename};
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
  if (err != EPERM && err != ENOTSUP && err != EOPNOTSUPP) return Move::Failed;
  // Without hard links either: claim the name with an empty file created exclusively, then
  // rename over that file, which is this process's own.
  const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    err = errno;
    return err == EEXIST ? Move::Taken : Move::Failed;
  }
  ::close(fd);
  if (calls.rename(from.c_str(), to.c_str()) == 0) return Move::Done;
  err = errno;
  ::unlink(to.c_str());
  return Move::Failed;
}

void SyncDirectoryOf(const std::string& path) {
  const std::string directory = path.substr(0, path.rfind('/') + 1);
  const int fd =
      ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  while (::fsync(fd) != 0 && errno == EINTR) {
  }
  ::close(fd);
}

}  // namespace ledgerix::platform::posix
