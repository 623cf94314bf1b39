#include "jpk/info.h"

#include <cstdint>
#include <string>

#include "jpk/formats.h"
#include "jpk/rows.h"
#include "support/runlog.h"

namespace ledgerix {
namespace {

bool DodajKwote(TXML& Plik, std::u16string_view nazwa, Amount kwota, std::u16string& wartosc) {
  KwotaJPK(kwota, wartosc);
  return Plik.AddField(nazwa, wartosc, u"");
}

// What both variants write first: on the first record, the element opened and "P_1" to "P_4".
// An empty table is logged and writes nothing. True when every write succeeded.
bool OtworzIZapiszP1P4(TUniTable& tabela, TXML& Plik, std::u16string& wartosc) {
  tabela.First();
  if (tabela.Eof()) {
    if (Log != nullptr) {
      Log->addLog(u"Tworzenie węzła PKPIRInfo", 1205, u"Baza: " + tabela.TableName, true);
    }
    return false;
  }
  bool ok = Plik.AddNode(u"PKPIRInfo", u"");
  ok = ok && DodajKwote(Plik, u"P_1", tabela.FieldByName(u"P1").AsCurrency(), wartosc);
  ok = ok && DodajKwote(Plik, u"P_2", tabela.FieldByName(u"P2").AsCurrency(), wartosc);
  ok = ok && DodajKwote(Plik, u"P_3", tabela.FieldByName(u"P3").AsCurrency(), wartosc);
  ok = ok && DodajKwote(Plik, u"P_4", tabela.FieldByName(u"P4").AsCurrency(), wartosc);
  return ok;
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
  bool ok = OtworzIZapiszP1P4(TabInfo, Plik, wartosc);
  if (ok) {
    TabInfo.Next();
    for (std::int64_t n = 5; ok && !TabInfo.Eof(); ++n) {
      NazwaPary(n, u'A', liczba, nazwa);
      DataJPK(TabInfo.FieldByName(u"P5A").AsDateTime(), wartosc);
      ok = Plik.AddField(nazwa, wartosc, u"");
      if (ok) {
        NazwaPary(n, u'B', liczba, nazwa);
        ok = DodajKwote(Plik, nazwa, TabInfo.FieldByName(u"P5B").AsCurrency(), wartosc);
      }
      if (ok) TabInfo.Next();
    }
  }
  ok = ok && Plik.ParentNode();
  return ok;
}

bool TInfo2::Zapisz2XML(TXML& Plik) {
  std::u16string wartosc;
  bool ok = OtworzIZapiszP1P4(TabInfo, Plik, wartosc);
  ok = ok && Plik.ParentNode();
  return ok;
}

}  // namespace ledgerix
