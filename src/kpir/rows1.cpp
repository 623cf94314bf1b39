/*
 * Handles ledger rows whose only addition to the shared fifteen columns is one remark. Arguments
 * or the current record fill the fields, and Przygotuj turns them into batch leaves, the base
 * doing the shared part first in each step. Zapisz2XML hands the same preparation to ZapiszJeden,
 * so a row written alone is built like a batched one.
 */
#include "kpir/rows1.h"

namespace ledgerix {

TWiersz::TWiersz() {
  Ustaw(0, 0, {}, {}, {}, {}, 0, 0, 0, 0, 0, 0, 0, 0, 0, {});
}

TWiersz::TWiersz(std::int32_t aK1, DateTime aK2, std::u16string_view aK3, std::u16string_view aK4,
                 std::u16string_view aK5, std::u16string_view aK6, Amount aK7, Amount aK8,
                 Amount aK9, Amount aK10, Amount aK11, Amount aK12, Amount aK13, Amount aK14,
                 Amount aK15, std::u16string_view aK16) {
  Ustaw(aK1, aK2, aK3, aK4, aK5, aK6, aK7, aK8, aK9, aK10, aK11, aK12, aK13, aK14, aK15, aK16);
}

bool TWiersz::Ustaw(std::int32_t aK1, DateTime aK2, std::u16string_view aK3,
                    std::u16string_view aK4, std::u16string_view aK5, std::u16string_view aK6,
                    Amount aK7, Amount aK8, Amount aK9, Amount aK10, Amount aK11, Amount aK12,
                    Amount aK13, Amount aK14, Amount aK15, std::u16string_view aK16) {
  UstawK15(aK1, aK2, aK3, aK4, aK5, aK6, aK7, aK8, aK9, aK10, aK11, aK12, aK13, aK14, aK15);
  K16.assign(aK16);
  return true;
}

TWiersz::Pola::Pola(TUniTable& tabela)
    : TWierszK15::Pola(tabela), K16(tabela.FieldByName(u"K16")) {}

void TWiersz::Wczytaj(const Pola& pola) {
  WczytajK15(pola);
  K16.assign(pola.K16.AsString());
}

void TWiersz::Przygotuj(TPaczkaWierszy& paczka) {
  PrzygotujK15(paczka);
  DodajTekst(paczka, u"K_16", K16, true);
  // K9 goes along as the row's revenue, separately from the K_9 leaf already added.
  paczka.Zamknij(K9);
}

void TWiersz::Zapisz2XML(TXML& Plik) {
  ZapiszJeden(Plik, kElement, kAtrybuty, [this](TPaczkaWierszy& paczka) { Przygotuj(paczka); });
}

}  // namespace ledgerix
