#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <thread>

#include "base/error.h"
#include "base/unicode.h"

namespace ledgerix::platform {

namespace {

std::string Native(const std::u16string& path) {
  return Utf16ToUtf8(path);
}

std::u16string SystemMessage(int err) {
  return Utf8ToUtf16(std::strerror(err));
}

[[noreturn]] void ThrowSystemError(const std::u16string& what, const std::u16string& path,
                                   int err) {
  throw Error(what + u" " + path + u": " + SystemMessage(err));
}

bool WriteAll(int fd, const char* data, size_t size, int& err) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

char16_t PathSeparator() {
  return u'/';
}

bool DirectoryExists(const std::u16string& path) {
  if (path.empty() || StartsAsNetworkPath(path)) return false;
  struct stat st;
  return ::stat(Native(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateDirectoryLevel(const std::u16string& path) {
  if (path.empty() || StartsAsNetworkPath(path)) return false;
  std::string native = Native(path);
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  return ::mkdir(native.c_str(), 0777) == 0;
}

bool FileExists(const std::u16string& path) {
  if (path.empty() || StartsAsNetworkPath(path)) return false;
  struct stat st;
  return ::stat(Native(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool RemoveFile(const std::u16string& path) {
  if (!FileExists(path)) return true;
  ::unlink(Native(path).c_str());
  return !FileExists(path);
}

std::u16string ExecutableDirectory() {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return u"./";
  std::string path(buf, static_cast<size_t>(n));
  path.erase(path.find_last_of('/') + 1);
  return Utf8ToUtf16(path);
}

std::vector<std::u16string> DirectoryEntries(const std::u16string& directory) {
  std::vector<std::u16string> names;
  if (StartsAsNetworkPath(directory)) return names;
  DIR* dir = ::opendir(directory.empty() ? "." : Native(directory).c_str());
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
  const int fd = ::open(Native(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[65536];
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    bytes.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return ok;
}

struct AtomicFile::Impl {
  std::string tempPath;
  std::string targetPath;
  int fd = -1;
  std::string buffer;

  void Flush(const std::u16string& target) {
    int err = 0;
    if (!WriteAll(fd, buffer.data(), buffer.size(), err))
      ThrowSystemError(u"Cannot write", target, err);
    buffer.clear();
  }
  // Writes what is buffered, makes it durable and closes the file; once closed, the file only
  // waits to be moved into place.
  void Close(const std::u16string& target) {
    if (fd < 0) {
      if (tempPath.empty()) throw Error(u"File already closed: " + target);
      return;
    }
    Flush(target);
    if (::fsync(fd) != 0) ThrowSystemError(u"Cannot write", target, errno);
    const int closing = fd;
    fd = -1;
    if (::close(closing) != 0) ThrowSystemError(u"Cannot write", target, errno);
  }
  void Discard() noexcept {
    if (fd >= 0) ::close(fd);
    fd = -1;
    if (!tempPath.empty()) ::unlink(tempPath.c_str());
    tempPath.clear();
  }
};

namespace {

// Makes a rename or link in the directory of `path` durable: without it a power loss can bring
// back the old entry although the new file's bytes were on the disk. File systems that cannot
// sync a directory (EINVAL) keep their own order; nothing more can be done there.
void SyncDirectoryOf(const std::string& path) {
  const std::string directory = path.substr(0, path.rfind('/') + 1);
  const int fd =
      ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  while (::fsync(fd) != 0 && errno == EINTR) {
  }
  ::close(fd);
}

}  // namespace

AtomicFile::AtomicFile(std::u16string target) : target_(std::move(target)), impl_(new Impl) {
  if (StartsAsNetworkPath(target_)) ThrowSystemError(u"Cannot create", target_, ENOENT);
  impl_->targetPath = Native(target_);
  // The temporary file has a short name of its own in the target's directory, so that it fits
  // wherever the target's name fits; it is unique among processes and among files of this
  // process.
  const std::string directory = impl_->targetPath.substr(0, impl_->targetPath.rfind('/') + 1);
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temp = directory + ".ledgerix-" + std::to_string(::getpid()) + "-" +
                       std::to_string(counter.fetch_add(1)) + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      impl_->fd = fd;
      impl_->tempPath = std::move(temp);
      impl_->buffer.reserve(1 << 16);
      return;
    }
    if (errno != EEXIST) ThrowSystemError(u"Cannot create", target_, errno);
  }
  ThrowSystemError(u"Cannot create", target_, EEXIST);
}

AtomicFile::~AtomicFile() {
  impl_->Discard();
}

void AtomicFile::Write(std::string_view bytes) {
  if (impl_->fd < 0) throw Error(u"File already closed: " + target_);
  impl_->buffer.append(bytes);
  if (impl_->buffer.size() >= (1 << 16)) {
    try {
      impl_->Flush(target_);
    } catch (...) {
      impl_->Discard();
      throw;
    }
  }
}

void AtomicFile::Commit() {
  try {
    impl_->Close(target_);
    if (::rename(impl_->tempPath.c_str(), impl_->targetPath.c_str()) != 0) {
      ThrowSystemError(u"Cannot replace", target_, errno);
    }
    impl_->tempPath.clear();
    SyncDirectoryOf(impl_->targetPath);
  } catch (...) {
    impl_->Discard();
    throw;
  }
}

void AtomicFile::CommitAs(const std::u16string& target) {
  if (StartsAsNetworkPath(target)) {
    impl_->Discard();
    ThrowSystemError(u"Cannot replace", target, ENOENT);
  }
  target_ = target;
  impl_->targetPath = Native(target_);
  Commit();
}

namespace {

enum class Move { Done, Taken, Failed };  // Failed: err holds the reason

// Moves a file to a name that must not exist yet, in one step where the file system can.
Move MoveIfAbsent(const std::string& from, const std::string& to, int& err) {
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return Move::Done;
  }
  err = errno;
  if (err == EEXIST) return Move::Taken;
  if (err != EINVAL && err != ENOSYS && err != ENOTSUP && err != EOPNOTSUPP) return Move::Failed;
#endif
  // Without a non-replacing rename: a hard link fails when the name exists.
  if (::link(from.c_str(), to.c_str()) == 0) {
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
  if (::rename(from.c_str(), to.c_str()) == 0) return Move::Done;
  err = errno;
  ::unlink(to.c_str());
  return Move::Failed;
}

}  // namespace

bool AtomicFile::CommitNew(const std::u16string& target) {
  try {
    if (StartsAsNetworkPath(target)) ThrowSystemError(u"Cannot create", target, ENOENT);
    impl_->Close(target);
    const std::string native = Native(target);
    int err = 0;
    switch (MoveIfAbsent(impl_->tempPath, native, err)) {
      case Move::Done:
        target_ = target;
        impl_->targetPath = native;
        impl_->tempPath.clear();
        SyncDirectoryOf(native);
        return true;
      case Move::Taken:
        return false;
      case Move::Failed:
        break;
    }
    ThrowSystemError(u"Cannot create", target, err);
  } catch (...) {
    impl_->Discard();
    throw;
  }
}

FileLock::FileLock(const std::u16string& lockPath, std::optional<std::chrono::milliseconds> wait) {
  if (StartsAsNetworkPath(lockPath)) ThrowSystemError(u"Cannot lock", lockPath, ENOENT);
  const std::string native = Native(lockPath);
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

void WriteFileAtomically(const std::u16string& path, std::string_view bytes) {
  AtomicFile file(path);
  file.Write(bytes);
  file.Commit();
}

}  // namespace ledgerix::platform
