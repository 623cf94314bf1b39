#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <system_error>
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

namespace {

// Temporary files are named ".ledgerix-PROCESS-N.tmp": short, so that they fit wherever the
// target's name fits, and unique among processes and among the files of this process.
constexpr std::string_view kTempPrefix = ".ledgerix-";
constexpr std::string_view kTempSuffix = ".tmp";

std::string TempName(const std::string& directory) {
  static std::atomic<unsigned> counter{0};
  std::string name = directory;
  name.append(kTempPrefix);
  name.append(std::to_string(::getpid()));
  name.push_back('-');
  name.append(std::to_string(counter.fetch_add(1)));
  name.append(kTempSuffix);
  return name;
}

// The process id in a temporary file's name, or 0 for any other name.
pid_t TempFileOwner(std::string_view name) {
  if (!name.starts_with(kTempPrefix) || !name.ends_with(kTempSuffix)) return 0;
  name.remove_prefix(kTempPrefix.size());
  name.remove_suffix(kTempSuffix.size());
  const std::size_t dash = name.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash + 1 == name.size() || dash > 9) return 0;
  pid_t pid = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (i == dash) continue;
    if (name[i] < '0' || name[i] > '9') return 0;
    if (i < dash) pid = pid * 10 + (name[i] - '0');
  }
  return pid;
}

// Removes the temporary files a killed process left in the directory: those whose process no
// longer exists. A file of a live process (a run going on at the same time) stays, and so does
// every other name. Done once a directory in each process; a directory that cannot be read is
// left alone. Process ids are those of this system's process table: runs that share a directory
// from separate pid namespaces (containers) are not told apart.
void RemoveLeftoversOnce(const std::string& directory) {
  static std::mutex mutex;
  static std::set<std::string> done;
  {
    const std::lock_guard<std::mutex> lock(mutex);
    if (!done.insert(directory).second) return;
  }
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return;
  const pid_t self = ::getpid();
  while (const dirent* entry = ::readdir(dir)) {
    const pid_t owner = TempFileOwner(entry->d_name);
    if (owner <= 0 || owner == self) continue;
    if (::kill(owner, 0) == 0 || errno != ESRCH) continue;  // EPERM: alive, another user's
    ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}

// Opens a file with no name in the directory (O_TMPFILE): a run killed before the file gets its
// name leaves nothing behind. -1 with errno EOPNOTSUPP where the file system or the kernel
// cannot, or where the file could not be given a name afterwards (no /proc).
int OpenUnnamed(const std::string& directory) {
#ifdef O_TMPFILE
  static const bool procMounted = ::access("/proc/self/fd", X_OK) == 0;
  if (procMounted) {
    return ::open(directory.empty() ? "." : directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC,
                  0666);
  }
#else
  (void)directory;
#endif
  errno = EOPNOTSUPP;
  return -1;
}

// Gives an unnamed file a name that must not exist yet. Returns 0 or the system's error
// (EEXIST when the name is taken).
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

}  // namespace

struct AtomicFile::Impl {
  std::string directory;  // the directory of the first target, ending in "/" (or empty)
  std::string tempPath;   // the temporary file's name, when it has one
  std::string targetPath;
  int fd = -1;
  bool unnamed = false;   // the file has no name until it is committed
  bool finished = false;  // written, synced: it only waits to be moved into place
  std::string buffer;
  std::size_t flushAt = kSmallBlock;  // the buffer goes on once it holds this many bytes
  // Writeback while the file grows (Linux): the bytes written, where the writeback started last
  // ends, and up to where it has been waited for. The fsync before the commit stays what makes
  // the file durable; this only lets the disk work while the rest is still being written.
  off_t size = 0;
  off_t startedTo = 0;
  off_t waitedTo = 0;
  bool writeBehind = true;

  // A large file is written by a thread of its own from kWriterFrom bytes on: the caller hands
  // over blocks through a small queue, so that the write calls and the waits for the disk leave
  // its thread. The first error of the thread is raised by the caller's next call.
  static constexpr std::size_t kSmallBlock = 1 << 16;
  static constexpr std::size_t kLargeBlock = 1 << 18;
  static constexpr off_t kWriterFrom = off_t{4} << 20;
  static constexpr std::size_t kQueued = 4;
  struct Writer {
    std::mutex mutex;
    std::condition_variable changed;
    std::array<std::string, kQueued> ring;  // blocks handed over and not yet taken
    std::size_t first = 0, count = 0;
    bool ended = false;  // no block follows (or the file is given up: the queue is dropped)
    int error = 0;
    std::thread thread;
  };
  std::unique_ptr<Writer> writer;

