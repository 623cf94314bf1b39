#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>

namespace ledgerix::platform::win32 {

// Two separators with no server name after them ("\\" alone) are the start of a network path
// that names no share: such a path names nothing.
bool NamesNothing(const std::u16string& path);

// The path as the wide-character calls take it. Runs of separators after the first character
// become one, so a doubled separator inside a path names the same directory as a single one;
// a leading pair (a network path) stays.
std::wstring NativePath(const std::u16string& path);

// The system's text for an error code, without the line end it comes with.
std::u16string SystemMessage(DWORD error);

// Throws ledgerix::Error "WHAT PATH: the system's message for err".
[[noreturn]] void ThrowSystemError(const std::u16string& what, const std::u16string& path,
                                   DWORD err);

// The attributes of the entry of that path; INVALID_FILE_ATTRIBUTES when there is none or the
// path names nothing.
DWORD Attributes(const std::u16string& path);

// Errors that another process holding the file for a moment (a virus scanner, an indexer, a
// reader of the log) gives; a step that meets one is tried again for a short while.
bool IsTransient(DWORD err);

inline std::u16string FromWide(const wchar_t* text, std::size_t size) {
  return std::u16string(reinterpret_cast<const char16_t*>(text), size);
}

}  // namespace ledgerix::platform::win32
