/*
 * Handles ledger rows that extend the shared fifteen columns with a text and amount pair and a
 * remark. Fields are filled by Ustaw or, from the current record, by Wczytaj, and Przygotuj
 * appends them to a batch in document order. The amount decides whether the pair is written at
 * all. Zapisz2XML runs the same preparation through ZapiszJeden for a single element.
 */
#include "kpir/rows2.h"

#include "jpk/formats.h"

namespace ledgerix {

TWiersz2::TWiersz2() {
  Ustaw(0, 0, {}, {}, {}, {}, 0, 0, 0, 0, 0, 0, 0, 0, 0, {}, 0, {});
}

TWiersz2::TWiersz2(std::int32_t aK1, DateTime aK2, std::u16string_view aK3, std::u16string_view aK4,
                   std::u16string_view aK5, std::u16string_view aK6, Amount aK7, Amount aK8,
                   Amount aK9, Amount aK10, Amount aK11, Amount aK12, Amount aK13, Amount aK14,
                   Amount aK15, std::u16string_view aK16A, Amount aK16B, std::u16string_view aK17) {
  Ustaw(aK1, aK2, aK3, aK4, aK5, aK6, aK7, aK8, aK9, aK10, aK11, aK12, aK13, aK14, aK15, aK16A,
        aK16B, aK17);
}

bool TWiersz2::Ustaw(std::int32_t aK1, DateTime aK2, std::u16string_view aK3,
                     std::u16string_view aK4, std::u16string_view aK5, std::u16string_view aK6,
                     Amount aK7, Amount aK8, Amount aK9, Amount aK10, Amount aK11, Amount aK12,
                     Amount aK13, Amount aK14, Amount aK15, std::u16string_view aK16A, Amount aK16B,
                     std::u16string_view aK17) {
  UstawK15(aK1, aK2, aK3, aK4, aK5, aK6, aK7, aK8, aK9, aK10, aK11, aK12, aK13, aK14, aK15);
  K16A.assign(aK16A);
  K16B = aK16B;
  K17.assign(aK17);
  return true;
}

TWiersz2::Pola::Pola(TUniTable& tabela)
    : TWierszK15::Pola(tabela),
      K16A(tabela.FieldByName(u"K16A")),
      K16B(tabela.FieldByName(u"K16B")),
      K17(tabela.FieldByName(u"K17")) {}

void TWiersz2::Wczytaj(const Pola& pola) {
  WczytajK15(pola);
  K16A.assign(pola.K16A.AsString());
  K16B = pola.K16B.AsCurrency(kMiejscaKwoty);
  K17.assign(pola.K17.AsString());
}

void TWiersz2::Przygotuj(TPaczkaWierszy& paczka) {
  PrzygotujK15(paczka);
  // A zero amount drops the text too: K16A "abc" with K16B 0 writes neither leaf, while -5.00 with
  // a blank text writes K_16B alone.
  if (K16B != 0) {
    DodajTekst(paczka, u"K_16A", K16A, true);
    paczka.DodajKwote(u"K_16B", K16B);
  }
  DodajTekst(paczka, u"K_17", K17, true);
  // Only K9 is given as revenue, so K16B stays out of the total.
  paczka.Zamknij(K9);
}

void TWiersz2::Zapisz2XML(TXML& Plik) {
  ZapiszJeden(Plik, kElement, kAtrybuty, [this](TPaczkaWierszy& paczka) { Przygotuj(paczka); });
}

}  // namespace ledgerix
