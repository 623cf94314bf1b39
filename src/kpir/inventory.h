#pragma once

#include <string>

#include "base/types.h"
#include "dbf/table.h"
#include "xml/document.h"

namespace ledgerix {

// One inventory entry of form variant 2: its date and its amount.
class TSpis {
 public:
  TSpis(DateTime aP5A, Amount aP5B) { Ustaw(aP5A, aP5B); }

  // Assigns both fields; never fails.
  bool Ustaw(DateTime aP5A, Amount aP5B) {
    P5A = aP5A;
    P5B = aP5B;
    return true;
  }

  // Writes one "PKPIRSpis" element (with `zTypem`, the attribute typ="G") with "P_5A" and
  // "P_5B" and closes it again. Errors of the writer and of the value formats pass through,
  // leaving it open.
  void Zapisz2XML(TXML& Plik, bool zTypem = true);

  DateTime P5A = 0;
  Amount P5B = 0;

 private:
  std::u16string wartosc_;  // reused for every write
};

// The inventory of form variants 2 and 3: one "PKPIRSpis" element per record of the inventory
// table, in the table's order, through one reused entry holder. The table is borrowed and must
// be open. The entries are neither counted nor summed.
class TSpisy {
 public:
  // The holder starts with day 0 and the amount 0 (every entry read sets its own). Without `zTypem`
  // (variant 3) the elements have no attribute.
  explicit TSpisy(TUniTable& aTabWierszy, bool zTypem = true);

  // Writes every entry; always true (an empty table writes nothing). An error of an entry ends
  // the walk and passes through; the entries before it stay in the document.
  bool Zapisz2XML(TXML& Plik);

  const TSpis& wiersz() const { return Wiersz; }

 private:
  TSpis Wiersz;
  TUniTable& TabWierszy;
  bool ZTypem;
};

}  // namespace ledgerix
