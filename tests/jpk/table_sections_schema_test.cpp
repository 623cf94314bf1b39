// A whole JPK_PKPIR document of a well-filled ledger, its sections written as the report run
// writes them, against the official schemas of both form variants.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dbf_writer.h"
#include "jpk/sections.h"
#include "ledger_writer.h"
#include "support/text.h"
#include "testing/jpk_sections.h"
#include "testing/letter_standard.h"
#include "testing/schema.h"
#include "testing/section_document.h"
#include "testing/temp_dir.h"

namespace ledgerix {
namespace {

using testing_support::ReadFile;
using testing_support::SectionLedger;
using tools::DbfWriter;

void WriteTables(SectionLedger& ledger) {
  // WARFORM is read by the report run; the sections take the variant as an argument.
  DbfWriter header(tools::HeaderColumns());
  header.AddRow({DbfWriter::Date(2024, 2, 1), "2", DbfWriter::Date(2024, 1, 1),
                 DbfWriter::Date(2024, 1, 31), "PLN", "0202"});
  ledger.Write("KPNAGL", header);

  // In the order of tools::SubjectColumns; "Firma Łódź" as code page 852 stores it.
  DbfWriter subject(tools::SubjectColumns());
  subject.AddRow({"Firma \x9D\xA2\xAB", "", "PL", "mazowieckie", "Warszawa", "Warszawa", "", "5",
                  "", "Warszawa", "00-950", "Warszawa", "5261040828"});
  ledger.Write("KPPODM1", subject);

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

// 2024-02-01 10:00 as a day count.
constexpr DateTime kMade = 45323 + 10.0 / 24;

TEST(TableSectionsSchema, DocumentsOfBothVariantsValidate) {
  for (const int variant : {1, 2}) {
    SCOPED_TRACE("variant " + std::to_string(variant));
    const testing_support::LetterStandardScope standard(2);
    SectionLedger ledger;
    WriteTables(ledger);
    const auto doc = ledger.Document(
        [&](TXML& xml) {
          ZapiszSekcjeKPIR(xml, static_cast<std::uint8_t>(variant), kMade, ledger.Tables(),
                           [](const TUniTable&) { ADD_FAILURE() << "the info table has records"; });
        },
        testing_support::JpkRootAttributes(variant));
    const pugi::xml_node root = doc->child("JPK");
    EXPECT_EQ(testing_support::ChildNames(root),
              variant == 1
                  ? "Naglowek Podmiot1 PKPIRInfo PKPIRWiersz PKPIRWiersz PKPIRCtrl"
                  : "Naglowek Podmiot1 PKPIRInfo PKPIRSpis PKPIRSpis PKPIRWiersz PKPIRWiersz "
                    "PKPIRCtrl");
    EXPECT_EQ(testing_support::Tree(root.child("PKPIRCtrl")),
              "PKPIRCtrl\n"
              "  LiczbaWierszy = \"2\"\n"
              "  SumaPrzychodow = \"1500.00\"\n");
    const std::filesystem::path document = ledger.DocumentFile();
    EXPECT_EQ(testing_support::SchemaComplaints(document), "") << ReadFile(document);
  }
}

// An empty info table leaves "PKPIRInfo" out and is reported at its place among the sections,
// before the later ones are written; a rows table without records leaves out the control sums.
TEST(TableSectionsSchema, EmptyInfoIsReportedInItsPlace) {
  for (const int variant : {1, 2}) {
    SCOPED_TRACE("variant " + std::to_string(variant));
    SectionLedger ledger;
    WriteTables(ledger);
    DbfWriter info(tools::InfoColumns());
    ledger.Write("KPINFO", info);
    DbfWriter rows({{"K1", 'N', 6}});
    ledger.Write("KPWIERSZ", rows);
    std::vector<std::u16string> reported;
    const auto doc = ledger.Document(
        [&](TXML& xml) {
          ZapiszSekcjeKPIR(xml, static_cast<std::uint8_t>(variant), kMade, ledger.Tables(),
                           [&](const TUniTable& table) {
                             reported.push_back(table.TableName);
                             xml.AddField(u"Reported", u"", u"");
                           });
        },
        testing_support::JpkRootAttributes(variant));
    EXPECT_EQ(reported, std::vector<std::u16string>{u"KPINFO"});
    EXPECT_EQ(testing_support::ChildNames(doc->child("JPK")),
              variant == 1 ? "Naglowek Podmiot1 Reported"
                           : "Naglowek Podmiot1 Reported PKPIRSpis PKPIRSpis");
  }
}

}  // namespace
}  // namespace ledgerix
