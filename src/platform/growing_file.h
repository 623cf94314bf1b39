#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ledgerix::platform {

// A file that only grows at its end, such as a log: opened for reading and writing (made when
// missing), written after its last byte and cut back to an earlier length, each change durable
// before the call returns. Nothing before the end is ever rewritten. Errors throw
// ledgerix::Error with the system's message.
class GrowingFile {
 public:
  explicit GrowingFile(const std::u16string& path);
  ~GrowingFile();
  GrowingFile(const GrowingFile&) = delete;
  GrowingFile& operator=(const GrowingFile&) = delete;

  std::uint64_t Size() const;
  // Up to `count` bytes from `offset`; fewer only at the end of the file.
  std::string Read(std::uint64_t offset, std::size_t count) const;
  // Writes the bytes after the last one and syncs them to the disk.
  void Append(std::string_view bytes);
  // Cuts the file back to `size` bytes (no longer than it is) and syncs that.
  void Truncate(std::uint64_t size);

 private:
  std::u16string path_;
  std::intptr_t handle_ = -1;  // the open file, in the host's terms
};

}  // namespace ledgerix::platform
