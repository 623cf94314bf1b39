/*
 * Converts paths for system calls and throws errors from an err the caller has saved, so
 * conversions here cannot overwrite it.
 */
#include "platform/posix/native.h"

#include <cstring>

#include "base/error.h"
#include "base/unicode.h"

namespace ledgerix::platform::posix {

std::string NativePath(const std::u16string& path) {
  return Utf16ToUtf8(path);
}

void ThrowSystemError(const std::u16string& what, const std::u16string& path, int err) {
  throw Error(what + u" " + path + u": " + Utf8ToUtf16(std::strerror(err)));
}

}  // namespace ledgerix::platform::posix
