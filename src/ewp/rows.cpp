/*
 * Carries one record of the revenue rows table into the XML batch and from there to the rules.
 * Wczytaj fills the row's fields through the columns a Pola has looked up, Przygotuj formats those
 * fields into a batch row, and Sprawdz reads that row back out of the batch. The rules therefore
 * judge the text as written, not the table's values.
 */
#include "ewp/rows.h"

#include <cstdint>
#include <optional>
#include <string>

#include "base/decimal.h"
#include "base/unicode.h"
#include "jpk/formats.h"
#include "support/text.h"

namespace ledgerix {

namespace {

// The amount of ten-thousandths as the schema writes a rate: "12.5", "3".
void TekstStawki(Amount stawka, std::u16string& out) {
  out.clear();
  const bool ujemna = stawka < 0;
  // Negated as unsigned, since -stawka would overflow for the least value of a signed type.
  const std::uint64_t modul =
      ujemna ? ~static_cast<std::uint64_t>(stawka) + 1 : static_cast<std::uint64_t>(stawka);
  if (ujemna) out.push_back(u'-');
  out.append(Utf8ToUtf16(std::to_string(modul / kAmountScale)));
  std::uint64_t ulamek = modul % kAmountScale;
  if (ulamek == 0) return;
  out.push_back(u'.');
  // One digit per pass until nothing is left, which drops trailing zeros: for 10500 the remainder
  // 500 gives 0, then 5, so the rate reads "1.05".
  for (std::uint64_t skala = kAmountScale / 10; ulamek != 0; skala /= 10) {
    out.push_back(static_cast<char16_t>(u'0' + ulamek / skala));
    ulamek %= skala;
  }
}

}  // namespace

void StawkaEWP(const TField& pole, std::u16string& out) {
  if (pole.DataType() != 'C') {
    TekstStawki(pole.AsCurrency(), out);
    return;
  }
  const std::u16string_view tekst = ObetnijWidok(pole.AsString());
  std::string liczba = Utf16ToUtf8(tekst);
  for (char& c : liczba) {
    if (c == ',') c = '.';
  }
  Decimal wartosc;
  Amount stawka = 0;
  // "12,50" becomes 125000 and is written "12.5". When either step fails, the text keeps its own
  // comma, since only the copy was changed.
  if (ParseNumber(liczba, wartosc) && ToAmount(wartosc, stawka)) {
    TekstStawki(stawka, out);
  } else {
    out.assign(tekst);
  }
}

// A missing required column raises here, while FindField leaves a null pointer. The members lead
// into the table's own fields, so they serve only while it stays open.
TWierszEWP::Pola::Pola(TUniTable& t)
    : K1(t.FieldByName(u"K1")),
      K2(t.FieldByName(u"K2")),
      K3(t.FieldByName(u"K3")),
      K4(t.FieldByName(u"K4")),
      K5(t.FindField(u"K5")),
      K6(t.FindField(u"K6")),
      K7(t.FindField(u"K7")),
      K8(t.FieldByName(u"K8")),
      K9(t.FieldByName(u"K9")),
      K10(t.FindField(u"K10")) {}

void TWierszEWP::Wczytaj(const Pola& p) {
  K1 = p.K1.AsInteger();
  K2 = p.K2.AsDateTime();
  K3 = p.K3.AsDateTime();
  K4.assign(p.K4.AsString());
  TekstKolumny(p.K5, K5);
  TekstKolumny(p.K6, K6);
  TekstKolumny(p.K7, K7);
  K8 = p.K8.AsCurrency(kMiejscaKwoty);
  StawkaEWP(p.K9, K9);
  TekstKolumny(p.K10, K10);
}

// Several formatters share wartosc_, so each value has to be added before the next is formatted.
// The flag true leaves out a blank leaf.
void TWierszEWP::Przygotuj(TPaczkaWierszy& paczka) {
  paczka.Zacznij();
  LiczbaTekst(K1, wartosc_);
  paczka.Dodaj(u"K_1", wartosc_);
  DataJPK(K2, wartosc_);
  paczka.Dodaj(u"K_2", wartosc_);
  DataJPK(K3, wartosc_);
  paczka.Dodaj(u"K_3", wartosc_);
  DodajTekst(paczka, u"K_4", K4, false);
  DodajTekst(paczka, u"K_5", K5, true);
  DodajTekst(paczka, u"K_6", K6, true);
  DodajTekst(paczka, u"K_7", K7, true);
  paczka.DodajKwote(u"K_8", K8);
  paczka.Dodaj(u"K_9", K9);
  DodajTekst(paczka, u"K_10", K10, true);
  paczka.Zamknij(K8);
}

// The names must match those Przygotuj writes: any other leaf is skipped, and one the batch left
// out keeps the default of its Row member.
void TWierszEWP::Sprawdz(const TPaczkaWierszy& paczka, std::size_t wiersz, DocumentRules& reguly) {
  DocumentRules::Row r;
  paczka.Liscie(
      wiersz,
      [&r](std::u16string_view nazwa, std::u16string_view tekst) {
        if (nazwa == u"K_1") {
          r.k1Text = tekst;
          r.k1 = NumerWiersza(tekst);
        } else if (nazwa == u"K_2") {
          r.k2Text = tekst;
          r.k2 = DzienJPK(tekst);
        } else if (nazwa == u"K_3") {
          r.k3Text = tekst;
          r.k3 = DzienJPK(tekst);
        } else if (nazwa == u"K_5") {
          r.ksef = tekst;
        }
      },
      [&r](std::u16string_view nazwa, Amount kwota) {
        if (nazwa == u"K_8") r.k8 = GroszeKwoty(kwota);
      });
  reguly.AddRow(r);
}

}  // namespace ledgerix
