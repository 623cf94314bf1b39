#include <string>

#include "base/error.h"
#include "platform/files.h"
#include "platform/win32/native.h"
#include "platform/win32/temp_files.h"

namespace ledgerix::platform {

using win32::Attributes;
using win32::NamesNothing;
using win32::NativePath;
using win32::ThrowSystemError;

namespace {

// Moves a file; with replace, over an existing file. Returns 0 or the system's error.
DWORD Move(const std::wstring& from, const std::wstring& to, bool replace) {
  const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
  DWORD err = 0;
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (::MoveFileExW(from.c_str(), to.c_str(), flags)) return 0;
    err = ::GetLastError();
    if (!win32::IsTransient(err)) break;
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

}  // namespace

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
  win32::RemoveLeftoversOnce(directory);
  DWORD err = ERROR_FILE_EXISTS;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::wstring temp = win32::TempPath(directory);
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

}  // namespace ledgerix::platform
