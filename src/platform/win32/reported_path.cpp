#include "platform/reported_path.h"

#include <string>

#include "base/error.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/win32/native.h"

namespace ledgerix::platform {

namespace {

// The wide text that a call with a buffer of its own size fills, or an empty one on an error.
template <class Call>
std::wstring Filled(Call call) {
  std::wstring text(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = call(text.data(), static_cast<DWORD>(text.size()));
    if (n == 0) return {};
    if (n < text.size()) {
      text.resize(n);
      return text;
    }
    text.resize(n);  // n is the size needed, with its end mark
  }
}

// The path in Windows-1250, when every letter of it is there.
bool Encoded(const std::wstring& path, std::string& bytes) {
  const std::u16string text = win32::FromWide(path.data(), path.size());
  bytes = EncodeCodePage(kAnsiCodePage, text);
  return DecodeCodePage(kAnsiCodePage, bytes) == text;
}

}  // namespace

std::string ReportedPath(const std::u16string& path) {
  // An absolute path (a drive and a separator, or a network path) is reported as it is written,
  // as on Linux; a relative one is completed from the current directory.
  const bool absolute = (path.size() >= 3 && path[1] == u':' && IsPathSeparator(path[2])) ||
                        StartsAsNetworkPath(path);
  std::wstring full(path.begin(), path.end());
  if (!absolute) {
    const std::wstring native = win32::NativePath(path);
    full = Filled([&](wchar_t* buffer, DWORD size) {
      return ::GetFullPathNameW(native.c_str(), size, buffer, nullptr);
    });
    if (full.empty())
      throw Error(u"Cannot tell the absolute path of " + path + u": " +
                  win32::SystemMessage(::GetLastError()));
  }
  std::string bytes;
  if (Encoded(full, bytes)) return bytes;
  const std::wstring longForm = absolute ? win32::NativePath(path) : full;
  const std::wstring shortForm = Filled([&](wchar_t* buffer, DWORD size) {
    return ::GetShortPathNameW(longForm.c_str(), buffer, size);
  });
  if (!shortForm.empty() && Encoded(shortForm, bytes)) return bytes;
  throw Error(u"The path " + path +
              u" holds letters that Windows-1250 lacks, and no short form of it avoids them");
}

}  // namespace ledgerix::platform
