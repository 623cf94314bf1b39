#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace ledgerix::platform {

// Paths are texts in the host's own form; directory texts end in the separator.
char16_t PathSeparator();

// True when the name stands for one entry directly inside a directory: not empty, not "." or
// "..", and holding no separator of either system (on Windows no ":" either, which names a
// drive or a stream) and no control character.
bool IsSingleName(std::u16string_view name);

// True for a character that separates the names of a path on this system: "/", and on Windows
// "\" as well.
bool IsPathSeparator(char16_t c);
// True when the path starts with two separators, the form of a network path. Only Windows
// supports network paths; elsewhere such a path names nothing, and on Windows only one that has
// nothing but separators after them.
bool StartsAsNetworkPath(std::u16string_view path);

bool DirectoryExists(const std::u16string& path);
// Creates one directory level; `ownerOnly` makes it accessible to its owner alone (on Windows, a
// directory under the user's profile is already). Returns false when it cannot be created.
bool CreateDirectoryLevel(const std::u16string& path, bool ownerOnly = false);
// Creates every missing level of `path`, each as CreateDirectoryLevel does; true when the
// directory exists afterwards (another process may make a level at the same moment).
bool CreateDirectories(const std::u16string& path, bool ownerOnly = false);
bool FileExists(const std::u16string& path);
// True when both paths name the same existing file, under whatever names (a hard link, "..", a
// different letter case where the system ignores it); false when either names nothing.
bool SameFile(const std::u16string& a, const std::u16string& b);
// Removes a file; true when it is gone afterwards.
bool RemoveFile(const std::u16string& path);
// The same, with the removal on the disk before the call returns, so that a power loss cannot
// bring the file back: on POSIX its directory is synced after it (also when the file was gone
// already, which makes an earlier removal durable too); on Windows the removal is written through,
// as a move with MOVEFILE_WRITE_THROUGH is.
bool RemoveFileDurably(const std::u16string& path);
// The directory of the running executable, ending in the separator.
std::u16string ExecutableDirectory();
// The names of a directory's entries of every kind, without "." and "..", in the order the
// system delivers them; empty when the directory cannot be read.
std::vector<std::u16string> DirectoryEntries(const std::u16string& directory);

// Reads a whole file. Returns false when it cannot be opened or read.
bool ReadWholeFile(const std::u16string& path, std::string& bytes);

// A file written beside its target under a temporary name and moved into place only by
// Commit, so the target holds either its old content or the whole new content, never a part.
// Destroyed without Commit, it removes the temporary file. Errors throw ledgerix::Error with
// the system's message.
class AtomicFile {
 public:
  explicit AtomicFile(std::u16string target);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  void Write(std::string_view bytes);
  // Flushes, closes and renames over the target.
  void Commit();
  // The same, for a target chosen after the file was begun (beside the first one, so that the
  // rename stays within one file system).
  void CommitAs(const std::u16string& target);
  // Flushes, closes and moves the file to the target only when no entry of that name exists,
  // never replacing one: false when one does, and the file stays ready for another target.
  bool CommitNew(const std::u16string& target);
  const std::u16string& target() const { return target_; }

 private:
  struct Impl;  // the open temporary file, in the host's terms
  std::u16string target_;
  std::unique_ptr<Impl> impl_;
};

// An exclusive lock between processes, held through a lock file that stays in place. The
// constructor waits until no other process holds the lock, for at most `wait` when one is
// given: then it throws LockTimeout. Other errors throw ledgerix::Error.
// The lock stayed held by another process for the whole wait.
class LockTimeout : public Error {
 public:
  using Error::Error;
};

class FileLock {
 public:
  explicit FileLock(const std::u16string& lockPath,
                    std::optional<std::chrono::milliseconds> wait = std::nullopt);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  std::intptr_t handle_ = -1;  // the open lock file, in the host's terms
};

// Writes a whole file through AtomicFile.
void WriteFileAtomically(const std::u16string& path, std::string_view bytes);

// The names of the entries of a directory that match a file-name pattern with "*" and "?",
// letter case ignored; the argument is the directory followed by the pattern.
std::vector<std::u16string> ListaPlikow(const std::u16string& pathAndPattern);

// Wildcard match of a name against a pattern, letter case ignored (the host's directory search
// rule, exposed for tests).
bool PasujeDoWzorca(const std::u16string& name, const std::u16string& pattern);

}  // namespace ledgerix::platform
