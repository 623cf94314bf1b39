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

  // Writes one "PKPIRSpis" element (attribute typ="G") with "P_5A" and "P_5B". Each write is
  // attempted only while the earlier ones succeeded; after a failure the element is left open.
  // True when every write succeeded.
  bool Zapisz2XML(TXML& Plik);

  DateTime P5A = 0;
  Amount P5B = 0;

 private:
  std::u16string wartosc_;  // reused for every write
};

// The inventory of form variant 2: one "PKPIRSpis" element per record of the inventory table,
// in the table's order, through one reused entry holder. The table is borrowed and must be
// open. The entries are neither counted nor summed.
class TSpisy {
 public:
  // The holder starts with today's date and the amount 0.
  explicit TSpisy(TUniTable& aTabWierszy);

  // True when every entry was written (an empty table writes nothing and succeeds). An entry
  // that fails ends the walk; those before it stay in the document.
  bool Zapisz2XML(TXML& Plik);

  const TSpis& wiersz() const { return Wiersz; }

 private:
  TSpis Wiersz;
  TUniTable& TabWierszy;
};

}  // namespace ledgerix
