#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/types.h"
#include "dbf/table.h"
#include "jpk/rows.h"
#include "rules/consistency.h"

namespace ledgerix {

// The rate of a row as the schema lists the rates ("17", "12.5", "3"): from a number column its
// value, from a text column the text trimmed with a decimal comma read as a point, either written
// without trailing zeros or point. A text that is no number is written trimmed, as read, for the
// schema check to judge.
void StawkaEWP(const TField& pole, std::u16string& out);

// One row of the revenue record: the columns K1 to K10 of the rows table, written as the leaves
// "K_1" to "K_10" of an "EWPWiersz" element.
class TWierszEWP : public TWierszBaza {
 public:
  // The columns of the rows table, looked up once per walk. K5, K6, K7 and K10 may be missing:
  // they read as blank.
  struct Pola {
    explicit Pola(TUniTable& tabela);
    TField &K1, &K2, &K3, &K4;
    TField *K5, *K6, *K7;
    TField &K8, &K9;
    TField* K10;
  };
  // Reads the current record into the fields.
  void Wczytaj(const Pola& pola);

  // Appends the row to the batch: "K_1" to "K_4"; "K_5", "K_6" and "K_7" each when not blank;
  // "K_8", "K_9"; "K_10" when not blank. The row's revenue is K8.
  void Przygotuj(TPaczkaWierszy& paczka);

  static constexpr std::u16string_view kElement = u"EWPWiersz";
  static constexpr std::u16string_view kAtrybuty = u"";
  // Hands row `wiersz` of the batch, as it is written, to the rules of the document.
  static void Sprawdz(const TPaczkaWierszy& paczka, std::size_t wiersz, DocumentRules& reguly);

  std::int32_t K1 = 0;
  DateTime K2 = 0, K3 = 0;
  std::u16string K4, K5, K6, K7;
  Amount K8 = 0;
  std::u16string K9, K10;
};

// The rows writer of the revenue record: one "EWPWiersz" per record, counted, with the "K8"
// revenue summed. The table is borrowed and must be open.
class TWierszeEWP : public TWierszeWspolne<TWierszEWP> {
 public:
  using TWierszeWspolne::TWierszeWspolne;
};

}  // namespace ledgerix
