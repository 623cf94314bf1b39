#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The names of the program's temporary files, for the file code of each system: the files
// written before they are moved into place and the scratch files that keep a name for a moment.
// Every such name has the one form ".ledgerix-PROCESS-N.tmp", which the clean-up of the files a
// killed run left behind recognises by the form alone: a name taken elsewhere would outlive its
// run.
namespace ledgerix::platform {

inline constexpr std::string_view kTempNamePrefix = ".ledgerix-";
inline constexpr std::string_view kTempNameSuffix = ".tmp";

// The name of the next temporary file of this process, whose id is `process`: short, so that it
// fits wherever the target's name fits, and unique among processes and, by a count the files of
// every kind share, among the files of this one.
std::string NextTempName(std::uint32_t process);

// The process id in a temporary file's name, or 0 for any other name.
std::uint32_t TempNameOwner(std::string_view name);
std::uint32_t TempNameOwner(std::wstring_view name);

}  // namespace ledgerix::platform
