/*
 * Completes a directory text with the path separator, so that names can be appended directly.
 */
#include "app/settings.h"

#include "platform/files.h"
#include "support/text.h"

namespace ledgerix {

std::u16string ZeSeparatorem(const std::u16string& directory) {
  const std::u16string separator(1, platform::PathSeparator());
  return Prawa(directory, 1) == separator ? directory : directory + separator;
}

}  // namespace ledgerix
