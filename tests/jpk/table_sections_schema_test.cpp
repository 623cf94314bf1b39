// The sections read from the ledger tables, inside a document whose header, subject and control
// elements are written by hand, against the official schemas of both form variants.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "dbf_writer.h"
#include "jpk/formats.h"
#include "jpk/info.h"
#include "jpk/inventory.h"
#include "jpk/rows1.h"
#include "jpk/rows2.h"
#include "support/text.h"
#include "testing/jpk_sections.h"

namespace ledgerix {
namespace {

using testing_support::ReadFile;
using testing_support::SectionLedger;
using tools::DbfWriter;

constexpr char16_t kEtd[] =
    u"http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2016/01/25/eD/DefinicjeTypy/";
constexpr char16_t kKck[] =
    u"http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2013/05/23/eD/KodyCECHKRAJOW/";

void WriteTables(SectionLedger& ledger) {
  DbfWriter info({{"LP", 'N', 3},
                  {"P1", 'N', 14, 2},
                  {"P2", 'N', 14, 2},
                  {"P3", 'N', 14, 2},
                  {"P4", 'N', 14, 2},
                  {"P5A", 'D', 8},
                  {"P5B", 'N', 14, 2}});
  info.AddRow({"1", "1000.00", "2000.00", "0", "150.50"});
  info.AddRow({"2", "", "", "", "", DbfWriter::Date(2024, 6, 30), "1234.56"});
  ledger.Write("KPINFO", info);

  DbfWriter spis({{"LP", 'N', 3}, {"P5A", 'D', 8}, {"P5B", 'N', 14, 2}});
  spis.AddRow({"1", DbfWriter::Date(2024, 6, 30), "1234.56"});
  spis.AddRow({"2", DbfWriter::Date(2024, 9, 30), "0"});
  ledger.Write("KPSPIS", spis);

  std::vector<tools::DbfColumn> columns = {{"K1", 'N', 6}, {"K2", 'D', 8}};
  for (const char* name : {"K3", "K4", "K5", "K6"}) columns.push_back({name, 'C', 60});
  for (const char* name : {"K7", "K8", "K9", "K10", "K11", "K12", "K13", "K14", "K15"}) {
    columns.push_back({name, 'N', 14, 2});
  }
  columns.insert(columns.end(),
                 {{"K16", 'C', 40}, {"K16A", 'C', 40}, {"K16B", 'N', 14, 2}, {"K17", 'C', 40}});
  DbfWriter rows(columns);
  // Polish letters as code page 852 stores them: "Sprzedaż usług", "Łódź".
  rows.AddRow({"1", DbfWriter::Date(2024, 1, 15), "FV 1/2024", "Kowalski Jan",
               "\x9D\xA2\xAB, ul. Polna 1", "Sprzeda\xBE us\x88ug", "1500.00", "0", "1500.00", "0",
               "0", "0", "0", "0", "0", "uwagi", "", "0", "uwagi"});
  rows.AddRow({"2", DbfWriter::Date(2024, 1, 20), "FZ 7/2024", "Hurtownia <A&B>", "Warszawa",
               "Zakup towarow", "0", "0", "0", "800.00", "12.30", "0", "0", "0", "0", "", "zwrot",
               "-12.30", ""});
  ledger.Write("KPWIERSZ", rows);
}

void WriteHeaderAndSubject(TXML& xml, int variant) {
  const std::u16string v = variant == 1 ? u"1" : u"2";
  xml.AddNode(u"Naglowek", u"");
  xml.AddField(u"KodFormularza", u"JPK_PKPIR",
               u"kodSystemowy^JPK_PKPIR (" + v + u")|wersjaSchemy^1-0");
  xml.AddField(u"WariantFormularza", v, u"");
  xml.AddField(u"CelZlozenia", u"1", u"");
  xml.AddField(u"DataWytworzeniaJPK", u"2024-02-01T10:00:00", u"");
  xml.AddField(u"DataOd", u"2024-01-01", u"");
  xml.AddField(u"DataDo", u"2024-01-31", u"");
  xml.AddField(u"DomyslnyKodWaluty", u"PLN", u"");
  xml.AddField(u"KodUrzedu", u"0202", u"");
  xml.ParentNode();
  xml.AddNode(u"Podmiot1", u"");
  xml.AddNode(u"IdentyfikatorPodmiotu", u"");
  xml.AddField(u"etd:NIP", u"5261040828", u"");
  xml.AddField(u"etd:PelnaNazwa", u"Firma", u"");
  xml.ParentNode();
  xml.AddNode(u"AdresPodmiotu", u"");
  const std::u16string p = variant == 1 ? u"etd:" : u"";
  for (const char16_t* name : {u"KodKraju", u"Wojewodztwo", u"Powiat", u"Gmina", u"NrDomu",
                               u"Miejscowosc", u"KodPocztowy", u"Poczta"}) {
    const std::u16string n = name;
    xml.AddField(p + n, n == u"KodKraju" ? u"PL" : n == u"KodPocztowy" ? u"00-950" : u"X", u"");
  }
  xml.ParentNode();
  xml.ParentNode();
}

TEST(TableSectionsSchema, DocumentsOfBothVariantsValidate) {
  for (const int variant : {1, 2}) {
    SCOPED_TRACE("variant " + std::to_string(variant));
    const std::int32_t savedStandard = ParamStandard;
    ParamStandard = 2;
    SectionLedger ledger;
    WriteTables(ledger);
    TUniTable& info = ledger.Open(ledger.module.mdInfo, u"LP");
    TUniTable& spis = ledger.Open(ledger.module.mdSpis, u"LP");
    TUniTable& rows = ledger.Open(ledger.module.mdWiersz, u"K1");
    const std::u16string ns = variant == 1 ? u"http://jpk.mf.gov.pl/wzor/2016/03/09/03096/"
                                           : u"http://jpk.mf.gov.pl/wzor/2016/10/26/10262/";
    {
      TXML xml(u"doc.xml", ledger.out.text(), u"1.0", u"UTF-8", ledger.out.text() + u"x.rap");
      xml.AddNode(u"JPK",
                  u"xmlns:etd^" + std::u16string(kEtd) + u"|xmlns:kck^" + kKck + u"|xmlns^" + ns);
      WriteHeaderAndSubject(xml, variant);
      std::int32_t count = 0;
      Amount sum = 0;
      if (variant == 1) {
        EXPECT_TRUE(TInfo(info).Zapisz2XML(xml));
        TWiersze writer(rows);
        EXPECT_TRUE(writer.Zapisz2XML(xml));
        count = writer.DajLWierszy();
        sum = writer.DajSumPrzych();
      } else {
        EXPECT_TRUE(TInfo2(info).Zapisz2XML(xml));
        EXPECT_TRUE(TSpisy(spis).Zapisz2XML(xml));
        TWiersze2 writer(rows);
        EXPECT_TRUE(writer.Zapisz2XML(xml));
        count = writer.DajLWierszy();
        sum = writer.DajSumPrzych();
      }
      EXPECT_EQ(count, 2);
      EXPECT_EQ(sum, 15'000'000);
      xml.AddNode(u"PKPIRCtrl", u"");
      xml.AddField(u"LiczbaWierszy", std::u16string(1, static_cast<char16_t>(u'0' + count)), u"");
      xml.AddField(u"SumaPrzychodow", KwotaJPK(sum), u"");
      xml.ParentNode();
      ASSERT_TRUE(xml.Zapisz());
    }
    ParamStandard = savedStandard;
    const std::string document = (ledger.out / "doc.xml").string();
    const std::string report = (ledger.out / "validate.out").string();
    const std::string command = "'" LEDGERIX_SHARED_DIR "/schemas/validate-jpk-pkpir' '" +
                                document + "' >'" + report + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << ReadFile(report) << ReadFile(document);
  }
}

}  // namespace
}  // namespace ledgerix
