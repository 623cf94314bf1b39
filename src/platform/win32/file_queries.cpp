/*
 * Answers questions about files and directories through the Win32 API, and also removes files,
 * lists directories and reads whole files. System failures come back as false, an empty list or a
 * fallback path, without the error code. The removal functions rest on FileExists, before and
 * after the attempt, so their result describes what is there rather than what the delete call
 * returned. No state is kept between calls, and another process can change an answer right after
 * it is given.
 */
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/win32/native.h"

namespace ledgerix::platform {

using win32::Attributes;
using win32::NamesNothing;
using win32::NativePath;

namespace {

bool IsSeparator(wchar_t c) {
  return c == L'\\' || c == L'/';
}

// The volume and the file's index on it, which name one file whatever path reaches it.
bool FileIdentity(const std::u16string& path, BY_HANDLE_FILE_INFORMATION& info) {
  if (path.empty() || NamesNothing(path)) return false;
  // Asking only for attributes, with full sharing, lets a file be identified while others have it
  // open. FILE_FLAG_BACKUP_SEMANTICS is what allows a directory to be opened too.
  const HANDLE handle = ::CreateFileW(NativePath(path).c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool known = ::GetFileInformationByHandle(handle, &info) != 0;
  ::CloseHandle(handle);
  return known;
}

}  // namespace

char16_t PathSeparator() {
  return u'\\';
}

bool DirectoryExists(const std::u16string& path) {
  const DWORD attributes = Attributes(path);
  // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit included, so without the first
  // test a missing path would pass as a directory.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool CreateDirectoryLevel(const std::u16string& path, bool) {
  if (path.empty() || NamesNothing(path)) return false;
  std::wstring native = NativePath(path);
  // Trailing separators go, except the one of a root ("\", "C:\").
  while (native.size() > 1 && IsSeparator(native.back()) && native[native.size() - 2] != L':')
    native.pop_back();
  // Makes the last level only: the call fails when the parent is missing, and also when the
  // directory already exists.
  return ::CreateDirectoryW(native.c_str(), nullptr) != 0;
}

bool FileExists(const std::u16string& path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool SameFile(const std::u16string& a, const std::u16string& b) {
  BY_HANDLE_FILE_INFORMATION ia;
  BY_HANDLE_FILE_INFORMATION ib;
  // Both identities must be known before the fields are read, as a failed query leaves its
  // structure unset. Two equal paths to a missing file therefore give false.
  return FileIdentity(a, ia) && FileIdentity(b, ib) &&
         ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
         ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

bool RemoveFile(const std::u16string& path) {
  // FileExists does not count directories, so a directory's path gives true and the directory
  // stays.
  if (!FileExists(path)) return true;
  ::DeleteFileW(NativePath(path).c_str());
  // Looking again, instead of using DeleteFileW's result, counts a file that another process
  // removed in the meantime as removed.
  return !FileExists(path);
}

bool RemoveFileDurably(const std::u16string& path) {
  if (!FileExists(path)) return true;
  // Removed when the handle closes, and the handle writes through: the file system commits the
  // removal to the disk before the close returns. A file that refuses such a handle is removed
  // as RemoveFile removes it.
  const HANDLE file = ::CreateFileW(
      NativePath(path).c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_WRITE_THROUGH | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    ::CloseHandle(file);
  } else {
    ::DeleteFileW(NativePath(path).c_str());
  }
  return !FileExists(path);
}

std::u16string ExecutableDirectory() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return u".\\";
    // A result equal to the buffer's size means the path was cut off; the buffer then doubles,
    // from 260 to 520 and so on, until the path fits.
    if (n < buffer.size()) {
      buffer.resize(n);
      break;
    }
    buffer.resize(buffer.size() * 2);
  }
  const std::size_t cut = buffer.find_last_of(L"\\/");
  // The separator stays: in "C:\app\run.exe" the cut is at 6, and erasing from 7 leaves "C:\app\".
  buffer.erase(cut == std::wstring::npos ? 0 : cut + 1);
  return win32::FromWide(buffer.data(), buffer.size());
}

std::vector<std::u16string> DirectoryEntries(const std::u16string& directory) {
  std::vector<std::u16string> names;
  if (NamesNothing(directory)) return names;
  std::wstring pattern = NativePath(directory);
  // A bare drive gets no separator, because "C:*" lists the drive's current directory while "C:\*"
  // would list its root.
  if (!pattern.empty() && !IsSeparator(pattern.back()) && pattern.back() != L':')
    pattern.push_back(L'\\');
  pattern.push_back(L'*');
  WIN32_FIND_DATAW data;
  const HANDLE find = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data,
                                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  // A directory that is missing or cannot be read looks the same to the caller as an empty one.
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
  // The size only saves reallocations; the loop below reads until the end, so a file that grows
  // meanwhile, or whose size is unknown, is still read. From 2 GB up nothing is reserved ahead.
  if (::GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart < (1ll << 31))
    bytes.reserve(static_cast<std::size_t>(size.QuadPart));
  char buf[65536];
  bool ok = true;
  for (;;) {
    DWORD n = 0;
    if (!::ReadFile(file, buf, sizeof buf, &n, nullptr)) {
      // The bytes read before the error stay in the caller's string, so they count only when the
      // result is true.
      ok = false;
      break;
    }
    if (n == 0) break;
    bytes.append(buf, n);
  }
  ::CloseHandle(file);
  return ok;
}

}  // namespace ledgerix::platform