  // A large file is also made durable in steps while it is written, by a thread of its own:
  // a disk with a volatile cache (a virtual disk's host above all) otherwise holds the whole
  // file there, and the fsync before the commit waits while all of it is flushed at once. Each
  // step flushes what the last ones left, alongside the writing; the final fsync stays what
  // makes the whole file durable.
  static constexpr off_t kSyncStep = off_t{32} << 20;
  struct Syncer {
    std::mutex mutex;
    std::condition_variable changed;
    off_t asked = 0;   // the file's size when a step was last asked for
    off_t synced = 0;  // the size the last step began at
    bool ended = false;
    // The first error of a step. It is raised before the commit: the kernel reports a failed
    // writeback to one sync call only, so the final fsync may no longer see it.
    int error = 0;
    std::thread thread;
  };
  std::unique_ptr<Syncer> syncer;

  void Flush(const std::u16string& target) {
    if (writer) return HandOver(target);
    int err = 0;
    if (!WriteAll(fd, buffer.data(), buffer.size(), err))
      ThrowSystemError(u"Cannot write", target, err);
    size += static_cast<off_t>(buffer.size());
    buffer.clear();
    WriteBehind();
    if (size >= kWriterFrom) StartWriter();
  }
  void StartWriter() {
    writer = std::make_unique<Writer>();
    for (std::string& block : writer->ring) block.reserve(kLargeBlock);
    flushAt = kLargeBlock;
    buffer.reserve(kLargeBlock);
    writer->thread = std::thread([this] { WriteBlocks(); });
    // Without a thread for the steps, the final fsync does it all, as for a small file.
    try {
      auto steps = std::make_unique<Syncer>();
      steps->thread = std::thread([this, s = steps.get()] { SyncSteps(*s); });
      syncer = std::move(steps);
    } catch (const std::system_error&) {
    }
  }
  // The writer's side: asks for a step once the file has grown by kSyncStep since the last.
  void AskSync() {
    if (!syncer) return;
    {
      const std::lock_guard lock(syncer->mutex);
      if (size - syncer->asked < kSyncStep) return;
      syncer->asked = size;
    }
    syncer->changed.notify_all();
  }
  void SyncSteps(Syncer& s) {
    std::unique_lock lock(s.mutex);
    for (;;) {
      s.changed.wait(lock, [&] { return s.ended || s.asked != s.synced; });
      if (s.ended) return;
      s.synced = s.asked;
      lock.unlock();
      int err = 0;
      while (::fdatasync(fd) != 0) {
        if (errno != EINTR) {
          err = errno;
          break;
        }
      }
      lock.lock();
      if (err != 0) {
        s.error = err;
        return;
      }
    }
  }
  // Ends the steps, waiting for one under way. Returns the first error of a step, or 0.
  int StopSyncer() noexcept {
    if (!syncer) return 0;
    {
      const std::lock_guard lock(syncer->mutex);
      syncer->ended = true;
    }
    syncer->changed.notify_all();
    syncer->thread.join();
    const int err = syncer->error;
    syncer.reset();
    return err;
  }
  // The caller's side: queues the buffer, waiting while the queue is full. The writer, which
  // waits for blocks far more than the caller waits for room, is woken once two are queued, to
  // write both in a go (the end of the queue wakes it too).
  void HandOver(const std::u16string& target) {
    Writer& w = *writer;
    bool wake;
    {
      std::unique_lock lock(w.mutex);
      w.changed.wait(lock, [&] { return w.count < kQueued || w.error != 0; });
      if (w.error != 0) ThrowSystemError(u"Cannot write", target, w.error);
      std::swap(buffer, w.ring[(w.first + w.count) % kQueued]);
      ++w.count;
      wake = w.count >= 2;
    }
    if (wake) w.changed.notify_all();
    buffer.clear();
  }
  // The writer's side: writes the blocks in order until the caller ends the queue.
  void WriteBlocks() {
    Writer& w = *writer;
    std::string block;
    block.reserve(kLargeBlock);
    for (;;) {
      {
        std::unique_lock lock(w.mutex);
        w.changed.wait(lock, [&] { return w.count > 0 || w.ended; });
        if (w.count == 0) return;
        std::swap(block, w.ring[w.first]);
        w.first = (w.first + 1) % kQueued;
        --w.count;
      }
      w.changed.notify_all();
      int err = 0;
      if (!WriteAll(fd, block.data(), block.size(), err)) {
        {
          const std::lock_guard lock(w.mutex);
          w.error = err;
        }
        w.changed.notify_all();
        return;
      }
      size += static_cast<off_t>(block.size());
      block.clear();
      WriteBehind();
      AskSync();
    }
  }
  // Waits until the writer has written every block handed over (`drop`: drops those not yet
  // taken) and ends it. Returns its error, or 0.
  int StopWriter(bool drop) noexcept {
    if (!writer) return 0;
    {
      const std::lock_guard lock(writer->mutex);
      writer->ended = true;
      if (drop) writer->count = 0;
    }
    writer->changed.notify_all();
    writer->thread.join();
    const int err = writer->error;
    writer.reset();
    return err;
  }
  // Starts the writeback of every whole step written since the last one, and waits for the
  // writeback of what lies more than kWriteBehindLag behind, so that the dirty pages of the file
  // stay bounded and the final fsync finds little left to do. A file system that refuses
  // (EINVAL, ENOSYS, ESPIPE) or fails here is left to the fsync, which reports any error.
  void WriteBehind() {
#ifdef SYNC_FILE_RANGE_WRITE
    constexpr off_t kWriteBehindStep = off_t{8} << 20;
    constexpr off_t kWriteBehindLag = off_t{32} << 20;
    if (!writeBehind || size - startedTo < kWriteBehindStep) return;
    if (::sync_file_range(fd, startedTo, size - startedTo, SYNC_FILE_RANGE_WRITE) != 0) {
      writeBehind = false;
      return;
    }
    startedTo = size;
    if (startedTo - waitedTo <= kWriteBehindLag) return;
    const off_t waitTo = startedTo - kWriteBehindLag;
    constexpr unsigned kWait =
        SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER;
    if (::sync_file_range(fd, waitedTo, waitTo - waitedTo, kWait) != 0) {
      writeBehind = false;
      return;
    }
    waitedTo = waitTo;
#endif
  }
  // Writes what is buffered and makes it durable; a named file is closed then, an unnamed one
  // stays open, since only its descriptor can give it a name.
  void Finish(const std::u16string& target) {
    if (finished) return;
    if (fd < 0) throw Error(u"File already closed: " + target);
    Flush(target);
    if (const int err = StopWriter(false); err != 0) ThrowSystemError(u"Cannot write", target, err);
    if (const int err = StopSyncer(); err != 0) ThrowSystemError(u"Cannot write", target, err);
    if (::fsync(fd) != 0) ThrowSystemError(u"Cannot write", target, errno);
    finished = true;
    if (!unnamed) CloseFile(target);
  }
  void CloseFile(const std::u16string& target) {
    const int closing = fd;
    fd = -1;
    if (::close(closing) != 0) ThrowSystemError(u"Cannot write", target, errno);
  }
  void Discard() noexcept {
    StopWriter(true);
    StopSyncer();
    if (fd >= 0) ::close(fd);
    fd = -1;
    if (!tempPath.empty()) ::unlink(tempPath.c_str());
    tempPath.clear();
    finished = true;
  }
  // Gives the unnamed file a temporary name of its own beside the target, from which a rename
  // replaces the target in one step. Killed in that moment, the name stays behind until the next
  // run in the directory removes it.
  void NameUnnamed(const std::u16string& target) {
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string temp = TempName(directory);
      const int err = LinkUnnamed(fd, temp);
      if (err == 0) {
        tempPath = std::move(temp);
        CloseFile(target);
        return;
      }
      if (err != EEXIST) ThrowSystemError(u"Cannot replace", target, err);
    }
    ThrowSystemError(u"Cannot replace", target, EEXIST);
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
  impl_->directory = impl_->targetPath.substr(0, impl_->targetPath.rfind('/') + 1);
  RemoveLeftoversOnce(impl_->directory);
  impl_->buffer.reserve(Impl::kSmallBlock);
  // Preferably a file with no name until it is complete; else a named temporary file, which a
  // killed run leaves for the next one to remove.
  const int unnamed = OpenUnnamed(impl_->directory);
  if (unnamed >= 0) {
    impl_->fd = unnamed;
    impl_->unnamed = true;
    return;
  }
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOTSUP)
    ThrowSystemError(u"Cannot create", target_, errno);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temp = TempName(impl_->directory);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      impl_->fd = fd;
      impl_->tempPath = std::move(temp);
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
  if (impl_->fd < 0 || impl_->finished) throw Error(u"File already closed: " + target_);
  impl_->buffer.append(bytes);
  if (impl_->buffer.size() >= impl_->flushAt) {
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
    if (impl_->fd < 0 && impl_->tempPath.empty()) throw Error(u"File already closed: " + target_);
    impl_->Finish(target_);
    if (impl_->unnamed && impl_->tempPath.empty()) impl_->NameUnnamed(target_);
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
    if (impl_->fd < 0 && impl_->tempPath.empty()) throw Error(u"File already closed: " + target);
    impl_->Finish(target);
    const std::string native = Native(target);
    int err = 0;
    Move move = Move::Failed;
    if (impl_->unnamed) {
      // The link itself never replaces: the file appears under the name whole, or not at all.
      err = LinkUnnamed(impl_->fd, native);
      move = err == 0 ? Move::Done : err == EEXIST ? Move::Taken : Move::Failed;
      if (move == Move::Done) {
        try {
          impl_->CloseFile(target);
        } catch (...) {
          ::unlink(native.c_str());
          throw;
        }
      }
    } else {
      move = MoveIfAbsent(impl_->tempPath, native, err);
    }
    switch (move) {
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
