#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ledgerix::platform {

// The system's directory for temporary files, ending in the separator.
std::u16string TemporaryDirectory();

// A file for intermediate data of this process alone: it has no name (or loses it at once), so
// it is never seen by other processes and nothing of it stays once it is closed, even when the
// process is killed. On Linux it is an unnamed file (O_TMPFILE) where the file system allows,
// else a ".ledgerix-PROCESS-N.tmp" removed right after it is opened; on Windows a file of that
// name that the system deletes when it is closed. Its bytes are never synced. Every failure
// (the directory missing or not writable, a full disk, a short read) throws ledgerix::Error
// naming the directory and giving the system's message.
class ScratchFile {
 public:
  explicit ScratchFile(const std::u16string& directory);
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  // Appends the bytes at the end of the file.
  void Write(const char* data, std::size_t size);
  // Reads exactly size bytes at offset.
  void Read(std::uint64_t offset, char* data, std::size_t size);
  // The bytes written so far.
  std::uint64_t Size() const { return size_; }
  const std::u16string& directory() const { return directory_; }

  // The scratch files this process holds open.
  static int OpenCount();

 private:
  std::u16string directory_;   // ends in the separator
  std::intptr_t handle_ = -1;  // the open file, in the host's terms
  std::uint64_t size_ = 0;
};

}  // namespace ledgerix::platform
