#include "jpk/inventory.h"

#include "jpk/formats.h"
#include "jpk/rows.h"

namespace ledgerix {

bool TSpis::Zapisz2XML(TXML& Plik) {
  bool ok = Plik.AddNode(u"PKPIRSpis", u"typ^G");
  if (ok) {
    DataJPK(P5A, wartosc_);
    ok = Plik.AddField(u"P_5A", wartosc_, u"");
  }
  if (ok) {
    KwotaJPK(P5B, wartosc_);
    ok = Plik.AddField(u"P_5B", wartosc_, u"");
  }
  ok = ok && Plik.ParentNode();
  return ok;
}

TSpisy::TSpisy(TUniTable& aTabWierszy) : Wiersz(DzisiejszaData(), 0), TabWierszy(aTabWierszy) {}

bool TSpisy::Zapisz2XML(TXML& Plik) {
  TabWierszy.First();
  while (!TabWierszy.Eof()) {
    const bool ok = Wiersz.Ustaw(TabWierszy.FieldByName(u"P5A").AsDateTime(),
                                 TabWierszy.FieldByName(u"P5B").AsCurrency()) &&
                    Wiersz.Zapisz2XML(Plik);
    if (!ok) return false;
    TabWierszy.Next();
  }
  return true;
}

}  // namespace ledgerix
