#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ledgerix::platform {

// A regular file opened for reading at any offset, without loading it whole.
class InputFile {
 public:
  InputFile() = default;
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Opens the file; false when it is missing, not a regular file or cannot be read. The size is
  // taken once, at opening.
  bool Open(const std::u16string& path);
  void Close();
  bool IsOpen() const { return handle_ >= 0; }
  std::uint64_t Size() const { return size_; }

  // Reads up to size bytes at offset; returns how many were read, fewer only at the end of the
  // file or on a read error.
  std::size_t ReadAt(std::uint64_t offset, char* buffer, std::size_t size);

 private:
  long long handle_ = -1;  // the host's file handle
  std::uint64_t size_ = 0;
};

}  // namespace ledgerix::platform
