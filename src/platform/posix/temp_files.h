#pragma once

#include <string>

namespace ledgerix::platform::posix {

// The path of a new temporary file in the directory (ending in "/", or empty for the working
// directory), named as every temporary file of the program is (platform/temp_names.h).
std::string TempPath(const std::string& directory);

// Removes the temporary files a killed process left in the directory: those whose process no
// longer exists. A file of a live process (a run going on at the same time) stays, and so does
// every other name. Done once a directory in each process; a directory that cannot be read is
// left alone. Process ids are those of this system's process table: runs that share a directory
// from separate pid namespaces (containers) are not told apart.
void RemoveLeftoversOnce(const std::string& directory);

}  // namespace ledgerix::platform::posix
