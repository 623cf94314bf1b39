/*
 * Turns inventory records into elements one at a time: each record's date and amount overwrite the
 * same holder, which formats both through one text buffer, so an entry is gone once the next is
 * read.
 */
#include "jpk/inventory.h"

#include "jpk/formats.h"
#include "jpk/rows.h"

namespace ledgerix {

void TSpis::Zapisz2XML(TXML& Plik) {
  Plik.AddNode(u"PKPIRSpis", u"typ^G");
  DataJPK(P5A, wartosc_);
  Plik.AddField(u"P_5A", wartosc_, u"");
  KwotaJPK(P5B, wartosc_);
  Plik.AddField(u"P_5B", wartosc_, u"");
  Plik.ParentNode();
}

TSpisy::TSpisy(TUniTable& aTabWierszy) : Wiersz(DzisiejszaData(), 0), TabWierszy(aTabWierszy) {}

bool TSpisy::Zapisz2XML(TXML& Plik) {
  TabWierszy.First();
  while (!TabWierszy.Eof()) {
    Wiersz.Ustaw(TabWierszy.FieldByName(u"P5A").AsDateTime(),
                 TabWierszy.FieldByName(u"P5B").AsCurrency());
    Wiersz.Zapisz2XML(Plik);
    TabWierszy.Next();
  }
  return true;
}

}  // namespace ledgerix
