/*
 * Shared helpers that turn the program's UTF-16 paths into the form the wide-character calls take,
 * and error codes into text.
 */
#include "platform/win32/native.h"

#include <algorithm>
#include <string>

#include "base/error.h"
#include "base/unicode.h"
#include "platform/files.h"

namespace ledgerix::platform::win32 {

bool NamesNothing(const std::u16string& path) {
  // The first test has to come first: begin() + 2 needs a path of at least two characters.
  return StartsAsNetworkPath(path) && std::all_of(path.begin() + 2, path.end(), IsPathSeparator);
}

std::wstring NativePath(const std::u16string& path) {
  std::wstring native;
  native.reserve(path.size());
  for (std::size_t i = 0; i < path.size(); ++i) {
    const char16_t c = path[i];
    // Starting at index 2 spares a leading pair: \\srv\\a becomes \\srv\a, and C:\\a becomes C:\a.
    if (i > 1 && IsPathSeparator(c) && IsPathSeparator(path[i - 1])) continue;
    native.push_back(static_cast<wchar_t>(c));
  }
  return native;
}

std::u16string SystemMessage(DWORD error) {
  wchar_t* buffer = nullptr;
  // With ALLOCATE_BUFFER the system stores a pointer to its own memory in buffer, hence the cast
  // of the address and the LocalFree below.
  const DWORD n = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::u16string text;
  if (n != 0 && buffer != nullptr) text = FromWide(buffer, n);
  if (buffer != nullptr) ::LocalFree(buffer);
  while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n' || text.back() == u' '))
    text.pop_back();
  // A code the system has no text for still gives a message, such as "system error 12345".
  if (text.empty()) text = u"system error " + Utf8ToUtf16(std::to_string(error));
  return text;
}

void ThrowSystemError(const std::u16string& what, const std::u16string& path, DWORD err) {
  throw Error(what + u" " + path + u": " + SystemMessage(err));
}

DWORD Attributes(const std::u16string& path) {
  if (path.empty() || NamesNothing(path)) return INVALID_FILE_ATTRIBUTES;
  return ::GetFileAttributesW(NativePath(path).c_str());
}

bool IsTransient(DWORD err) {
  return err == ERROR_ACCESS_DENIED || err == ERROR_SHARING_VIOLATION ||
         err == ERROR_LOCK_VIOLATION;
}

}  // namespace ledgerix::platform::win32
