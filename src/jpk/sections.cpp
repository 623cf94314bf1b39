/*
 * Writes the sections of a ledger document in a fixed order: header, taxpayer, information, the
 * inventory for variant 2 alone, then the rows with their control totals. Each section gets a
 * short-lived object that takes its values from a table and writes itself under the open element.
 * Variant 2 has its own classes for information and rows; every other number takes the other
 * branch.
 */
#include "jpk/sections.h"

#include <iterator>
#include <string>

#include "base/unicode.h"
#include "jpk/control.h"
#include "jpk/header.h"
#include "jpk/info.h"
#include "jpk/inventory.h"
#include "jpk/rows1.h"
#include "jpk/rows2.h"
#include "jpk/subject.h"
#include "support/text.h"
#include "xml/document.h"

namespace ledgerix {

namespace {

// Nothing here moves the table, so it must already stand on the record wanted.
void ZapiszNaglowek(TXML& Plik, std::uint8_t warForm, DateTime dataWytworzenia, TUniTable& n) {
  const DateTime od = n.FieldByName(u"DOD").AsDateTime();
  const DateTime do_ = n.FieldByName(u"DDO").AsDateTime();
  const std::u16string waluta = n.FieldByName(u"KODWAL").AsString();
  const std::u16string urzad = n.FieldByName(u"KODURZEDU").AsString();
  TNaglowek(u"JPK_PKPIR", Utf8ToUtf16(std::to_string(warForm)), u"1-0", 1, dataWytworzenia, od, do_,
            waluta, urzad)
      .Zapisz2XML(Plik);
}

void ZapiszPodmiot(TXML& Plik, std::uint8_t warForm, TUniTable& tabela) {
  // Columns are read one after the other, so a missing one is always the first missing.
  static constexpr const char16_t* kKolumny[] = {
      u"NIP",   u"NAZWA",  u"REGON",    u"KODKRAJU", u"WOJEWODZ", u"POWIAT", u"GMINA",
      u"ULICA", u"NRDOMU", u"NRLOKALU", u"MIEJSCOW", u"KOD",      u"POCZTA"};
  std::u16string w[std::size(kKolumny)];
  for (std::size_t i = 0; i < std::size(kKolumny); ++i)
    w[i] = tabela.FieldByName(kKolumny[i]).AsString();
  TPodmiot1 podmiot(w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8], w[9], w[10], w[11], w[12],
                    warForm);
  // Needed before writing, as the address form depends on it: with this code variant 1 gets the
  // "etd" address, and without it every variant would get the unprefixed one followed by a second
  // address.
  podmiot.UstawKodForm(u"JPK_PKPIR");
  podmiot.UstawStandard(StandardTabeli(tabela.NamesCodePage()));
  podmiot.Zapisz2XML(Plik);
}

// The rows of the variant's writer, then their count and revenue sum.
template <class Wiersze>
void ZapiszWiersze(TXML& Plik, TUniTable& tabela) {
  Wiersze wiersze(tabela);
  wiersze.Zapisz2XML(Plik);
  // Count and sum are read only after the walk that builds them up.
  TSumaCtrl(u"PKPIRCtrl", u"LiczbaWierszy", wiersze.DajLWierszy(), u"SumaPrzychodow",
            wiersze.DajSumPrzych())
      .Zapisz2XML(Plik);
}

}  // namespace

void ZapiszSekcjeKPIR(TXML& Plik, std::uint8_t warForm, DateTime dataWytworzenia,
                      const TTabeleKPIR& tabele, const TBrakInfo& brakInfo) {
  ZapiszNaglowek(Plik, warForm, dataWytworzenia, tabele.Nagl);
  ZapiszPodmiot(Plik, warForm, tabele.Podm1);
  const bool info =
      warForm == 2 ? TInfo2(tabele.Info).Zapisz2XML(Plik) : TInfo(tabele.Info).Zapisz2XML(Plik);
  // False can also mean an empty table, for which no element was written; the later sections still
  // follow unless the callback throws.
  if (!info && brakInfo) brakInfo(tabele.Info);
  if (warForm == 2) TSpisy(tabele.Spis).Zapisz2XML(Plik);
  // Without records, neither rows nor control totals are written.
  if (tabele.Wiersz.RecordCount() > 0) {
    if (warForm == 2) {
      ZapiszWiersze<TWiersze2>(Plik, tabele.Wiersz);
    } else {
      ZapiszWiersze<TWiersze>(Plik, tabele.Wiersz);
    }
  }
}

}  // namespace ledgerix
