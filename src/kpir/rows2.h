#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/types.h"
#include "dbf/table.h"
#include "kpir/rows_k15.h"
#include "xml/document.h"

namespace ledgerix {

// One ledger row of form variant 2: the columns K1 to K15, the text K16A with its amount K16B,
// and the remark K17.
class TWiersz2 : public TWierszK15 {
 public:
  // An empty row: number 0, day 0 (every record read sets its own), empty texts, zero amounts.
  TWiersz2();
  TWiersz2(std::int32_t aK1, DateTime aK2, std::u16string_view aK3, std::u16string_view aK4,
           std::u16string_view aK5, std::u16string_view aK6, Amount aK7, Amount aK8, Amount aK9,
           Amount aK10, Amount aK11, Amount aK12, Amount aK13, Amount aK14, Amount aK15,
           std::u16string_view aK16A, Amount aK16B, std::u16string_view aK17);

  // Assigns all eighteen fields; never fails.
  bool Ustaw(std::int32_t aK1, DateTime aK2, std::u16string_view aK3, std::u16string_view aK4,
             std::u16string_view aK5, std::u16string_view aK6, Amount aK7, Amount aK8, Amount aK9,
             Amount aK10, Amount aK11, Amount aK12, Amount aK13, Amount aK14, Amount aK15,
             std::u16string_view aK16A, Amount aK16B, std::u16string_view aK17);
  // The columns of the rows table that this variant reads, looked up once per walk.
  struct Pola : TWierszK15::Pola {
    explicit Pola(TUniTable& tabela);
    TField &K16A, &K16B, &K17;
  };
  // Reads the current record into the fields, as Ustaw assigns them.
  void Wczytaj(const Pola& pola);

  // Appends the row of one "PKPIRWiersz" element to the batch: "K_1" to "K_15"; when K16B is
  // not zero (negative included), "K_16A" if K16A is not blank and then "K_16B"; then "K_17"
  // when K17 is not blank.
  void Przygotuj(TPaczkaWierszy& paczka);
  // Writes that element. An error of a value passes through before the element is opened; one
  // of the document passes through, leaving it open.
  void Zapisz2XML(TXML& Plik);
  // The attribute list of the row element.
  static constexpr std::u16string_view kAtrybuty = u"typ^G";

  std::u16string K16A;
  Amount K16B = 0;
  std::u16string K17;
};

// The rows writer of form variant 2: one row element per record of the rows table, counted and
// with the "K9" revenue summed ("K16B" is not part of the sum). The table is borrowed and must be
// open.
class TWiersze2 : public TWierszeWspolne<TWiersz2> {
 public:
  using TWierszeWspolne::TWierszeWspolne;
};

}  // namespace ledgerix
