#pragma once

#include <string>

// How a file written beside its target gets its final name, in the steps each file system
// allows, for AtomicFile; and how a change of a directory's names is made durable.
namespace ledgerix::platform::posix {

// The system calls those steps go through. Each returns what the system call returns, with
// errno set. Tests replace them to take the paths of file systems that lack one (FAT has neither
// unnamed files nor hard links) and to look at the directory between the steps; the program
// itself never changes them. A test also replaces syncDirectory to see which directory is synced
// when, as no test can cut the power.
struct NamingCalls {
  int (*openUnnamed)(const char* directory);  // an unnamed file (O_TMPFILE) for writing
  int (*renameNoReplace)(const char* from, const char* to);  // renameat2, RENAME_NOREPLACE
  int (*link)(const char* from, const char* to);
  int (*rename)(const char* from, const char* to);
  int (*syncDirectory)(int directory);  // fsync of a directory open for reading
};
// The calls in use. A test that replaces them puts the old ones back before it ends.
NamingCalls& NamingCallsInUse();

// Opens a file with no name in the directory (ending in "/", or empty): a run killed before the
// file gets its name leaves nothing behind. -1 with errno EOPNOTSUPP where the file system or
// the kernel cannot, or where the file could not be given a name afterwards (no /proc).
int OpenUnnamed(const std::string& directory);

// Gives an unnamed file a name that must not exist yet. Returns 0 or the system's error
// (EEXIST when the name is taken).
int LinkUnnamed(int fd, const std::string& to);

enum class Move { Done, Taken, Failed };

// Moves a file to a name that must not exist yet, never replacing an entry of that name: Taken
// when one exists, Failed with the reason in err.
Move MoveIfAbsent(const std::string& from, const std::string& to, int& err);

// Makes a rename, link or removal in the directory of `path` durable: without it a power loss can
// bring back the old entry although the new file's bytes were on the disk, or a removed file.
// File systems that cannot sync a directory (EINVAL) keep their own order; nothing more can be
// done there.
void SyncDirectoryOf(const std::string& path);

}  // namespace ledgerix::platform::posix
