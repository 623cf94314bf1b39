/*
 * Keeps one file open for its owner's lifetime and reads, extends or cuts it through that
 * descriptor. Reads and writes pass explicit offsets, so no call depends on a shared file
 * position. Append and Truncate return only once fdatasync has succeeded; a failure on the way
 * throws Error with the path, and bytes already written may then remain.
 */
#include "platform/growing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/error.h"
#include "base/unicode.h"

namespace ledgerix::platform {

namespace {

[[noreturn]] void Fail(const char16_t* what, const std::u16string& path, int err) {
  throw Error(std::u16string(what) + u" " + path + u": " + Utf8ToUtf16(std::strerror(err)));
}

int Fd(std::intptr_t handle) {
  return static_cast<int>(handle);
}

// fdatasync also flushes a changed file length, which is needed to read appended bytes back.
void Sync(int fd, const std::u16string& path) {
  while (::fdatasync(fd) != 0) {
    if (errno != EINTR) Fail(u"Cannot write", path, errno);
  }
}

}  // namespace

GrowingFile::GrowingFile(const std::u16string& path) : path_(path) {
  const int fd = ::open(Utf16ToUtf8(path).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) Fail(u"Cannot open", path, errno);
  handle_ = fd;
}

GrowingFile::~GrowingFile() {
  if (handle_ >= 0) ::close(Fd(handle_));
}

std::uint64_t GrowingFile::Size() const {
  struct stat st;
  if (::fstat(Fd(handle_), &st) != 0) Fail(u"Cannot read", path_, errno);
  return static_cast<std::uint64_t>(st.st_size);
}

// Stops early at the end of the file: with 10 bytes there, Read(8, 4) returns 2, and an offset
// past the end gives an empty string.
std::string GrowingFile::Read(std::uint64_t offset, std::size_t count) const {
  std::string bytes(count, '\0');
  std::size_t got = 0;
  while (got < count) {
    const ssize_t n =
        ::pread(Fd(handle_), bytes.data() + got, count - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail(u"Cannot read", path_, errno);
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return bytes;
}

void GrowingFile::Append(std::string_view bytes) {
  // Written at the end as it is now, not through O_APPEND: the caller holds the only writer's
  // lock, and a short write leaves a tail the caller cuts back.
  std::uint64_t at = Size();
  while (!bytes.empty()) {
    const ssize_t n = ::pwrite(Fd(handle_), bytes.data(), bytes.size(), static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail(u"Cannot write", path_, errno);
    // A partial write resumes where it stopped: 6 of 10 bytes at 100 leave 4 for offset 106.
    bytes.remove_prefix(static_cast<std::size_t>(n));
    at += static_cast<std::uint64_t>(n);
  }
  Sync(Fd(handle_), path_);
}

// A size beyond the end lengthens the file with zero bytes.
void GrowingFile::Truncate(std::uint64_t size) {
  while (::ftruncate(Fd(handle_), static_cast<off_t>(size)) != 0) {
    if (errno != EINTR) Fail(u"Cannot write", path_, errno);
  }
  Sync(Fd(handle_), path_);
}

}  // namespace ledgerix::platform
