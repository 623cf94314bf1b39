#include "jpk/subject3.h"

#include "jpk/formats.h"
#include "support/text.h"
#include "xml/document.h"

namespace ledgerix {

namespace {

// A text as the document holds it: trimmed, in the document's letters. An optional one is left
// out when it trims to nothing.
void Pole(TXML& Plik, std::u16string_view nazwa, const std::u16string& wartosc,
          std::int32_t standard, bool opcjonalne = false) {
  const std::u16string obciety = Obetnij(wartosc);
  if (opcjonalne && obciety.empty()) return;
  Plik.AddField(nazwa, TekstXML(obciety, true, standard), u"");
}

}  // namespace

TPodmiot3::TPodmiot3(std::u16string_view aNIP, std::u16string_view aNazwa,
                     std::u16string_view aImie, std::u16string_view aNazwisko,
                     DateTime aDataUrodzenia, std::u16string_view aEmail,
                     std::u16string_view aTelefon, bool aKasowy, bool aRolnik)
    : NIP(aNIP),
      Nazwa(aNazwa),
      Imie(aImie),
      Nazwisko(aNazwisko),
      DataUrodzenia(aDataUrodzenia),
      Email(aEmail),
      Telefon(aTelefon),
      Kasowy(aKasowy),
      Rolnik(aRolnik) {}

bool TPodmiot3::Zapisz2XML(TXML& Plik) const {
  const std::int32_t standard = Standard;
  Plik.AddNode(u"Podmiot1", u"rola^Podatnik");
  // The person's identification is typed by the common structures ("etd"), the organisation's
  // by the form's own namespace.
  if (!Obetnij(Nazwisko).empty()) {
    Plik.AddNode(u"OsobaFizyczna", u"");
    Plik.AddField(u"etd:NIP", NIPJPK(NIP), u"");
    Pole(Plik, u"etd:ImiePierwsze", Imie, standard);
    Pole(Plik, u"etd:Nazwisko", Nazwisko, standard);
    Plik.AddField(u"etd:DataUrodzenia", DataJPK(DataUrodzenia), u"");
  } else {
    Plik.AddNode(u"OsobaNiefizyczna", u"");
    Plik.AddField(u"NIP", NIPJPK(NIP), u"");
    Pole(Plik, u"PelnaNazwa", Nazwa, standard);
  }
  Pole(Plik, u"Email", Email, standard, true);
  Pole(Plik, u"Telefon", Telefon, standard, true);
  Plik.ParentNode();
  if (Kasowy) Plik.AddField(u"Kasowy_PIT", u"1", u"");
  if (Rolnik) Plik.AddField(u"Rolnik_PIT", u"1", u"");
  Plik.ParentNode();
  return true;
}

}  // namespace ledgerix
