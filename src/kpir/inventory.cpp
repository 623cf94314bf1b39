/*
 * Turns inventory records into XML one at a time, refilling a single entry holder from the current
 * record before each write.
 */
#include "kpir/inventory.h"

#include "jpk/formats.h"

namespace ledgerix {

void TSpis::Zapisz2XML(TXML& Plik, bool zTypem) {
  Plik.AddNode(u"PKPIRSpis", zTypem ? u"typ^G" : u"");
  DataJPK(P5A, wartosc_);
  Plik.AddField(u"P_5A", wartosc_, u"");
  // This overwrites the formatted date, so P_5A has to be in the document already.
  KwotaJPK(P5B, wartosc_);
  Plik.AddField(u"P_5B", wartosc_, u"");
  Plik.ParentNode();
}

TSpisy::TSpisy(TUniTable& aTabWierszy, bool zTypem)
    : Wiersz(0, 0), TabWierszy(aTabWierszy), ZTypem(zTypem) {}

bool TSpisy::Zapisz2XML(TXML& Plik) {
  TabWierszy.First();
  while (!TabWierszy.Eof()) {
    Wiersz.Ustaw(TabWierszy.FieldByName(u"P5A").AsDateTime(),
                 TabWierszy.FieldByName(u"P5B").AsCurrency(kMiejscaKwoty));
    Wiersz.Zapisz2XML(Plik, ZTypem);
    TabWierszy.Next();
  }
  return true;
}

}  // namespace ledgerix
