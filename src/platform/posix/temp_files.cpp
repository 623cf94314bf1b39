/*
 * Names temporary files after the running process and unlinks those whose name holds the id of a
 * process that is gone.
 */
#include "platform/posix/temp_files.h"

#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <mutex>
#include <set>

#include "platform/temp_names.h"

namespace ledgerix::platform::posix {

std::string TempPath(const std::string& directory) {
  return directory + NextTempName(static_cast<std::uint32_t>(::getpid()));
}

void RemoveLeftoversOnce(const std::string& directory) {
  static std::mutex mutex;
  static std::set<std::string> done;
  {
    const std::lock_guard<std::mutex> lock(mutex);
    // Entered before the scan, so a second caller returns at once, even while the first is still
    // scanning.
    if (!done.insert(directory).second) return;
  }
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return;
  const pid_t self = ::getpid();
  while (const dirent* entry = ::readdir(dir)) {
    const auto owner = static_cast<pid_t>(TempNameOwner(std::string_view(entry->d_name)));
    // Zero marks a foreign name; kill would take 0 or a negative id as a process group.
    if (owner <= 0 || owner == self) continue;
    if (::kill(owner, 0) == 0 || errno != ESRCH) continue;  // EPERM: alive, another user's
    ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}

}  // namespace ledgerix::platform::posix
