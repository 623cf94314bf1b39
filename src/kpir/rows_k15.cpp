/*
 * Holds what the ledger row variants share: reading K1 to K15, turning them into batch leaves, and
 * passing a batch row to the document rules. Preparation is split into the opening with K_1 and
 * K_2, the texts, and the amounts, so that a variant can put its own leaves between them. The
 * variant closes the row itself after its last leaf. Sprawdz works from the batch's leaves instead
 * of the fields, recognising them by name.
 */
#include "kpir/rows_k15.h"

#include <optional>

#include "jpk/formats.h"

namespace ledgerix {

TWierszK15::Pola::Pola(TUniTable& tabela)
    : K1(tabela.FieldByName(u"K1")),
      K2(tabela.FieldByName(u"K2")),
      K3(tabela.FieldByName(u"K3")),
      K4(tabela.FieldByName(u"K4")),
      K5(tabela.FieldByName(u"K5")),
      K6(tabela.FieldByName(u"K6")),
      K7(tabela.FieldByName(u"K7")),
      K8(tabela.FieldByName(u"K8")),
      K9(tabela.FieldByName(u"K9")),
      K10(tabela.FieldByName(u"K10")),
      K11(tabela.FieldByName(u"K11")),
      K12(tabela.FieldByName(u"K12")),
      K13(tabela.FieldByName(u"K13")),
      K14(tabela.FieldByName(u"K14")),
      K15(tabela.FieldByName(u"K15")) {}

void TWierszK15::WczytajK15(const Pola& p) {
  UstawK15(p.K1.AsInteger(), p.K2.AsDateTime(), p.K3.AsString(), p.K4.AsString(), p.K5.AsString(),
           p.K6.AsString(), p.K7.AsCurrency(kMiejscaKwoty), p.K8.AsCurrency(kMiejscaKwoty),
           p.K9.AsCurrency(kMiejscaKwoty), p.K10.AsCurrency(kMiejscaKwoty),
           p.K11.AsCurrency(kMiejscaKwoty), p.K12.AsCurrency(kMiejscaKwoty),
           p.K13.AsCurrency(kMiejscaKwoty), p.K14.AsCurrency(kMiejscaKwoty),
           p.K15.AsCurrency(kMiejscaKwoty));
}

void TWierszK15::UstawK15(std::int32_t aK1, DateTime aK2, std::u16string_view aK3,
                          std::u16string_view aK4, std::u16string_view aK5, std::u16string_view aK6,
                          Amount aK7, Amount aK8, Amount aK9, Amount aK10, Amount aK11, Amount aK12,
                          Amount aK13, Amount aK14, Amount aK15) {
  K1 = aK1;
  K2 = aK2;
  K3.assign(aK3);
  K4.assign(aK4);
  K5.assign(aK5);
  K6.assign(aK6);
  K7 = aK7;
  K8 = aK8;
  K9 = aK9;
  K10 = aK10;
  K11 = aK11;
  K12 = aK12;
  K13 = aK13;
  K14 = aK14;
  K15 = aK15;
}

// Has to run before any other leaf is added, since it starts the row in the batch. Both values
// pass through wartosc_, so K_1 is added before the date replaces its text.
void TWierszK15::PrzygotujK1K2(TPaczkaWierszy& paczka) {
  paczka.Zacznij();
  LiczbaTekst(K1, wartosc_);
  paczka.Dodaj(u"K_1", wartosc_);
  DataJPK(K2, wartosc_);
  paczka.Dodaj(u"K_2", wartosc_);
}

void TWierszK15::PrzygotujK15(TPaczkaWierszy& paczka) {
  PrzygotujK1K2(paczka);
  DodajTekst(paczka, u"K_3", K3, false);
  DodajTekst(paczka, u"K_4", K4, false);
  DodajTekst(paczka, u"K_5", K5, false);
  DodajTekst(paczka, u"K_6", K6, false);
  PrzygotujK7K15(paczka);
}

// K_7 to K_15 are added unconditionally; only the two extras depend on having a value. An optional
// holding 0 would still be added, so the caller decides what counts as absent.
void TWierszK15::PrzygotujK7K15(TPaczkaWierszy& paczka, std::optional<Amount> k9a,
                                std::optional<Amount> k14a) {
  paczka.DodajKwote(u"K_7", K7);
  paczka.DodajKwote(u"K_8", K8);
  paczka.DodajKwote(u"K_9", K9);
  if (k9a) paczka.DodajKwote(u"K_9A", *k9a);
  paczka.DodajKwote(u"K_10", K10);
  paczka.DodajKwote(u"K_11", K11);
  paczka.DodajKwote(u"K_12", K12);
  paczka.DodajKwote(u"K_13", K13);
  paczka.DodajKwote(u"K_14", K14);
  if (k14a) paczka.DodajKwote(u"K_14A", *k14a);
  paczka.DodajKwote(u"K_15", K15);
}

// Collects one batch row's leaves through two callbacks, one for texts and one for amounts, and
// submits the result after the walk. Leaves that match no case, such as K_5 or K_10, are passed
// over.
void TWierszK15::Sprawdz(const TPaczkaWierszy& paczka, std::size_t wiersz, DocumentRules& reguly) {
  DocumentRules::Row r;
  // A row's leaves are "K_" and a number, sometimes a letter after it: the part after "K_" tells
  // them apart.
  const auto numer = [](std::u16string_view nazwa) {
    // K_12 gives 12 and K_9A gives 9A; a name without the prefix, or with nothing after it, gives
    // an empty view that matches no case.
    return nazwa.size() > 2 && nazwa[0] == u'K' && nazwa[1] == u'_' ? nazwa.substr(2)
                                                                    : std::u16string_view();
  };
  paczka.Liscie(
      wiersz,
      [&r, &numer](std::u16string_view nazwa, std::u16string_view tekst) {
        const std::u16string_view k = numer(nazwa);
        if (k == u"1") {
          // The text is kept beside the parsed number, so the rules receive both.
          r.k1Text = tekst;
          r.k1 = NumerWiersza(tekst);
        } else if (k == u"2") {
          r.k2Text = tekst;
          r.k2 = DzienJPK(tekst);
        } else if (k == u"3B") {
          r.ksef = tekst;
        } else if (k == u"4A") {
          r.country = tekst;
        } else if (k == u"4B") {
          r.taxId = tekst;
        }
      },
      [&r, &numer](std::u16string_view nazwa, Amount kwota) {
        const std::u16string_view k = numer(nazwa);
        // The amounts wanted have one or two characters here, so K_14A and K_16B stop at this
        // line.
        if (k.empty() || k.size() > 2) return;
        // Of the two-character names ending in A only 9A is kept; returning here keeps the letter
        // out of the digit arithmetic below.
        if (k.size() == 2 && k[1] == u'A') {
          if (k[0] == u'9') r.k9a = GroszeKwoty(kwota);
          return;
        }
        Grosze* pole = nullptr;
        // One character counts as its digit, and two starting with 1 as 10 plus the second digit:
        // 7 gives 7, and 12 gives 10 + 2 = 12. Other two-character names become -1 and select no
        // field.
        switch (k.size() == 1 ? k[0] - u'0' : k[0] == u'1' ? 10 + (k[1] - u'0') : -1) {
          case 7:
            pole = &r.k7;
            break;
          case 8:
            pole = &r.k8;
            break;
          case 9:
            pole = &r.k9;
            break;
          case 12:
            pole = &r.k12;
            break;
          case 13:
            pole = &r.k13;
            break;
          case 14:
            pole = &r.k14;
            break;
          default:
            break;
        }
        if (pole != nullptr) *pole = GroszeKwoty(kwota);
      });
  reguly.AddRow(r);
}

}  // namespace ledgerix
