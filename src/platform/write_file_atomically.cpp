/*
 * Replaces a file's contents in one call through an AtomicFile: open, write, commit.
 */
#include "platform/files.h"

namespace ledgerix::platform {

void WriteFileAtomically(const std::u16string& path, std::string_view bytes) {
  AtomicFile file(path);
  file.Write(bytes);
  file.Commit();
}

}  // namespace ledgerix::platform
