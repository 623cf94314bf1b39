#include "platform/files.h"

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/unicode.h"
#include "platform/win32/native.h"

namespace ledgerix::platform {

using win32::NamesNothing;
using win32::NativePath;
using win32::SystemMessage;

namespace {

[[noreturn]] void ThrowSystemError(const std::u16string& what, const std::u16string& path,
                                   DWORD err) {
  throw Error(what + u" " + path + u": " + SystemMessage(err));
}

DWORD Attributes(const std::u16string& path) {
  if (path.empty() || NamesNothing(path)) return INVALID_FILE_ATTRIBUTES;
  return ::GetFileAttributesW(NativePath(path).c_str());
}

bool IsSeparator(wchar_t c) {
  return c == L'\\' || c == L'/';
}

// Errors that another process holding the file for a moment (a virus scanner, an indexer, a
// reader of the log) gives; a move that meets one is tried again for a short while.
bool IsTransient(DWORD err) {
  return err == ERROR_ACCESS_DENIED || err == ERROR_SHARING_VIOLATION ||
         err == ERROR_LOCK_VIOLATION;
}

// Moves a file; with replace, over an existing file. Returns 0 or the system's error.
DWORD Move(const std::wstring& from, const std::wstring& to, bool replace) {
  const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
  DWORD err = 0;
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (::MoveFileExW(from.c_str(), to.c_str(), flags)) return 0;
    err = ::GetLastError();
    if (!IsTransient(err)) break;
    ::Sleep(50);
  }
  return err;
}

bool WriteAll(HANDLE file, const char* data, std::size_t size, DWORD& err) {
  while (size > 0) {
    const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!::WriteFile(file, data, chunk, &written, nullptr)) {
      err = ::GetLastError();
      return false;
    }
    data += written;
    size -= written;
  }
  return true;
}

// Temporary files are named ".ledgerix-PROCESS-N.tmp": short, so that they fit wherever the
// target's name fits, and unique among processes and among the files of this process.
constexpr std::wstring_view kTempPrefix = L".ledgerix-";
constexpr std::wstring_view kTempSuffix = L".tmp";

// The process id in a temporary file's name, or 0 for any other name.
DWORD TempFileOwner(std::wstring_view name) {
  if (name.size() < kTempPrefix.size() + kTempSuffix.size() ||
      name.substr(0, kTempPrefix.size()) != kTempPrefix ||
      name.substr(name.size() - kTempSuffix.size()) != kTempSuffix)
    return 0;
  name.remove_prefix(kTempPrefix.size());
  name.remove_suffix(kTempSuffix.size());
  const std::size_t dash = name.find(L'-');
  if (dash == 0 || dash == std::wstring_view::npos || dash + 1 == name.size() || dash > 9) return 0;
  DWORD pid = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (i == dash) continue;
    if (name[i] < L'0' || name[i] > L'9') return 0;
    if (i < dash) pid = pid * 10 + static_cast<DWORD>(name[i] - L'0');
  }
  return pid;
}

// True when no process of that id runs any more. OpenProcess refuses an id that names no
// process with ERROR_INVALID_PARAMETER; a process that has ended but whose object another handle
// still keeps is signalled. Any other refusal (access denied) counts as alive.
bool ProcessGone(DWORD pid) {
  const HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, pid);
  if (process == nullptr) return ::GetLastError() == ERROR_INVALID_PARAMETER;
  const bool ended = ::WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
  ::CloseHandle(process);
  return ended;
}

