/*
 * Makes a path absolute as text only: the file need not exist, and `..` or symbolic links stay
 * unresolved.
 */
#include "platform/reported_path.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "base/error.h"
#include "base/unicode.h"

namespace ledgerix::platform {

std::string ReportedPath(const std::u16string& path) {
  std::string bytes = Utf16ToUtf8(path);
  if (bytes.starts_with('/')) return bytes;
  std::string directory(4096, '\0');
  while (::getcwd(directory.data(), directory.size()) == nullptr) {
    if (errno != ERANGE)
      throw Error(u"Cannot tell the absolute path of " + path + u": " +
                  Utf8ToUtf16(std::strerror(errno)));
    // The name did not fit: retry with double the room, 4096 then 8192.
    directory.resize(directory.size() * 2);
  }
  directory.resize(std::strlen(directory.c_str()));
  // In the root directory the slash is already there, so `a` becomes `/a`, not `//a`.
  if (!directory.ends_with('/')) directory.push_back('/');
  return directory + bytes;
}

}  // namespace ledgerix::platform
