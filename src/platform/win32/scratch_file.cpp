/*
 * Holds temporary data in a file of its own that lasts as long as the object. The constructor
 * settles the directory, then tries fresh names until one can be created. Write adds at the end,
 * tracked in size_, while Read takes any offset and leaves size_ alone. A process-wide counter
 * follows how many of these files are open.
 */
#include "platform/scratch_file.h"

#include <atomic>
#include <string>

#include "platform/win32/native.h"
#include "platform/win32/temp_files.h"

namespace ledgerix::platform {

using win32::ThrowSystemError;

namespace {

std::atomic<int> openFiles{0};

HANDLE Handle(std::intptr_t handle) {
  return reinterpret_cast<HANDLE>(handle);
}

}  // namespace

std::u16string TemporaryDirectory() {
  wchar_t buffer[MAX_PATH + 2];
  const DWORD n = ::GetTempPathW(MAX_PATH + 1, buffer);
  // The call returns 0 on failure and the needed length when the buffer is too small; either way
  // the current directory serves instead.
  std::u16string directory = n == 0 || n > MAX_PATH ? u".\\" : win32::FromWide(buffer, n);
  if (directory.back() != u'\\' && directory.back() != u'/') directory.push_back(u'\\');
  return directory;
}

ScratchFile::ScratchFile(const std::u16string& directory)
    : directory_(directory.empty() ? TemporaryDirectory() : directory) {
  // The file name is joined straight onto the directory, so a separator has to end it.
  if (directory_.back() != u'\\' && directory_.back() != u'/') directory_.push_back(u'\\');
  if (win32::NamesNothing(directory_))
    ThrowSystemError(u"Cannot create a scratch file in", directory_, ERROR_PATH_NOT_FOUND);
  // The system deletes the file when its handle closes, also when the process is killed.
  const std::wstring base = win32::NativePath(directory_);
  // This starting value lets the loop begin. After that only a name collision leads to another
  // try; a different error ends the loop at once and is the one reported, as is a collision on the
  // hundredth try.
  DWORD err = ERROR_FILE_EXISTS;
  for (int attempt = 0; attempt < 100 && err == ERROR_FILE_EXISTS; ++attempt) {
    const std::wstring name = win32::TempPath(base);
    // CREATE_NEW refuses a name that is already taken, so an existing file is never reused.
    // Sharing only deletion keeps others from opening the file to read or write while it is in
    // use.
    const HANDLE file =
        ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                      CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      handle_ = reinterpret_cast<std::intptr_t>(file);
      // Counted only after success: a constructor that throws runs no destructor, so nothing would
      // take the count back.
      ++openFiles;
      return;
    }
    err = ::GetLastError();
  }
  ThrowSystemError(u"Cannot create a scratch file in", directory_, err);
}

ScratchFile::~ScratchFile() {
  ::CloseHandle(Handle(handle_));
  --openFiles;
}

void ScratchFile::Write(const char* data, std::size_t size) {
  while (size > 0) {
    OVERLAPPED overlapped{};
    overlapped.Offset = static_cast<DWORD>(size_);
    overlapped.OffsetHigh = static_cast<DWORD>(size_ >> 32);
    const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!::WriteFile(Handle(handle_), data, chunk, &written, &overlapped))
      ThrowSystemError(u"Cannot write a scratch file in", directory_, ::GetLastError());
    // A successful write of zero bytes would leave size unchanged and the loop without end, so it
    // is treated as a full disk.
    if (written == 0)
      ThrowSystemError(u"Cannot write a scratch file in", directory_, ERROR_DISK_FULL);
    data += written;
    size -= written;
    size_ += written;
  }
}

// Fills the whole range or throws; unlike a read that stops at the end of the file, it never
// returns with part of the data.
void ScratchFile::Read(std::uint64_t offset, char* data, std::size_t size) {
  while (size > 0) {
    OVERLAPPED overlapped{};
    overlapped.Offset = static_cast<DWORD>(offset);
    overlapped.OffsetHigh = static_cast<DWORD>(offset >> 32);
    const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    DWORD read = 0;
    if (!::ReadFile(Handle(handle_), data, chunk, &read, &overlapped))
      ThrowSystemError(u"Cannot read a scratch file in", directory_, ::GetLastError());
    // Fewer bytes than were written: the file was cut short behind this process's back.
    if (read == 0) ThrowSystemError(u"Cannot read a scratch file in", directory_, ERROR_HANDLE_EOF);
    data += read;
    size -= read;
    offset += read;
  }
}

int ScratchFile::OpenCount() {
  return openFiles.load();
}

}  // namespace ledgerix::platform
