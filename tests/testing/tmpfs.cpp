#include "testing/tmpfs.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace ledgerix::testing_support {

#ifdef _WIN32

// Windows has no tmpfs: the tests that need one skip.
TmpfsMount::~TmpfsMount() = default;
std::string TmpfsMount::Mount(const std::filesystem::path&, unsigned long) {
  return "a tmpfs cannot be mounted on this system";
}
bool TmpfsMount::MakeReadOnly() {
  return false;
}
void TmpfsMount::FillUp(const std::string&) const {}

#else

TmpfsMount::~TmpfsMount() {
  if (directory_.empty()) return;
  // A lazy unmount still detaches the file system when something holds a file open in it.
  if (::umount2(directory_.c_str(), 0) != 0) ::umount2(directory_.c_str(), MNT_DETACH);
}

std::string TmpfsMount::Mount(const std::filesystem::path& directory, unsigned long bytes) {
  std::filesystem::create_directories(directory);
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
  if (::mount("tmpfs", directory.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
    return "cannot mount a tmpfs on " + directory.string() + " (" + std::strerror(errno) +
           "); mounting needs root or CAP_SYS_ADMIN";
  }
  directory_ = directory;
  return {};
}

bool TmpfsMount::MakeReadOnly() {
  return ::mount(nullptr, directory_.c_str(), nullptr,
                 MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
}

void TmpfsMount::FillUp(const std::string& name) const {
  const std::filesystem::path file = directory_ / name;
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot create " + file.string());
  static const char block[4096] = {};
  while (::write(fd, block, sizeof block) > 0) {
  }
  // What is left is less than a block: take it byte by byte.
  while (::write(fd, block, 1) > 0) {
  }
  ::close(fd);
}

#endif

}  // namespace ledgerix::testing_support
