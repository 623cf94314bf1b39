/*
 * Turns three open tables into consecutive XML sections, each written before the next is begun.
 * The rows writer gathers the count and sum that the control section and the rules need, so it
 * must run before both. With a null `reguly` the same sections are written and nothing is judged.
 */
#include "ewp/sections.h"

#include <optional>
#include <string>

#include "ewp/rows.h"
#include "jpk/control.h"
#include "jpk/formats.h"
#include "jpk/header.h"
#include "jpk/subject3.h"
#include "jpk/table_values.h"
#include "support/text.h"
#include "xml/document.h"

namespace ledgerix {

void ZapiszSekcjeEWP(TXML& Plik, std::int32_t standard, DateTime dataWytworzenia,
                     DocumentRules* reguly, const TTabeleEWP& tabele) {
  TUniTable& n = tabele.Nagl;
  const DateTime od = n.FieldByName(u"DOD").AsDateTime();
  const DateTime do_ = n.FieldByName(u"DDO").AsDateTime();
  const std::u16string urzad = n.FieldByName(u"KODURZEDU").AsString();
  TNaglowek naglowek(u"JPK_EWP", u"4", u"1-0", CelZlozenia(n), dataWytworzenia, od, do_, u"",
                     urzad);
  naglowek.UstawStandard(standard);
  naglowek.Zapisz2XML(Plik);
  if (reguly != nullptr) OkresDlaRegul(*reguly, od, do_);

  TUniTable& p = tabele.Podm1;
  const std::u16string nip = p.FieldByName(u"NIP").AsString();
  // DATAUR may be absent; the taxpayer then gets 0 as the date.
  const TField* dataUr = p.FindField(u"DATAUR");
  // This structure has no farmer's flag: ROLNIK is not read.
  TPodmiot3 podmiot(nip, p.FieldByName(u"NAZWA").AsString(), Opcjonalna(p, u"IMIE"),
                    Opcjonalna(p, u"NAZWISKO"), dataUr != nullptr ? dataUr->AsDateTime() : 0,
                    Opcjonalna(p, u"EMAIL"), Opcjonalna(p, u"TELEFON"), Flaga(p, u"KASOWY"), false);
  // The standard is settled for this table by itself, as its texts may already have been decoded
  // to letters.
  podmiot.UstawStandard(StandardTabeli(p.DecodesLetters(), standard));
  podmiot.Zapisz2XML(Plik);
  if (reguly != nullptr) reguly->TaxpayerNip(NIPJPK(nip));

  TWierszeEWP wiersze(tabele.Wiersz);
  wiersze.UstawStandard(standard);
  // Set before Zapisz2XML, which walks the rows.
  wiersze.UstawReguly(reguly);
  wiersze.Zapisz2XML(Plik);
  if (reguly != nullptr) {
    // The rules get the same count and sum as the control section below, the sum converted by
    // GroszeSumy.
    reguly->Control(wiersze.DajLWierszy(), GroszeSumy(wiersze.DajSumPrzych()), std::nullopt, false);
  }
  TSumaCtrl(u"EWPCtrl", u"LiczbaWierszy", wiersze.DajLWierszy(), u"SumaPrzychodow",
            wiersze.DajSumPrzych())
      .Zapisz2XML(Plik);
}

}  // namespace ledgerix
