#pragma once

#include <cstdint>
#include <string>

namespace ledgerix {

// An amount as a document writes it, in hundredths of a złoty. 128 bits hold every value the
// schema's amount type allows (18 digits) and the sum of more of them than any file can hold, so
// neither a value nor a total ever leaves the range.
__extension__ typedef __int128 Grosze;

// "-1234.56": sign, whole złoty without separators, two decimals.
std::u16string GroszeText(Grosze amount);

// `amount` at a rate of `basisPoints` hundredths of a per cent (1700 for 17%, 1250 for 12.5%),
// rounded to the grosz half away from zero: a half grosz and more goes up in magnitude, as the
// tax ordinance rounds tax amounts (art. 63: 50 grosze and more up to the next złoty) and as a
// taxpayer reckons by hand; half to even is a convention of banks and statistics that no Polish
// tax rule uses. Away from zero rather than towards plus infinity, so that a correction below
// zero takes off exactly what the same amount above zero gave.
// REQUIRES: 0 <= basisPoints <= 10000 (the product stays within 128 bits for any amount a file
// can sum to).
Grosze AtRate(Grosze amount, std::int64_t basisPoints);

}  // namespace ledgerix
