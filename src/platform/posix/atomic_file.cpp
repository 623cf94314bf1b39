#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>

#include "base/concurrency/beside.h"
#include "base/concurrency/block_queue.h"
#include "base/error.h"
#include "platform/files.h"
#include "platform/posix/file_naming.h"
#include "platform/posix/native.h"
#include "platform/posix/temp_files.h"

namespace ledgerix::platform {

using posix::Move;
using posix::NativePath;
using posix::ThrowSystemError;

namespace {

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
  // its thread. The first error of the thread is raised by the caller's next call. Where no
  // thread starts, the caller goes on writing, as for a small file.
  static constexpr std::size_t kSmallBlock = 1 << 16;
  static constexpr std::size_t kLargeBlock = 1 << 18;
  static constexpr off_t kWriterFrom = off_t{4} << 20;
  static constexpr std::size_t kQueued = 4;
  struct Writer {
    // The writer, which waits for blocks far more than the caller waits for room, is woken
    // once two are queued, to write both in a go (the end of the queue wakes it too).
    concurrency::BlockQueue queue{kQueued, kLargeBlock, 2};
    int error = 0;  // the first error of a write; the thread stops the queue after it
    std::optional<concurrency::Beside> thread;
  };
  std::unique_ptr<Writer> writer;
  bool writerTried = false;  // a writer started once, or could not start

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
    std::optional<concurrency::Beside> thread;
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
    if (size >= kWriterFrom && !writerTried) StartWriter();
  }
  void StartWriter() {
    writerTried = true;
    // Both threads take their work as it comes, so neither can be left to run at Join. Without
    // a writer the caller writes on, as for a small file; without the steps the final fsync
    // makes it all durable at once.
    auto w = std::make_unique<Writer>();
    w->thread.emplace([this, ours = w.get()] { WriteBlocks(*ours); });
    if (!w->thread->OnThread()) return;
    writer = std::move(w);
    flushAt = kLargeBlock;
    buffer.reserve(kLargeBlock);
    // The writer looks for the syncer only once it is handed a block, after this.
    auto steps = std::make_unique<Syncer>();
    steps->thread.emplace([this, s = steps.get()] { SyncSteps(*s); });
    if (steps->thread->OnThread()) syncer = std::move(steps);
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
    syncer->thread.reset();
    const int err = syncer->error;
    syncer.reset();
    return err;
  }
  // The caller's side: queues the buffer, waiting while the queue is full.
  void HandOver(const std::u16string& target) {
    if (!writer->queue.Put(buffer)) ThrowSystemError(u"Cannot write", target, writer->error);
  }
  // The writer's side: writes the blocks in order until the caller ends the queue.
  void WriteBlocks(Writer& w) {
    std::string block;
    block.reserve(kLargeBlock);
    while (w.queue.Take(block) == concurrency::BlockQueue::Taken::kBlock) {
      int err = 0;
      if (!WriteAll(fd, block.data(), block.size(), err)) {
        w.error = err;
        w.queue.Stop();
        return;
      }
      size += static_cast<off_t>(block.size());
      block.clear();
      WriteBehind();
      AskSync();
    }
  }
  // Waits until the writer has written every block handed over, and ends it. Returns its error,
  // or 0.
  int EndWriter() {
    if (!writer) return 0;
    writer->queue.Close();
    writer->thread->Join();
    const int err = writer->error;
    writer.reset();
    return err;
  }
  // Ends the writer at once, dropping the blocks it has not taken.
  void DropWriter() noexcept {
    if (!writer) return;
    writer->queue.Abandon();
    writer.reset();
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
    if (const int err = EndWriter(); err != 0) ThrowSystemError(u"Cannot write", target, err);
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
    DropWriter();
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
      std::string temp = posix::TempPath(directory);
      const int err = posix::LinkUnnamed(fd, temp);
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

AtomicFile::AtomicFile(std::u16string target) : target_(std::move(target)), impl_(new Impl) {
  if (StartsAsNetworkPath(target_)) ThrowSystemError(u"Cannot create", target_, ENOENT);
  impl_->targetPath = NativePath(target_);
  impl_->directory = impl_->targetPath.substr(0, impl_->targetPath.rfind('/') + 1);
  posix::RemoveLeftoversOnce(impl_->directory);
  impl_->buffer.reserve(Impl::kSmallBlock);
  // Preferably a file with no name until it is complete; else a named temporary file, which a
  // killed run leaves for the next one to remove.
  const int unnamed = posix::OpenUnnamed(impl_->directory);
  if (unnamed >= 0) {
    impl_->fd = unnamed;
    impl_->unnamed = true;
    return;
  }
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOTSUP)
    ThrowSystemError(u"Cannot create", target_, errno);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temp = posix::TempPath(impl_->directory);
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
    posix::SyncDirectoryOf(impl_->targetPath);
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
  impl_->targetPath = NativePath(target_);
  Commit();
}

bool AtomicFile::CommitNew(const std::u16string& target) {
  try {
    if (StartsAsNetworkPath(target)) ThrowSystemError(u"Cannot create", target, ENOENT);
    if (impl_->fd < 0 && impl_->tempPath.empty()) throw Error(u"File already closed: " + target);
    impl_->Finish(target);
    const std::string native = NativePath(target);
    int err = 0;
    Move move = Move::Failed;
    if (impl_->unnamed) {
      // The link itself never replaces: the file appears under the name whole, or not at all.
      err = posix::LinkUnnamed(impl_->fd, native);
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
      move = posix::MoveIfAbsent(impl_->tempPath, native, err);
    }
    switch (move) {
      case Move::Done:
        target_ = target;
        impl_->targetPath = native;
        impl_->tempPath.clear();
        posix::SyncDirectoryOf(native);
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

}  // namespace ledgerix::platform
