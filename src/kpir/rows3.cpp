/*
 * Handles ledger rows of a wider layout by mapping its columns onto the fields of the shared base.
 * Pola settles which column serves each value, Wczytaj copies the current record through it, and
 * Przygotuj adds the leaves in document order. The base's K3, K4 and K5 are written here under
 * other names, so reading and writing must keep the same mapping.
 */
#include "kpir/rows3.h"

#include "jpk/formats.h"

namespace ledgerix {

namespace {

// The column of this variant, or else the one of variant 2 that holds the same value.
TField& Kolumna(TUniTable& tabela, std::u16string_view nazwa, std::u16string_view zastepcza) {
  if (TField* pole = tabela.FindField(nazwa)) return *pole;
  return tabela.FieldByName(zastepcza);
}

}  // namespace

TWiersz3::Pola::Pola(TUniTable& t)
    : K1(t.FieldByName(u"K1")),
      K2(t.FieldByName(u"K2")),
      K3A(Kolumna(t, u"K3A", u"K3")),
      K3B(t.FindField(u"K3B")),
      K4A(t.FindField(u"K4A")),
      K4B(t.FindField(u"K4B")),
      K5A(Kolumna(t, u"K5A", u"K4")),
      K5B(Kolumna(t, u"K5B", u"K5")),
      K6(t.FieldByName(u"K6")),
      K7(t.FieldByName(u"K7")),
      K8(t.FieldByName(u"K8")),
      K9(t.FieldByName(u"K9")),
      K9A(t.FindField(u"K9A")),
      K10(t.FieldByName(u"K10")),
      K11(t.FieldByName(u"K11")),
      K12(t.FieldByName(u"K12")),
      K13(t.FieldByName(u"K13")),
      K14(t.FieldByName(u"K14")),
      K14A(t.FindField(u"K14A")),
      K15(t.FieldByName(u"K15")),
      K16A(t.FieldByName(u"K16A")),
      K16B(t.FieldByName(u"K16B")),
      K17(t.FieldByName(u"K17")) {}

void TWiersz3::Wczytaj(const Pola& p) {
  // The arguments are positional: K3A lands in K3, K5A in K4 and K5B in K5. The similarly named
  // K4A and K4B are separate fields, read below.
  UstawK15(p.K1.AsInteger(), p.K2.AsDateTime(), p.K3A.AsString(), p.K5A.AsString(),
           p.K5B.AsString(), p.K6.AsString(), p.K7.AsCurrency(kMiejscaKwoty),
           p.K8.AsCurrency(kMiejscaKwoty), p.K9.AsCurrency(kMiejscaKwoty),
           p.K10.AsCurrency(kMiejscaKwoty), p.K11.AsCurrency(kMiejscaKwoty),
           p.K12.AsCurrency(kMiejscaKwoty), p.K13.AsCurrency(kMiejscaKwoty),
           p.K14.AsCurrency(kMiejscaKwoty), p.K15.AsCurrency(kMiejscaKwoty));
  TekstKolumny(p.K3B, K3B);
  TekstKolumny(p.K4A, K4A);
  TekstKolumny(p.K4B, K4B);
  // The zero stored for a missing column keeps the leaf out later, and it clears whatever an
  // earlier record left in the field.
  K9A = p.K9A != nullptr ? p.K9A->AsCurrency(kMiejscaKwoty) : 0;
  K14A = p.K14A != nullptr ? p.K14A->AsCurrency(kMiejscaKwoty) : 0;
  K16A.assign(p.K16A.AsString());
  K16B = p.K16B.AsCurrency(kMiejscaKwoty);
  K17.assign(p.K17.AsString());
}

void TWiersz3::Przygotuj(TPaczkaWierszy& paczka) {
  PrzygotujK1K2(paczka);
  DodajTekst(paczka, u"K_3A", K3, false);
  DodajTekst(paczka, u"K_3B", K3B, true);
  DodajTekst(paczka, u"K_4A", K4A, true);
  DodajTekst(paczka, u"K_4B", K4B, true);
  DodajTekst(paczka, u"K_5A", K4, false);
  DodajTekst(paczka, u"K_5B", K5, false);
  DodajTekst(paczka, u"K_6", K6, false);
  // Amounts are read as written, so one that is written 0.00 is 0.
  const std::optional<Amount> k9a = K9A != 0 ? std::optional<Amount>(K9A) : std::nullopt;
  // Both extras are handed over because their leaves belong in the middle of the amounts. A K14A
  // of 0 leaves K_14A out, while -1.00 writes it.
  PrzygotujK7K15(paczka, k9a, K14A != 0 ? std::optional<Amount>(K14A) : std::nullopt);
  if (K16B != 0) {
    DodajTekst(paczka, u"K_16A", K16A, true);
    paczka.DodajKwote(u"K_16B", K16B);
  }
  DodajTekst(paczka, u"K_17", K17, true);
  // The same optional as for the leaf goes in here, so the second revenue is passed on exactly
  // when K_9A was added.
  paczka.Zamknij(K9, k9a);
}

void TWiersz3::Zapisz2XML(TXML& Plik) {
  ZapiszJeden(Plik, kElement, kAtrybuty, [this](TPaczkaWierszy& paczka) { Przygotuj(paczka); });
}

}  // namespace ledgerix
