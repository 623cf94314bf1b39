#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/types.h"
#include "dbf/table.h"
#include "jpk/rows.h"
#include "rules/consistency.h"

namespace ledgerix {

// The part that the ledger rows of both form variants share: the columns K1 to K15, read from
// the rows table and written as the leaves "K_1" to "K_15" of a "PKPIRWiersz" element. The
// holders of the two variants add their own last leaves and end the row themselves.
class TWierszK15 : public TWierszBaza {
 public:
  std::int32_t K1 = 0;
  DateTime K2 = 0;
  std::u16string K3, K4, K5, K6;
  Amount K7 = 0, K8 = 0, K9 = 0, K10 = 0, K11 = 0, K12 = 0, K13 = 0, K14 = 0, K15 = 0;

  // Every ledger row is a "PKPIRWiersz".
  static constexpr std::u16string_view kElement = u"PKPIRWiersz";
  // Hands row `wiersz` of the batch, as it is written, to the rules of the document.
  static void Sprawdz(const TPaczkaWierszy& paczka, std::size_t wiersz, DocumentRules& reguly);

 protected:
  // The columns K1 to K15 of the rows table, looked up by name once per walk; they read the
  // current record whenever they are read.
  struct Pola {
    explicit Pola(TUniTable& tabela);
    TField &K1, &K2, &K3, &K4, &K5, &K6, &K7, &K8, &K9, &K10, &K11, &K12, &K13, &K14, &K15;
  };
  // Reads the columns K1 to K15 of the current record into the fields.
  void WczytajK15(const Pola& pola);

  // Assigns the fifteen fields; texts reuse the storage they already have.
  void UstawK15(std::int32_t aK1, DateTime aK2, std::u16string_view aK3, std::u16string_view aK4,
                std::u16string_view aK5, std::u16string_view aK6, Amount aK7, Amount aK8,
                Amount aK9, Amount aK10, Amount aK11, Amount aK12, Amount aK13, Amount aK14,
                Amount aK15);

  // Starts a row in the batch with the leaves "K_1" to "K_15".
  void PrzygotujK15(TPaczkaWierszy& paczka);
  // Starts a row in the batch with the leaves "K_1" and "K_2" only.
  void PrzygotujK1K2(TPaczkaWierszy& paczka);
  // Appends the amounts "K_7" to "K_15", with "K_9A" after "K_9" and "K_14A" after "K_14" when
  // they are given.
  void PrzygotujK7K15(TPaczkaWierszy& paczka, std::optional<Amount> k9a = std::nullopt,
                      std::optional<Amount> k14a = std::nullopt);
};

}  // namespace ledgerix
