// A whole JPK_PKPIR document of a well-filled ledger, every section written by its class in the
// order of the report run, against the official schemas of both form variants.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dbf_writer.h"
#include "jpk/control.h"
#include "jpk/header.h"
#include "jpk/info.h"
#include "jpk/inventory.h"
#include "jpk/rows1.h"
#include "jpk/rows2.h"
#include "jpk/subject.h"
#include "ledger_writer.h"
#include "support/text.h"
#include "testing/jpk_sections.h"
#include "testing/schema.h"
#include "testing/section_document.h"
#include "testing/temp_dir.h"

namespace ledgerix {
namespace {

using testing_support::ReadFile;
using testing_support::SectionLedger;
using tools::DbfWriter;

void WriteTables(SectionLedger& ledger) {
  DbfWriter info(tools::InfoColumns());
  info.AddRow({"1", "1000.00", "2000.00", "0", "150.50"});
  info.AddRow({"2", "", "", "", "", DbfWriter::Date(2024, 6, 30), "1234.56"});
  ledger.Write("KPINFO", info);

  DbfWriter spis(tools::InventoryColumns());
  spis.AddRow({"1", DbfWriter::Date(2024, 6, 30), "1234.56"});
  spis.AddRow({"2", DbfWriter::Date(2024, 9, 30), "0"});
  ledger.Write("KPSPIS", spis);

  DbfWriter rows(tools::RowColumnsOfBothVariants());
  // Polish letters as code page 852 stores them: "Sprzedaż usług", "Łódź".
  rows.AddRow({"1", DbfWriter::Date(2024, 1, 15), "FV 1/2024", "Kowalski Jan",
               "\x9D\xA2\xAB, ul. Polna 1", "Sprzeda\xBE us\x88ug", "1500.00", "0", "1500.00", "0",
               "0", "0", "0", "0", "0", "uwagi", "", "0", "uwagi"});
  rows.AddRow({"2", DbfWriter::Date(2024, 1, 20), "FZ 7/2024", "Hurtownia <A&B>", "Warszawa",
               "Zakup towarow", "0", "0", "0", "800.00", "12.30", "0", "0", "0", "0", "", "zwrot",
               "-12.30", ""});
  ledger.Write("KPWIERSZ", rows);
}

bool WriteHeaderAndSubject(TXML& xml, int variant) {
  const std::u16string wariant = variant == 1 ? u"1" : u"2";
  // 2024-02-01 10:00, 2024-01-01 and 2024-01-31 as day counts.
  if (!TNaglowek(u"JPK_PKPIR", wariant, u"1-0", 1, 45323 + 10.0 / 24, 45292, 45322, u"PLN", u"0202")
           .Zapisz2XML(xml)) {
    return false;
  }
  TPodmiot1 podmiot(u"PL 526-104-08-28", u"Firma Łódź", u"", u"PL", u"mazowieckie", u"Warszawa",
                    u"Warszawa", u"", u"5", u"", u"Warszawa", u"00-950", u"Warszawa",
                    static_cast<std::uint8_t>(variant));
  podmiot.UstawKodForm(u"JPK_PKPIR");
  return podmiot.Zapisz2XML(xml);
}

TEST(TableSectionsSchema, DocumentsOfBothVariantsValidate) {
  for (const int variant : {1, 2}) {
    SCOPED_TRACE("variant " + std::to_string(variant));
    const testing_support::StandardGuard standard(2);
    SectionLedger ledger;
    WriteTables(ledger);
    TUniTable& info = ledger.Open(ledger.module.mdInfo, u"LP");
    TUniTable& spis = ledger.Open(ledger.module.mdSpis, u"LP");
    TUniTable& rows = ledger.Open(ledger.module.mdWiersz, u"K1");
    {
      TXML xml(u"doc.xml", ledger.out.text(), u"1.0", u"UTF-8", ledger.out.text() + u"x.rap");
      xml.AddNode(u"JPK", testing_support::JpkRootAttributes(variant));
      ASSERT_TRUE(WriteHeaderAndSubject(xml, variant));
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
      ASSERT_TRUE(
          TSumaCtrl(u"PKPIRCtrl", u"LiczbaWierszy", count, u"SumaPrzychodow", sum).Zapisz2XML(xml));
      ASSERT_TRUE(xml.Zapisz());
    }
    const std::filesystem::path document = ledger.out / "doc.xml";
    EXPECT_EQ(testing_support::SchemaComplaints(document), "") << ReadFile(document);
  }
}

}  // namespace
}  // namespace ledgerix
