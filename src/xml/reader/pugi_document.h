#pragma once

#include <memory>
#include <string_view>

#include "xml/loaded_document.h"

namespace ledgerix {

// Parses the bytes of the document `path` (named in the error when they do not parse).
// Comments, processing instructions and the document type are kept as nodes; text that is only
// whitespace between elements is not.
std::unique_ptr<LoadedDocument> ParseDocument(std::string_view bytes, std::u16string_view path);

}  // namespace ledgerix
