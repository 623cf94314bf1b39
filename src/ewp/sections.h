#pragma once

#include <cstdint>

#include "base/types.h"
#include "dbf/table.h"
#include "rules/consistency.h"

namespace ledgerix {

class TXML;

// The tables of a revenue record of a lump-sum taxpayer, every one open and in the order the
// report reads it.
struct TTabeleEWP {
  TUniTable& Nagl;    // EWNAGL: the period, the purpose and the tax office
  TUniTable& Podm1;   // EWPODM1: the taxpayer
  TUniTable& Wiersz;  // EWWIERSZ: the rows
};

// Writes the sections of the JPK_EWP(4) document under the current element of `Plik` (the
// root), in the order of the schema: "Naglowek" made at `dataWytworzenia`, "Podmiot1", one
// "EWPWiersz" per row and "EWPCtrl" with the rows written and the sum of their revenue (0 and
// 0.00 for a record without rows, which the schema refuses). Texts are read in the character
// standard `standard`. `reguly`, when given, judges the period, the taxpayer's NIP, every row
// and the control section. Errors of the writer, of the tables and of the value formats pass
// through.
void ZapiszSekcjeEWP(TXML& Plik, std::int32_t standard, DateTime dataWytworzenia,
                     DocumentRules* reguly, const TTabeleEWP& tabele);

}  // namespace ledgerix