// Removes the temporary files a killed process left in the directory: those whose process no
// longer exists. A file of a live process (a run going on at the same time) stays, and so does
// every other name. Done once a directory in each process; a directory that cannot be read is
// left alone.
//
// A temporary file cannot remove itself instead: FILE_FLAG_DELETE_ON_CLOSE (or a delete
// disposition) marks the file, not its name, and a file so marked cannot be moved to the
// target and kept, so a file that must be renamed into place needs this clean-up.
void RemoveLeftoversOnce(const std::wstring& directory) {
  static std::mutex mutex;
  static std::set<std::wstring> done;
  {
    const std::lock_guard<std::mutex> lock(mutex);
    if (!done.insert(directory).second) return;
  }
  const std::wstring pattern = directory + L".ledgerix-*.tmp";
  WIN32_FIND_DATAW data;
  const HANDLE find = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data,
                                         FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return;
  const DWORD self = ::GetCurrentProcessId();
  do {
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    const DWORD owner = TempFileOwner(data.cFileName);
    if (owner == 0 || owner == self || !ProcessGone(owner)) continue;
    ::DeleteFileW((directory + data.cFileName).c_str());
  } while (::FindNextFileW(find, &data));
  ::FindClose(find);
}

}  // namespace

char16_t PathSeparator() {
  return u'\\';
}

bool DirectoryExists(const std::u16string& path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool CreateDirectoryLevel(const std::u16string& path) {
  if (path.empty() || NamesNothing(path)) return false;
  std::wstring native = NativePath(path);
  // Trailing separators go, except the one of a root ("\", "C:\").
  while (native.size() > 1 && IsSeparator(native.back()) && native[native.size() - 2] != L':')
    native.pop_back();
  return ::CreateDirectoryW(native.c_str(), nullptr) != 0;
}

bool FileExists(const std::u16string& path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool RemoveFile(const std::u16string& path) {
  if (!FileExists(path)) return true;
  ::DeleteFileW(NativePath(path).c_str());
  return !FileExists(path);
}

std::u16string ExecutableDirectory() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return u".\\";
    if (n < buffer.size()) {
      buffer.resize(n);
      break;
    }
    buffer.resize(buffer.size() * 2);
  }
  const std::size_t cut = buffer.find_last_of(L"\\/");
  buffer.erase(cut == std::wstring::npos ? 0 : cut + 1);
  return win32::FromWide(buffer.data(), buffer.size());
}

std::vector<std::u16string> DirectoryEntries(const std::u16string& directory) {
  std::vector<std::u16string> names;
  if (NamesNothing(directory)) return names;
  std::wstring pattern = NativePath(directory);
  if (!pattern.empty() && !IsSeparator(pattern.back()) && pattern.back() != L':')
    pattern.push_back(L'\\');
  pattern.push_back(L'*');
  WIN32_FIND_DATAW data;
  const HANDLE find = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data,
                                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring_view name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    names.push_back(win32::FromWide(name.data(), name.size()));
  } while (::FindNextFileW(find, &data));
  ::FindClose(find);
  return names;
}

