#include "app/report_base.h"

#include <cstdint>

#include "app/data_module.h"
#include "app/report_error.h"
#include "app/settings.h"
#include "base/unicode.h"
#include "dbf/dbf_file.h"
#include "dbf/table.h"
#include "platform/files.h"
#include "support/runlog.h"
#include "support/text.h"

namespace ledgerix {

namespace {

// The text with every letter in upper case, for comparing names whatever their case.
std::u16string Wielkimi(std::u16string text) {
  for (char16_t& c : text) c = WielkaLitera(c);
  return text;
}

// More digits than this are no counter the naming can continue.
constexpr std::size_t kMaxCounterDigits = 9;

// The counter of a listed name, or -1 when what is left after removing the prefix and ".xml" is
// not a decimal number (a stray copy, a name of another kind).
std::int64_t Licznik(const std::u16string& nazwa, const std::u16string& prefiksWielkimi) {
  std::u16string reszta = Zamien(Wielkimi(nazwa), u".XML", u"");
  if (!prefiksWielkimi.empty()) reszta = Zamien(reszta, prefiksWielkimi, u"");
  std::size_t start = 0;
  while (start < reszta.size() && reszta[start] == u'0') ++start;
  if (start == reszta.size()) return 0;  // nothing left: no counter
  if (reszta.size() - start > kMaxCounterDigits) return -1;
  std::int64_t value = 0;
  for (std::size_t i = start; i < reszta.size(); ++i) {
    if (reszta[i] < u'0' || reszta[i] > u'9') return -1;
    value = value * 10 + (reszta[i] - u'0');
  }
  return value;
}

}  // namespace

bool OtworzBaze(TLogFile& log, TUniTable& tabela, const std::u16string& plik,
                const std::u16string& kolumna, const std::u16string& sciezka) {
  try {
    tabela.Close();
    tabela.IndexFieldNames = kolumna;
    tabela.Open();
    return true;
  } catch (const std::exception& e) {
    std::u16string opis = u"Baza " + plik + u" w katalogu:|" + sciezka;
    if (const auto* uszkodzenie = dynamic_cast<const dbf::TableDamage*>(&e))
      opis += u"|" + uszkodzenie->reason();
    ZalogujBlad(log, BladRaportu(u"Otwieranie bazy " + plik, NrBledu::kOtwarcieBazy, opis, {}));
    return false;
  }
}

TRaport::TRaport(const TKontekst& kontekst, const std::u16string& IdentNazwy)
    : Kontekst(kontekst),
      Sciezka(kontekst.Parametry.Sciezka),
      KatDocelowy(ZeSeparatorem(kontekst.Parametry.KatDocelowy)),
      Podkatalog(ZeSeparatorem(kontekst.Parametry.Podkatalog)),
      PodkatalogPoprawny(kontekst.Parametry.Podkatalog.empty() ||
                         platform::IsSingleName(kontekst.Parametry.Podkatalog)),
      IdentNazwyPliku(IdentNazwy) {
  NazwaPliku = DajNazwePliku(IdentNazwy);
}

std::u16string TRaport::DajNazwePliku(const std::u16string& IdentNazwy) const {
  const std::u16string separator(1, platform::PathSeparator());
  const std::vector<std::u16string> nazwy =
      platform::ListaPlikow(KatDocelowy + Podkatalog + separator + IdentNazwy + u"*.xml");
  const std::u16string prefiks = Wielkimi(IdentNazwy);
  std::int64_t najwyzszy = 0;
  for (const std::u16string& nazwa : nazwy) {
    const std::int64_t licznik = Licznik(nazwa, prefiks);
    if (licznik > najwyzszy) najwyzszy = licznik;
  }
  // Three digits while they suffice; a larger counter is written in full, so the name never
  // repeats an earlier one.
  const std::u16string numer = Utf8ToUtf16(std::to_string(najwyzszy + 1));
  return IdentNazwy + (numer.size() < 3 ? DopelnijLewa(numer, 3, u"0") : numer) + u".xml";
}

bool TRaport::Polacz() {
  Polaczenie = false;
  if (Sciezka.empty()) return false;
  try {
    Tfmdm& modul = Kontekst.dm;
    modul.mdConnect.Database = Sciezka;
    // Tables that name no code page are decoded in the standard's own, so that every character
    // they hold, not only the Polish letters, arrives as itself.
    modul.mdConnect.DefaultCodePage = StronaKodowaStandardu(Kontekst.Parametry.Standard);
    modul.mdConnect.Connect();
    Polaczenie = true;
  } catch (const std::exception&) {
    ZalogujBlad(Kontekst.Log,
                BladRaportu(u"Otwieranie baz danych", NrBledu::kPolaczenie,
                            u"Nieudane połączenie z bazami w katalogu |" + Sciezka, {}));
  }
  return Polaczenie;
}

bool TRaport::OtworzBazyGlowne(const std::u16string& Modul2) {
  if (!Polaczenie) return false;
  bool wynik = true;
  Tfmdm& modul = Kontekst.dm;
  const auto otworz = [&](TUniTable& tabela, const std::u16string& nazwa,
                          const std::u16string& kolumna) {
    tabela.Close();
    tabela.TableName = Modul2 + nazwa;
    return OtworzBaze(Kontekst.Log, tabela, Modul2 + nazwa + u".dbf", kolumna, Sciezka);
  };
  wynik = otworz(modul.mdNagl, u"NAGL", u"DWYTW") && otworz(modul.mdPodm1, u"PODM1", u"NAZWA");
  BazyOtwarte = wynik;
  return BazyOtwarte;
}

void TRaport::ZamknijBazyGlowne() {
  if (!BazyOtwarte) return;
  Tfmdm& modul = Kontekst.dm;
  modul.mdNagl.Close();
  modul.mdPodm1.Close();
}

void TRaport::Rozlacz() {
  if (!Polaczenie) return;
  Kontekst.dm.mdConnect.Disconnect();
  Polaczenie = false;
}

}  // namespace ledgerix
