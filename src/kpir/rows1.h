#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/types.h"
#include "dbf/table.h"
#include "kpir/rows_k15.h"
#include "xml/document.h"

namespace ledgerix {

// One ledger row of form variant 1: the columns K1 to K15 and the remark K16.
class TWiersz : public TWierszK15 {
 public:
  // An empty row: number 0, day 0 (every record read sets its own), empty texts, zero amounts.
  TWiersz();
  TWiersz(std::int32_t aK1, DateTime aK2, std::u16string_view aK3, std::u16string_view aK4,
          std::u16string_view aK5, std::u16string_view aK6, Amount aK7, Amount aK8, Amount aK9,
          Amount aK10, Amount aK11, Amount aK12, Amount aK13, Amount aK14, Amount aK15,
          std::u16string_view aK16);

  // Assigns all sixteen fields; never fails.
  bool Ustaw(std::int32_t aK1, DateTime aK2, std::u16string_view aK3, std::u16string_view aK4,
             std::u16string_view aK5, std::u16string_view aK6, Amount aK7, Amount aK8, Amount aK9,
             Amount aK10, Amount aK11, Amount aK12, Amount aK13, Amount aK14, Amount aK15,
             std::u16string_view aK16);
  // The columns of the rows table that this variant reads, looked up once per walk.
  struct Pola : TWierszK15::Pola {
    explicit Pola(TUniTable& tabela);
    TField& K16;
  };
  // Reads the current record into the fields, as Ustaw assigns them.
  void Wczytaj(const Pola& pola);

  // Appends the row of one "PKPIRWiersz" element to the batch: "K_1" to "K_15", then "K_16"
  // when the remark is not blank.
  void Przygotuj(TPaczkaWierszy& paczka);
  // Writes that element. An error of a value passes through before the element is opened; one
  // of the document passes through, leaving it open.
  void Zapisz2XML(TXML& Plik);
  // The attribute list of the row element.
  static constexpr std::u16string_view kAtrybuty = u"typ^G";

  std::u16string K16;
};

// The rows writer of form variant 1: one row element per record of the rows table, counted and
// with the "K9" revenue summed. The table is borrowed and must be open.
class TWiersze : public TWierszeWspolne<TWiersz> {
 public:
  using TWierszeWspolne::TWierszeWspolne;
};

}  // namespace ledgerix
