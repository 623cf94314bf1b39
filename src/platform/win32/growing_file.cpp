/*
 * Keeps one file open for reading and writing, creating it when it is missing, and grows or cuts
 * it at the end. Reads and writes pass their own offset through At, so none of them depends on the
 * handle's file pointer. Append asks Size for the current end on each call, and both Append and
 * Truncate flush before they return. A failed system call surfaces as an Error that names the
 * path.
 */
#include "platform/growing_file.h"

#include "base/error.h"
#include "platform/win32/native.h"

namespace ledgerix::platform {

namespace {

[[noreturn]] void Fail(const char16_t* what, const std::u16string& path, DWORD err) {
  throw Error(std::u16string(what) + u" " + path + u": " + win32::SystemMessage(err));
}

HANDLE File(std::intptr_t handle) {
  return reinterpret_cast<HANDLE>(handle);
}

// Splits a 64-bit offset into the two halves the system takes: 0x100000005 becomes Offset 5 and
// OffsetHigh 1. The handle is opened without FILE_FLAG_OVERLAPPED, so calls given this structure
// still finish before they return.
OVERLAPPED At(std::uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

}  // namespace

GrowingFile::GrowingFile(const std::u16string& path) : path_(path) {
  if (path.empty() || win32::NamesNothing(path)) Fail(u"Cannot open", path, ERROR_PATH_NOT_FOUND);
  // Readers of the log (an editor, a support tool) may keep it open meanwhile.
  const HANDLE file = ::CreateFileW(win32::NativePath(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) Fail(u"Cannot open", path, ::GetLastError());
  handle_ = reinterpret_cast<std::intptr_t>(file);
}

GrowingFile::~GrowingFile() {
  if (handle_ != -1) ::CloseHandle(File(handle_));
}

std::uint64_t GrowingFile::Size() const {
  LARGE_INTEGER size;
  if (!::GetFileSizeEx(File(handle_), &size)) Fail(u"Cannot read", path_, ::GetLastError());
  return static_cast<std::uint64_t>(size.QuadPart);
}

// Returns fewer than count bytes when the file ends first, and an empty string when offset is at
// or past the end.
std::string GrowingFile::Read(std::uint64_t offset, std::size_t count) const {
  std::string bytes(count, '\0');
  std::size_t got = 0;
  while (got < count) {
    OVERLAPPED at = At(offset + got);
    DWORD n = 0;
    // The system counts bytes in a DWORD, so a larger request goes in steps of at most 1 GiB: 2.5
    // GiB takes at least three calls.
    const DWORD chunk = count - got > (1u << 30) ? (1u << 30) : static_cast<DWORD>(count - got);
    if (!::ReadFile(File(handle_), bytes.data() + got, chunk, &n, &at)) {
      const DWORD err = ::GetLastError();
      // With an explicit offset, reading at the end is reported as this error, not as success with
      // zero bytes.
      if (err == ERROR_HANDLE_EOF) break;
      Fail(u"Cannot read", path_, err);
    }
    if (n == 0) break;
    got += n;
  }
  bytes.resize(got);
  return bytes;
}

void GrowingFile::Append(std::string_view bytes) {
  std::uint64_t at = Size();
  while (!bytes.empty()) {
    OVERLAPPED where = At(at);
    DWORD n = 0;
    const DWORD chunk = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
    if (!::WriteFile(File(handle_), bytes.data(), chunk, &n, &where))
      Fail(u"Cannot write", path_, ::GetLastError());
    bytes.remove_prefix(n);
    at += n;
  }
  if (!::FlushFileBuffers(File(handle_))) Fail(u"Cannot write", path_, ::GetLastError());
}

void GrowingFile::Truncate(std::uint64_t size) {
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(size);
  // SetEndOfFile cuts at the file pointer, so the pointer has to move first.
  if (!::SetFilePointerEx(File(handle_), end, nullptr, FILE_BEGIN) ||
      !::SetEndOfFile(File(handle_)) || !::FlushFileBuffers(File(handle_)))
    Fail(u"Cannot write", path_, ::GetLastError());
}

}  // namespace ledgerix::platform
