#pragma once

#include <string>

namespace ledgerix {

// An amount as a document writes it, in hundredths of a złoty. 128 bits hold every value the
// schema's amount type allows (18 digits) and the sum of more of them than any file can hold, so
// neither a value nor a total ever leaves the range.
__extension__ typedef __int128 Grosze;

// "-1234.56": sign, whole złoty without separators, two decimals.
std::u16string GroszeText(Grosze amount);

}  // namespace ledgerix
