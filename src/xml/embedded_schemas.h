#pragma once

#include <cstddef>
#include <string_view>

namespace ledgerix::schemas {

// A file compiled into the program: the JPK_PKPIR schemas and the schemas they import, so that
// a run reads no schema file and never needs the network.
struct EmbeddedFile {
  const char* name;  // the file's base name, e.g. "KodyKrajow_v4-1E.xsd"
  const unsigned char* data;
  std::size_t size;

  std::string_view bytes() const { return {reinterpret_cast<const char*>(data), size}; }
};

extern const EmbeddedFile kFiles[];
extern const std::size_t kFileCount;

// The file of that base name, or nullptr.
const EmbeddedFile* FindFile(std::string_view name);

}  // namespace ledgerix::schemas
