#pragma once

#include <string>

namespace ledgerix {

// The directory text with the path separator appended unless it already ends in one.
std::u16string ZeSeparatorem(const std::u16string& directory);

}  // namespace ledgerix
