#include "platform/system.h"

#include "platform/win32/native.h"
// After windows.h, which it builds on.
#include <shellapi.h>

#include "base/unicode.h"

namespace ledgerix::platform {

void SettleLargeAllocations() {
  // The Windows heap has no such setting.
}

std::vector<std::u16string> CommandLineParameters(int argc, char** argv) {
  // The narrow arguments hold the ANSI code page's rendering of the command line, which loses
  // every letter outside it; the wide command line is split by the system's own rules instead.
  std::vector<std::u16string> params;
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide != nullptr) {
    for (int i = 1; i < count; ++i) params.push_back(win32::FromWide(wide[i], wcslen(wide[i])));
    ::LocalFree(wide);
    return params;
  }
  for (int i = 1; i < argc; ++i) params.push_back(Utf8ToUtf16(argv[i]));
  return params;
}

namespace {

// Writes to a standard handle: a console shows the text in its own characters; redirected, it
// goes out in UTF-8, as on other systems.
void WriteStandardHandle(DWORD which, const std::u16string& text) {
  const HANDLE handle = ::GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  DWORD mode = 0;
  DWORD written = 0;
  if (::GetConsoleMode(handle, &mode)) {
    ::WriteConsoleW(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    return;
  }
  const std::string bytes = Utf16ToUtf8(text);
  ::WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

}  // namespace

void ShowErrorMessage(const std::u16string& title, const std::u16string& message) {
  std::u16string line = title;
  line.append(u": ").append(message).append(u"\r\n");
  WriteStandardHandle(STD_ERROR_HANDLE, line);
}

void WriteStandardOutput(const std::u16string& text) {
  WriteStandardHandle(STD_OUTPUT_HANDLE, text);
}

LocalTime Now() {
  SYSTEMTIME t;
  ::GetLocalTime(&t);
  return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

std::optional<std::u16string> EnvironmentVariable(const std::u16string& name) {
  const std::wstring wideName(name.begin(), name.end());
  const DWORD size = ::GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
  if (size == 0) return std::nullopt;
  std::wstring value(size, L'\0');
  const DWORD length = ::GetEnvironmentVariableW(wideName.c_str(), value.data(), size);
  if (length >= size) return std::nullopt;  // changed meanwhile; the process sets none itself
  return win32::FromWide(value.data(), length);
}

std::optional<std::u16string> UserStateDirectory() {
  std::optional<std::u16string> local = EnvironmentVariable(u"LOCALAPPDATA");
  if (!local || local->empty()) return std::nullopt;
  return local;
}

}  // namespace ledgerix::platform
