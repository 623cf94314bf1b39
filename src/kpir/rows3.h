#pragma once

#include <string>
#include <string_view>

#include "base/types.h"
#include "dbf/table.h"
#include "kpir/rows_k15.h"
#include "xml/document.h"

namespace ledgerix {

// One ledger row of form variant 3. The fields K1 to K15 of the base hold K_1 to K_15 with K3 the
// document number ("K_3A"), K4 the counterparty ("K_5A") and K5 its address ("K_5B"); the
// variant adds the KSeF number, the counterparty's country code and tax identifier, the second
// revenue K9A and the second cost K14A, and writes K16A, K16B and K17 as variant 2 does.
class TWiersz3 : public TWierszK15 {
 public:
  // The columns of the rows table that this variant reads, looked up once per walk. A column of
  // this variant wins; where the table lacks it, the column of variant 2 that holds the same
  // value serves (K3 for K3A, K4 for K5A, K5 for K5B), whatever either holds. The columns that
  // only this variant has may be missing: they read as blank.
  struct Pola {
    explicit Pola(TUniTable& tabela);
    TField &K1, &K2, &K3A;
    TField *K3B, *K4A, *K4B;
    TField &K5A, &K5B, &K6, &K7, &K8, &K9;
    TField* K9A;
    TField &K10, &K11, &K12, &K13, &K14;
    TField* K14A;
    TField &K15, &K16A, &K16B, &K17;
  };
  // Reads the current record into the fields.
  void Wczytaj(const Pola& pola);

  // Appends the row of one "PKPIRWiersz" element to the batch: "K_1", "K_2", "K_3A"; "K_3B",
  // "K_4A" and "K_4B" each when not blank; "K_5A", "K_5B", "K_6"; "K_7" to "K_15" with "K_9A"
  // after "K_9" and "K_14A" after "K_14" each when it is not written as 0.00; then "K_16A",
  // "K_16B" and "K_17" as variant 2. The row's revenue is K9, and K9A when it was written.
  void Przygotuj(TPaczkaWierszy& paczka);
  // Writes that element. An error of a value passes through before the element is opened; one
  // of the document passes through, leaving it open.
  void Zapisz2XML(TXML& Plik);
  // The row element of this variant has no attribute.
  static constexpr std::u16string_view kAtrybuty = u"";

  std::u16string K3B, K4A, K4B;
  Amount K9A = 0, K14A = 0;
  std::u16string K16A;
  Amount K16B = 0;
  std::u16string K17;
};

// The rows writer of form variant 3: one row element per record of the rows table, counted, with
// the "K9" revenue summed and the "K9A" revenue of the rows that wrote it summed apart. The table
// is borrowed and must be open.
class TWiersze3 : public TWierszeWspolne<TWiersz3> {
 public:
  using TWierszeWspolne::TWierszeWspolne;
};

}  // namespace ledgerix
