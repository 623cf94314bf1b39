#pragma once

// Values of a structure's tables read the same way by every structure.

#include <cstdint>
#include <string>
#include <string_view>

#include "dbf/table.h"

namespace ledgerix {

// The purpose of a 2024 structure's document ("CELZLOZ"): the column's number, 1 (a first
// submission) when the column is missing or blank. A value that cannot be read counts as blank,
// and is noted as such.
std::int32_t CelZlozenia(TUniTable& naglowek);

// The text of a column that may be missing; empty when it is.
std::u16string Opcjonalna(TUniTable& tabela, std::u16string_view kolumna);

// A flag column that may be missing: set when it holds true as a logical reads it (T, t, Y, y
// first: "Tak" in a text column too), or the number 1.
bool Flaga(TUniTable& tabela, std::u16string_view kolumna);

}  // namespace ledgerix
