/*
 * Writes the sections of a JPK_PKPIR document in one pass, from header to control totals. The
 * entry point at the end picks a section writer for each form variant. Each helper reads the
 * current record of its table, fills a section object, sets its character standard and then has it
 * write itself to the shared XML writer. When consistency rules are supplied, the helpers also
 * pass them the period, the taxpayer's NIP, the rows and the totals. The calls must keep their
 * order, because every section is appended as it is reached.
 */
#include "kpir/sections.h"

#include <iterator>
#include <optional>
#include <string>

#include "base/unicode.h"
#include "jpk/control.h"
#include "jpk/formats.h"
#include "jpk/header.h"
#include "jpk/subject3.h"
#include "jpk/table_values.h"
#include "kpir/info.h"
#include "kpir/inventory.h"
#include "kpir/rows1.h"
#include "kpir/rows2.h"
#include "kpir/rows3.h"
#include "kpir/subject.h"
#include "support/text.h"
#include "xml/document.h"

namespace ledgerix {

namespace {

void ZapiszNaglowek(TXML& Plik, const TKontekstSekcji& k, TUniTable& n) {
  const std::int32_t warForm = k.warForm;
  const DateTime od = n.FieldByName(u"DOD").AsDateTime();
  const DateTime do_ = n.FieldByName(u"DDO").AsDateTime();
  // Variant 3 has no currency, so its column is not read.
  const std::u16string waluta = warForm == 3 ? u"" : n.FieldByName(u"KODWAL").AsString();
  const std::u16string urzad = n.FieldByName(u"KODURZEDU").AsString();
  // Only variant 3 reads the filing purpose from the table; variants 1 and 2 are written with the
  // fixed value 1.
  const std::int32_t cel = warForm == 3 ? CelZlozenia(n) : 1;
  TNaglowek naglowek(u"JPK_PKPIR", Utf8ToUtf16(std::to_string(warForm)), u"1-0", cel,
                     k.dataWytworzenia, od, do_, waluta, urzad);
  naglowek.UstawStandard(k.standard);
  naglowek.Zapisz2XML(Plik);
  if (k.reguly != nullptr) OkresDlaRegul(*k.reguly, od, do_);
}

void ZapiszPodmiot3(TXML& Plik, std::int32_t standard, TUniTable& tabela, DocumentRules* reguly) {
  const std::u16string nip = tabela.FieldByName(u"NIP").AsString();
  const std::u16string nazwa = tabela.FieldByName(u"NAZWA").AsString();
  // FindField gives null for an absent column, so a table without DATAUR passes 0 as the date,
  // whereas NIP and NAZWA are looked up as required columns.
  const TField* dataUr = tabela.FindField(u"DATAUR");
  TPodmiot3 podmiot(nip, nazwa, Opcjonalna(tabela, u"IMIE"), Opcjonalna(tabela, u"NAZWISKO"),
                    dataUr != nullptr ? dataUr->AsDateTime() : 0, Opcjonalna(tabela, u"EMAIL"),
                    Opcjonalna(tabela, u"TELEFON"), Flaga(tabela, u"KASOWY"),
                    Flaga(tabela, u"ROLNIK"));
  podmiot.UstawStandard(StandardTabeli(tabela.DecodesLetters(), standard));
  podmiot.Zapisz2XML(Plik);
  if (reguly != nullptr) reguly->TaxpayerNip(NIPJPK(nip));
}

void ZapiszPodmiot(TXML& Plik, std::int32_t warForm, std::int32_t standard, TUniTable& tabela,
                   DocumentRules* reguly) {
  // Columns are read one after the other, so a missing one is always the first missing.
  static constexpr const char16_t* kKolumny[] = {
      u"NIP",   u"NAZWA",  u"REGON",    u"KODKRAJU", u"WOJEWODZ", u"POWIAT", u"GMINA",
      u"ULICA", u"NRDOMU", u"NRLOKALU", u"MIEJSCOW", u"KOD",      u"POCZTA"};
  // The order of kKolumny must match the constructor's parameters: w[11] is KOD and becomes the
  // postal code, w[12] is POCZTA. All are texts, so a swap would still compile.
  std::u16string w[std::size(kKolumny)];
  for (std::size_t i = 0; i < std::size(kKolumny); ++i)
    w[i] = tabela.FieldByName(kKolumny[i]).AsString();
  TPodmiot1 podmiot(w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8], w[9], w[10], w[11], w[12],
                    warForm);
  // The constructor empties the form code. Without this call variant 1 would lose its "etd"
  // address, and a filler "AdresPodmiotu2" would be added.
  podmiot.UstawKodForm(u"JPK_PKPIR");
  podmiot.UstawStandard(StandardTabeli(tabela.DecodesLetters(), standard));
  podmiot.Zapisz2XML(Plik);
  // The rules get the NIP after NIPJPK, the same form TPodmiot1 writes, not the raw column text.
  if (reguly != nullptr) reguly->TaxpayerNip(NIPJPK(w[0]));
}

// The rows of the variant's writer, then their count and revenue sum, and the sum of the second
// revenue when a row wrote one.
template <class Wiersze>
void ZapiszWiersze(TXML& Plik, std::int32_t standard, TUniTable& tabela, std::int32_t warForm,
                   DocumentRules* reguly) {
  Wiersze wiersze(tabela);
  wiersze.UstawStandard(standard);
  wiersze.UstawReguly(reguly);
  // The count and sums used below are read after this walk, as they cover the rows it has written.
  wiersze.Zapisz2XML(Plik);
  const std::optional<AmountSum> suma2 = wiersze.DajSumPrzych2();
  if (reguly != nullptr) {
    reguly->Control(wiersze.DajLWierszy(), GroszeSumy(wiersze.DajSumPrzych()),
                    suma2 ? std::optional<Grosze>(GroszeSumy(*suma2)) : std::nullopt, warForm == 3);
  }
  if (suma2) {
    TSumaCtrl(u"PKPIRCtrl", u"LiczbaWierszy", wiersze.DajLWierszy(), u"SumaPrzychodow",
              wiersze.DajSumPrzych(), u"SumaPrzychodow2", *suma2)
        .Zapisz2XML(Plik);
  } else {
    TSumaCtrl(u"PKPIRCtrl", u"LiczbaWierszy", wiersze.DajLWierszy(), u"SumaPrzychodow",
              wiersze.DajSumPrzych())
        .Zapisz2XML(Plik);
  }
}

}  // namespace