bool ReadWholeFile(const std::u16string& path, std::string& bytes) {
  bytes.clear();
  if (path.empty() || NamesNothing(path)) return false;
  const HANDLE file = ::CreateFileW(NativePath(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size;
  if (::GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart < (1ll << 31))
    bytes.reserve(static_cast<std::size_t>(size.QuadPart));
  char buf[65536];
  bool ok = true;
  for (;;) {
    DWORD n = 0;
    if (!::ReadFile(file, buf, sizeof buf, &n, nullptr)) {
      ok = false;
      break;
    }
    if (n == 0) break;
    bytes.append(buf, n);
  }
  ::CloseHandle(file);
  return ok;
}

struct AtomicFile::Impl {
  std::wstring tempPath;
  HANDLE file = INVALID_HANDLE_VALUE;
  std::string buffer;

  void Flush(const std::u16string& target) {
    DWORD err = 0;
    if (!WriteAll(file, buffer.data(), buffer.size(), err))
      ThrowSystemError(u"Cannot write", target, err);
    buffer.clear();
  }
  // Writes what is buffered, makes it durable and closes the file; the temporary file stays.
  void Close(const std::u16string& target) {
    if (file == INVALID_HANDLE_VALUE) return;
    Flush(target);
    if (!::FlushFileBuffers(file)) ThrowSystemError(u"Cannot write", target, ::GetLastError());
    const HANDLE h = file;
    file = INVALID_HANDLE_VALUE;
    if (!::CloseHandle(h)) ThrowSystemError(u"Cannot write", target, ::GetLastError());
  }
  void Discard() noexcept {
    if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
    file = INVALID_HANDLE_VALUE;
    if (!tempPath.empty()) ::DeleteFileW(tempPath.c_str());
    tempPath.clear();
  }
};

AtomicFile::AtomicFile(std::u16string target) : target_(std::move(target)), impl_(new Impl) {
  if (target_.empty() || NamesNothing(target_))
    ThrowSystemError(u"Cannot create", target_, ERROR_PATH_NOT_FOUND);
  const std::wstring native = NativePath(target_);
  // The temporary file has a short name of its own in the target's directory, so that it fits
  // wherever the target's name fits; it is unique among processes and among files of this
  // process. A killed run leaves it behind for the next one in the directory to remove.
  const std::wstring directory = native.substr(0, native.find_last_of(L"\\/:") + 1);
  RemoveLeftoversOnce(directory);
  static std::atomic<unsigned> counter{0};
  DWORD err = ERROR_FILE_EXISTS;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::wstring temp = directory;
    temp.append(kTempPrefix);
    temp.append(std::to_wstring(::GetCurrentProcessId()));
    temp.push_back(L'-');
    temp.append(std::to_wstring(counter.fetch_add(1)));
    temp.append(kTempSuffix);
    const HANDLE file = ::CreateFileW(temp.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      impl_->file = file;
      impl_->tempPath = std::move(temp);
      impl_->buffer.reserve(1 << 16);
      return;
    }
    err = ::GetLastError();
    if (err != ERROR_FILE_EXISTS && err != ERROR_ALREADY_EXISTS) break;
  }
  ThrowSystemError(u"Cannot create", target_, err);
}

AtomicFile::~AtomicFile() {
  impl_->Discard();
}

void AtomicFile::Write(std::string_view bytes) {
  if (impl_->file == INVALID_HANDLE_VALUE) throw Error(u"File already closed: " + target_);
  impl_->buffer.append(bytes);
  if (impl_->buffer.size() >= (1 << 16)) {
    try {
      impl_->Flush(target_);
    } catch (...) {
      impl_->Discard();
      throw;
    }
  }
}

void AtomicFile::Commit() {
  if (impl_->tempPath.empty()) throw Error(u"File already closed: " + target_);
  try {
    impl_->Close(target_);
    const DWORD err = Move(impl_->tempPath, NativePath(target_), true);
    if (err != 0) ThrowSystemError(u"Cannot replace", target_, err);
    impl_->tempPath.clear();
  } catch (...) {
    impl_->Discard();
    throw;
  }
}

void AtomicFile::CommitAs(const std::u16string& target) {
  if (target.empty() || NamesNothing(target)) {
    impl_->Discard();
    ThrowSystemError(u"Cannot replace", target, ERROR_PATH_NOT_FOUND);
  }
  target_ = target;
  Commit();
}

bool AtomicFile::CommitNew(const std::u16string& target) {
  if (impl_->tempPath.empty()) throw Error(u"File already closed: " + target_);
  if (target.empty() || NamesNothing(target)) {
    impl_->Discard();
    ThrowSystemError(u"Cannot create", target, ERROR_PATH_NOT_FOUND);
  }
  try {
    impl_->Close(target);
    // Without the replacing flag the move fails when an entry of that name exists, so of two
    // processes that commit under one name only the first succeeds.
    const DWORD err = Move(impl_->tempPath, NativePath(target), false);
    if (err == 0) {
      target_ = target;
      impl_->tempPath.clear();
      return true;
    }
    if (err == ERROR_ALREADY_EXISTS || err == ERROR_FILE_EXISTS ||
        Attributes(target) != INVALID_FILE_ATTRIBUTES)
      return false;
    ThrowSystemError(u"Cannot create", target, err);
  } catch (...) {
    impl_->Discard();
    throw;
  }
}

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
    if (!IsTransient(err)) break;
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

void WriteFileAtomically(const std::u16string& path, std::string_view bytes) {
  AtomicFile file(path);
  file.Write(bytes);
  file.Commit();
}

}  // namespace ledgerix::platform
