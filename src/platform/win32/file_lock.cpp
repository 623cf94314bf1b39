#include <string>

#include "platform/files.h"
#include "platform/win32/native.h"

namespace ledgerix::platform {

using win32::NamesNothing;
using win32::NativePath;
using win32::ThrowSystemError;

FileLock::FileLock(const std::u16string& lockPath, std::optional<std::chrono::milliseconds> wait) {
  if (lockPath.empty() || NamesNothing(lockPath))
    ThrowSystemError(u"Cannot lock", lockPath, ERROR_PATH_NOT_FOUND);
  const std::wstring native = NativePath(lockPath);
  HANDLE file = INVALID_HANDLE_VALUE;
  DWORD err = 0;
  // Every holder opens the file with full sharing; the lock, not the opening, excludes. A
  // moment's refusal (the file being created or scanned) is tried again.
  for (int attempt = 0; attempt < 100; ++attempt) {
    file = ::CreateFileW(native.c_str(), GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) break;
    err = ::GetLastError();
    if (!win32::IsTransient(err)) break;
    ::Sleep(20);
  }
  if (file == INVALID_HANDLE_VALUE) ThrowSystemError(u"Cannot lock", lockPath, err);
  // The file was opened for synchronous use, so without a wait the call blocks until the lock is
  // granted; with one, the lock is tried every few milliseconds until the wait has passed.
  const ULONGLONG deadline =
      ::GetTickCount64() +
      static_cast<ULONGLONG>(wait.value_or(std::chrono::milliseconds(0)).count());
  const DWORD flags =
      wait ? LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY : LOCKFILE_EXCLUSIVE_LOCK;
  for (;;) {
    OVERLAPPED overlapped{};
    if (::LockFileEx(file, flags, 0, 1, 0, &overlapped)) break;
    err = ::GetLastError();
    if (err == ERROR_LOCK_VIOLATION && ::GetTickCount64() < deadline) {
      ::Sleep(20);
      continue;
    }
    ::CloseHandle(file);
    if (err == ERROR_LOCK_VIOLATION)
      throw LockTimeout(u"Lock held by another process: " + lockPath);
    ThrowSystemError(u"Cannot lock", lockPath, err);
  }
  handle_ = reinterpret_cast<std::intptr_t>(file);
}

FileLock::~FileLock() {
  const HANDLE file = reinterpret_cast<HANDLE>(handle_);
  if (file == INVALID_HANDLE_VALUE) return;
  OVERLAPPED overlapped{};
  ::UnlockFileEx(file, 0, 1, 0, &overlapped);
  ::CloseHandle(file);
}

}  // namespace ledgerix::platform
