#include "platform/win32/native.h"

#include <string>

#include "base/unicode.h"

namespace ledgerix::platform::win32 {

namespace {

bool IsSeparator(char16_t c) {
  return c == u'\\' || c == u'/';
}

}  // namespace

bool NamesNothing(const std::u16string& path) {
  if (path.size() < 2 || !IsSeparator(path[0]) || !IsSeparator(path[1])) return false;
  for (std::size_t i = 2; i < path.size(); ++i) {
    if (!IsSeparator(path[i])) return false;
  }
  return true;
}

std::wstring NativePath(const std::u16string& path) {
  std::wstring native;
  native.reserve(path.size());
  for (std::size_t i = 0; i < path.size(); ++i) {
    const char16_t c = path[i];
    if (i > 1 && IsSeparator(c) && IsSeparator(path[i - 1])) continue;
    native.push_back(static_cast<wchar_t>(c));
  }
  return native;
}

std::u16string SystemMessage(DWORD error) {
  wchar_t* buffer = nullptr;
  const DWORD n = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::u16string text;
  if (n != 0 && buffer != nullptr) text = FromWide(buffer, n);
  if (buffer != nullptr) ::LocalFree(buffer);
  while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n' || text.back() == u' '))
    text.pop_back();
  if (text.empty()) text = u"system error " + Utf8ToUtf16(std::to_string(error));
  return text;
}

}  // namespace ledgerix::platform::win32
