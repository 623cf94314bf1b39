#pragma once

#include <string>

namespace ledgerix::platform::posix {

// The path as the system calls take it: UTF-8.
std::string NativePath(const std::u16string& path);

// Throws ledgerix::Error "WHAT PATH: the system's message for err".
[[noreturn]] void ThrowSystemError(const std::u16string& what, const std::u16string& path, int err);

}  // namespace ledgerix::platform::posix
