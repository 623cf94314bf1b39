#include "kpir/info.h"

#include <cstdint>
#include <string>

#include "jpk/formats.h"
#include "jpk/rows.h"

namespace ledgerix {
namespace {

void DodajKwote(TXML& Plik, std::u16string_view nazwa, Amount kwota, std::u16string& wartosc) {
  KwotaJPK(kwota, wartosc);
  Plik.AddField(nazwa, wartosc, u"");
}

// What both variants write first: on the first record, the element opened and "P_1" to "P_4".
// False, with nothing written, when the table has no record.
bool OtworzIZapiszP1P4(TUniTable& tabela, TXML& Plik, std::u16string& wartosc) {
  tabela.First();
  if (tabela.Eof()) return false;
  Plik.AddNode(u"PKPIRInfo", u"");
  DodajKwote(Plik, u"P_1", tabela.FieldByName(u"P1").AsCurrency(kMiejscaKwoty), wartosc);
  DodajKwote(Plik, u"P_2", tabela.FieldByName(u"P2").AsCurrency(kMiejscaKwoty), wartosc);
  DodajKwote(Plik, u"P_3", tabela.FieldByName(u"P3").AsCurrency(kMiejscaKwoty), wartosc);
  DodajKwote(Plik, u"P_4", tabela.FieldByName(u"P4").AsCurrency(kMiejscaKwoty), wartosc);
  return true;
}

// The leaf name "P_" n followed by the letter.
void NazwaPary(std::int64_t n, char16_t litera, std::u16string& liczba, std::u16string& nazwa) {
  LiczbaTekst(n, liczba);
  nazwa.assign(u"P_");
  nazwa += liczba;
  nazwa.push_back(litera);
}

}  // namespace

bool TInfo::Zapisz2XML(TXML& Plik) {
  std::u16string wartosc, liczba, nazwa;
  if (!OtworzIZapiszP1P4(TabInfo, Plik, wartosc)) return false;
  TabInfo.Next();
  for (std::int64_t n = 5; !TabInfo.Eof(); ++n) {
    NazwaPary(n, u'A', liczba, nazwa);
    DataJPK(TabInfo.FieldByName(u"P5A").AsDateTime(), wartosc);
    Plik.AddField(nazwa, wartosc, u"");
    NazwaPary(n, u'B', liczba, nazwa);
    DodajKwote(Plik, nazwa, TabInfo.FieldByName(u"P5B").AsCurrency(kMiejscaKwoty), wartosc);
    TabInfo.Next();
  }
  Plik.ParentNode();
  return true;
}

bool TInfo2::Zapisz2XML(TXML& Plik) {
  std::u16string wartosc;
  if (!OtworzIZapiszP1P4(TabInfo, Plik, wartosc)) return false;
  Plik.ParentNode();
  return true;
}

}  // namespace ledgerix
