#pragma once

#include <string>

namespace ledgerix::platform::win32 {

// The path of a new temporary file in the directory (ending in a separator, or empty for the
// working directory), named as every temporary file of the program is (platform/temp_names.h).
std::wstring TempPath(const std::wstring& directory);

// Removes the temporary files a killed process left in the directory: those whose process no
// longer exists. A file of a live process (a run going on at the same time) stays, and so does
// every other name. Done once a directory in each process; a directory that cannot be read is
// left alone.
//
// A temporary file cannot remove itself instead: FILE_FLAG_DELETE_ON_CLOSE (or a delete
// disposition) marks the file, not its name, and a file so marked cannot be moved to the
// target and kept, so a file that must be renamed into place needs this clean-up.
void RemoveLeftoversOnce(const std::wstring& directory);

}  // namespace ledgerix::platform::win32
