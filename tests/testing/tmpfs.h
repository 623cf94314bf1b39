#pragma once

#include <filesystem>
#include <string>

namespace ledgerix::testing_support {

// A small tmpfs mounted over an existing directory for the length of a test, so that a disk that
// fills up or turns read-only is a real one. Mounting needs root (CAP_SYS_ADMIN); where it is not
// allowed, Mount says why and the test skips. Unmounted when destroyed.
class TmpfsMount {
 public:
  TmpfsMount() = default;
  ~TmpfsMount();
  TmpfsMount(const TmpfsMount&) = delete;
  TmpfsMount& operator=(const TmpfsMount&) = delete;

  // Mounts a tmpfs of that many bytes over the directory, making it first. Returns an empty text
  // on success, else the reason it could not be mounted.
  std::string Mount(const std::filesystem::path& directory, unsigned long bytes);
  // Turns the mounted file system read-only; false when that fails.
  bool MakeReadOnly();
  // Writes a file into the mount until its space runs out.
  void FillUp(const std::string& name = "filler") const;

 private:
  std::filesystem::path directory_;
};

}  // namespace ledgerix::testing_support