void ZapiszSekcjeKPIR(TXML& Plik, const TKontekstSekcji& kontekst, const TTabeleKPIR& tabele) {
  const std::int32_t warForm = kontekst.warForm;
  const std::int32_t standard = kontekst.standard;
  ZapiszNaglowek(Plik, kontekst, tabele.Nagl);
  if (warForm == 3) {
    ZapiszPodmiot3(Plik, standard, tabele.Podm1, kontekst.reguly);
  } else {
    ZapiszPodmiot(Plik, warForm, standard, tabele.Podm1, kontekst.reguly);
  }
  // Variants 2 and 3 share the info element and the inventory; only 2 marks its entries.
  const bool info = warForm == 2 || warForm == 3 ? TInfo2(tabele.Info).Zapisz2XML(Plik)
                                                 : TInfo(tabele.Info).Zapisz2XML(Plik);
  // A false result means the info table was empty; the callback is optional, so it is tested
  // before the call.
  if (!info && kontekst.brakInfo) kontekst.brakInfo(tabele.Info);
  if (warForm == 2 || warForm == 3) TSpisy(tabele.Spis, warForm == 2).Zapisz2XML(Plik);
  // An empty rows table yields neither rows nor "PKPIRCtrl", and the rules' Control is not called
  // either.
  if (tabele.Wiersz.RecordCount() > 0) {
    if (warForm == 3) {
      ZapiszWiersze<TWiersze3>(Plik, standard, tabele.Wiersz, warForm, kontekst.reguly);
    } else if (warForm == 2) {
      ZapiszWiersze<TWiersze2>(Plik, standard, tabele.Wiersz, warForm, kontekst.reguly);
    } else {
      ZapiszWiersze<TWiersze>(Plik, standard, tabele.Wiersz, warForm, kontekst.reguly);
    }
  }
}

}  // namespace ledgerix
