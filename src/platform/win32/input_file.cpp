/*
 * Opens an existing disk file for reading and serves byte ranges from it by offset. Failures come
 * back as false or a short count, not as exceptions. Open starts with Close, so one object can be
 * used for several files in turn, and after a failed Open it holds no file and a size of 0.
 */
#include "platform/input_file.h"

#include "platform/win32/native.h"

namespace ledgerix::platform {

InputFile::~InputFile() {
  Close();
}

bool InputFile::Open(const std::u16string& path) {
  Close();
  if (path.empty() || win32::NamesNothing(path)) return false;
  // A directory cannot be opened this way, so only files come through.
  const HANDLE file = ::CreateFileW(win32::NativePath(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size;
  // Pipes, consoles and other devices can open by name too; the type check turns them away. The
  // members are set only once every check has passed.
  if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileSizeEx(file, &size) || size.QuadPart < 0) {
    ::CloseHandle(file);
    return false;
  }
  handle_ = reinterpret_cast<std::intptr_t>(file);
  size_ = static_cast<std::uint64_t>(size.QuadPart);
  return true;
}

void InputFile::Close() {
  if (handle_ >= 0) ::CloseHandle(reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(handle_)));
  handle_ = -1;
  size_ = 0;
}

// A result below size means the end of the file or a read error, and the caller cannot tell which
// from the count.
std::size_t InputFile::ReadAt(std::uint64_t offset, char* buffer, std::size_t size) {
  if (handle_ < 0) return 0;
  const HANDLE file = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(handle_));
  std::size_t done = 0;
  while (done < size) {
    const std::uint64_t at = offset + done;
    OVERLAPPED overlapped{};
    overlapped.Offset = static_cast<DWORD>(at);
    overlapped.OffsetHigh = static_cast<DWORD>(at >> 32);
    const std::size_t left = size - done;
    const DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
    DWORD n = 0;
    if (!::ReadFile(file, buffer + done, chunk, &n, &overlapped) || n == 0) break;
    done += n;
  }
  return done;
}

}  // namespace ledgerix::platform
