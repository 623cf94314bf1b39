#pragma once

#include <string>

namespace ledgerix::platform {

// The bytes by which a caller of this system finds a file when it reads them from a text file
// (the report file): the file's absolute path, on Linux as the file system's bytes (UTF-8), on
// Windows in Windows-1250, through the path's short (8.3) form when it holds letters that
// Windows-1250 lacks. Throws ledgerix::Error when no such form names the file.
std::string ReportedPath(const std::u16string& path);

}  // namespace ledgerix::platform
