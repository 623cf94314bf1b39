/*
 * Builds the UTF-8 what() text before message is moved into message_.
 */
#include "base/error.h"

#include "base/unicode.h"

namespace ledgerix {

Error::Error(std::u16string message)
    : std::runtime_error(Utf16ToUtf8(message)), message_(std::move(message)) {}

}  // namespace ledgerix
