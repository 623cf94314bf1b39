/*
 * Fills a count and one or two amounts through Ustaw and writes them as one element; LLKontr, set
 * by the constructors alone, decides in Zapisz2XML whether the second amount appears.
 */
#include "jpk/control.h"

#include "base/unicode.h"
#include "jpk/formats.h"
#include "xml/document.h"

namespace ledgerix {

TSumaCtrl::TSumaCtrl(std::u16string_view aNazwa, std::u16string_view aNazwa1, std::int32_t aLiczba1,
                     std::u16string_view aNazwa2, AmountSum aLiczba2) {
  Ustaw(aNazwa, aNazwa1, aLiczba1, aNazwa2, aLiczba2);
  LLKontr = 2;
}

TSumaCtrl::TSumaCtrl(std::u16string_view aNazwa, std::u16string_view aNazwa1, std::int32_t aLiczba1,
                     std::u16string_view aNazwa2, AmountSum aLiczba2, std::u16string_view aNazwa3,
                     AmountSum aLiczba3) {
  Ustaw(aNazwa, aNazwa1, aLiczba1, aNazwa2, aLiczba2, aNazwa3, aLiczba3);
  LLKontr = 3;
}

// Leaves Nazwa3 and Liczba3 as they were, so an object built with two amounts still writes its
// earlier second one.
bool TSumaCtrl::Ustaw(std::u16string_view aNazwa, std::u16string_view aNazwa1,
                      std::int32_t aLiczba1, std::u16string_view aNazwa2, AmountSum aLiczba2) {
  Nazwa = aNazwa;
  Nazwa1 = aNazwa1;
  Liczba1 = aLiczba1;
  Nazwa2 = aNazwa2;
  Liczba2 = aLiczba2;
  return true;
}

bool TSumaCtrl::Ustaw(std::u16string_view aNazwa, std::u16string_view aNazwa1,
                      std::int32_t aLiczba1, std::u16string_view aNazwa2, AmountSum aLiczba2,
                      std::u16string_view aNazwa3, AmountSum aLiczba3) {
  // The shorter overload sets the shared values; on an object built with one amount, the two set
  // after it are stored but not written.
  Ustaw(aNazwa, aNazwa1, aLiczba1, aNazwa2, aLiczba2);
  Nazwa3 = aNazwa3;
  Liczba3 = aLiczba3;
  return true;
}

bool TSumaCtrl::Zapisz2XML(TXML& Plik) const {
  Plik.AddNode(Nazwa, u"");
  Plik.AddField(Nazwa1, Utf8ToUtf16(std::to_string(Liczba1)), u"");
  Plik.AddField(Nazwa2, SumaJPK(Liczba2), u"");
  if (LLKontr == 3) Plik.AddField(Nazwa3, SumaJPK(Liczba3), u"");
  // Must follow the last field, since the fields go under the element AddNode opened.
  Plik.ParentNode();
  return true;
}

}  // namespace ledgerix
