#include "jpk/rows.h"

#include <algorithm>
#include <limits>

#include "base/error.h"
#include "dbf/values.h"
#include "jpk/formats.h"
#include "platform/system.h"
#include "support/text.h"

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
           p.K6.AsString(), p.K7.AsCurrency(), p.K8.AsCurrency(), p.K9.AsCurrency(),
           p.K10.AsCurrency(), p.K11.AsCurrency(), p.K12.AsCurrency(), p.K13.AsCurrency(),
           p.K14.AsCurrency(), p.K15.AsCurrency());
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

void TWierszK15::OtworzIZapiszK15(TXML& Plik) {
  Plik.AddNode(u"PKPIRWiersz", u"typ^G");
  LiczbaTekst(K1, wartosc_);
  Plik.AddField(u"K_1", wartosc_, u"");
  DataJPK(K2, wartosc_);
  Plik.AddField(u"K_2", wartosc_, u"");
  DodajTekst(Plik, u"K_3", K3, false);
  DodajTekst(Plik, u"K_4", K4, false);
  DodajTekst(Plik, u"K_5", K5, false);
  DodajTekst(Plik, u"K_6", K6, false);
  DodajKwote(Plik, u"K_7", K7);
  DodajKwote(Plik, u"K_8", K8);
  DodajKwote(Plik, u"K_9", K9);
  DodajKwote(Plik, u"K_10", K10);
  DodajKwote(Plik, u"K_11", K11);
  DodajKwote(Plik, u"K_12", K12);
  DodajKwote(Plik, u"K_13", K13);
  DodajKwote(Plik, u"K_14", K14);
  DodajKwote(Plik, u"K_15", K15);
}

void TWierszK15::DodajTekst(TXML& Plik, std::u16string_view nazwa, std::u16string_view tekst,
                            bool tylkoNiepusty) {
  Obetnij(tekst, obciety_);
  if (tylkoNiepusty && obciety_.empty()) return;
  TekstXML(obciety_, true, standard_.value_or(ParamStandard), wartosc_);
  Plik.AddField(nazwa, wartosc_, u"");
}

void TWierszK15::DodajKwote(TXML& Plik, std::u16string_view nazwa, Amount kwota) {
  KwotaJPK(kwota, wartosc_);
  Plik.AddField(nazwa, wartosc_, u"");
}

DateTime DzisiejszaData() {
  const platform::LocalTime now = platform::Now();
  return static_cast<DateTime>(dbf::DayNumber(now.year, now.month, now.day));
}

void LiczbaTekst(std::int64_t liczba, std::u16string& out) {
  out.clear();
  // The magnitude as unsigned, so that the lowest number has one too.
  std::uint64_t reszta =
      liczba < 0 ? ~static_cast<std::uint64_t>(liczba) + 1 : static_cast<std::uint64_t>(liczba);
  do {
    out.push_back(static_cast<char16_t>(u'0' + reszta % 10));
    reszta /= 10;
  } while (reszta != 0);
  if (liczba < 0) out.push_back(u'-');
  std::reverse(out.begin(), out.end());
}

void DodajDoSumy(Amount& suma, Amount kwota) {
  constexpr Amount kMax = std::numeric_limits<Amount>::max();
  constexpr Amount kMin = std::numeric_limits<Amount>::min();
  if ((kwota > 0 && suma > kMax - kwota) || (kwota < 0 && suma < kMin - kwota)) {
    throw Error(u"The revenue sum of the ledger rows exceeds the range of an amount");
  }
  suma += kwota;
}

}  // namespace ledgerix
