#pragma once

#include <cstdint>
#include <functional>

#include "base/types.h"
#include "dbf/table.h"
#include "rules/consistency.h"

namespace ledgerix {

class TXML;

// Every section's Create-like setters and its Zapisz2XML return bool, as the section interface
// that integrators know has them; here they are always true (but an empty info table's), since
// a failure is raised as an error instead.

// The tables of the ledger that the sections of its document are read from, every one open and
// in the order the report reads it.
struct TTabeleKPIR {
  TUniTable& Nagl;    // the header: the period, the currency and the tax office
  TUniTable& Podm1;   // the taxpayer
  TUniTable& Info;    // "PKPIRInfo"
  TUniTable& Spis;    // the inventory, read in form variants 2 and 3 only
  TUniTable& Wiersz;  // the ledger rows
};

// Called when the info table has no record and "PKPIRInfo" is therefore left out, with that
// table, before any later section is written.
using TBrakInfo = std::function<void(const TUniTable& tabInfo)>;

// What the sections take from the run.
struct TKontekstSekcji {
  std::int32_t warForm = 1;      // the form variant
  std::int32_t standard = 3;     // the character standard of the ledger's texts
  DateTime dataWytworzenia = 0;  // when the document is made
  TBrakInfo brakInfo;            // may be empty
  // The rules of the document's consistency, handed every value they judge as it is written;
  // none when null.
  DocumentRules* reguly = nullptr;
};

// Writes the sections of the JPK_PKPIR document of form variant `warForm` under the current
// element of `Plik` (the root), in the order of the schema: "Naglowek" made at
// `dataWytworzenia`, "Podmiot1", "PKPIRInfo", in variants 2 and 3 one "PKPIRSpis" per inventory
// entry, one "PKPIRWiersz" per ledger row and, when the rows table has records, "PKPIRCtrl" with
// the rows written and the sum of their revenue (in variant 3 also the sum of the second revenue
// when a row wrote one). A variant other than 1, 2 and 3 is written with the sections of
// variant 1. Errors of the writer, of the tables and of the value formats pass through.
// `reguly`, when given, judges the period, the taxpayer's NIP, every row and the control section.
void ZapiszSekcjeKPIR(TXML& Plik, const TKontekstSekcji& kontekst, const TTabeleKPIR& tabele);

}  // namespace ledgerix
