#pragma once

#include <string>
#include <vector>

namespace ledgerix::tools {

// The memo file forms a table's memo columns ("M") point into.
enum class MemoFormat {
  kDbase3,  // .dbt: blocks of 512 bytes, each text ended by 0x1A 0x1A
  kDbase4,  // .dbt: blocks with a mark and a length, block size in the header
  kFoxPro,  // .fpt: blocks of 64 bytes with a type and a length, big-endian
};

// A memo file holding the texts, each from a block of its own. `pointers` gets, for each text,
// the value of its record's memo column: its first block as decimal digits.
std::string MemoFileBytes(MemoFormat format, const std::vector<std::string>& texts,
                          std::vector<std::string>& pointers);

}  // namespace ledgerix::tools
