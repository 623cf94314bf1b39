// A whole JPK_PKPIR document of a well-filled ledger, its sections written as the report run
// writes them, against the official schemas of both form variants.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dbf_writer.h"
#include "kpir/sections.h"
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

// Fills the ledger with the five tables the sections are written from. Every test calls it first;
// a test that needs a different table writes it again under the same name afterwards, and the
// later one is what the sections then read.
void WriteTables(SectionLedger& ledger) {
  // WARFORM is read by the report run; the sections take the variant as an argument.
  DbfWriter header(tools::HeaderColumns());
  // The row keeps this form number "2" in every run of the loop over variants, so a document of
  // variant 1 or 3 comes out right only if the argument decides.
  header.AddRow({DbfWriter::Date(2024, 2, 1), "2", DbfWriter::Date(2024, 1, 1),
                 DbfWriter::Date(2024, 1, 31), "PLN", "0202"});
  ledger.Write("KPNAGL", header);

  // In the order of tools::SubjectColumns; "Firma Łóź" as code page 852 stores it.
  DbfWriter subject(tools::SubjectColumns());
  subject.AddRow({"Firma \x9D\xA2\xAB", "", "PL", "mazowieckie", "Warszawa", "Warszawa", "", "5",
                  "", "Warszawa", "00-950", "Warszawa", "5261040828"});
  ledger.Write("KPPODM1", subject);

  DbfWriter info(tools::InfoColumns());
  // Both records together give a single "PKPIRInfo". A row may hold fewer values than the table
  // has columns: five here, seven in the next.
  info.AddRow({"1", "1000.00", "2000.00", "0", "150.50"});
  // The four empty values hold the places of the amounts above, so that the date and its amount
  // land in the sixth and seventh columns.
  info.AddRow({"2", "", "", "", "", DbfWriter::Date(2024, 6, 30), "1234.56"});
  ledger.Write("KPINFO", info);

  DbfWriter spis(tools::InventoryColumns());
  spis.AddRow({"1", DbfWriter::Date(2024, 6, 30), "1234.56"});
  // The amount of 0 is deliberate: variants 2 and 3 are expected to have two "PKPIRSpis", so a
  // stocktaking worth nothing is still written.
  spis.AddRow({"2", DbfWriter::Date(2024, 9, 30), "0"});
  ledger.Write("KPSPIS", spis);

  DbfWriter rows(tools::RowColumnsOfBothVariants());
  // Polish letters as code page 852 stores them: "Sprzedaż usług", "Łóź".
  rows.AddRow({"1", DbfWriter::Date(2024, 1, 15), "FV 1/2024", "Kowalski Jan",
               "\x9D\xA2\xAB, ul. Polna 1", "Sprzeda\xBE us\x88ug", "1500.00", "0", "1500.00", "0",
               "0", "0", "0", "0", "0", "uwagi", "", "0", "uwagi"});
  // The name has characters that XML reserves, so the document parses and validates only if the
  // writer escapes them. The negative amount checks that a sign passes the schema. Its income is
  // 0, which leaves the control sum at the 1500.00 of the first row.
  rows.AddRow({"2", DbfWriter::Date(2024, 1, 20), "FZ 7/2024", "Hurtownia <A&B>", "Warszawa",
               "Zakup towarow", "0", "0", "0", "800.00", "12.30", "0", "0", "0", "0", "", "zwrot",
               "-12.30", ""});
  ledger.Write("KPWIERSZ", rows);
}

// 2024-02-01 10:00 as a day count.
constexpr DateTime kMade = 45323 + 10.0 / 24;

// Tables of today's shape give a document of each variant; variant 3 takes the columns of
// variant 2 where its own are missing.
TEST(TableSectionsSchema, DocumentsOfEveryVariantValidate) {
  for (const int variant : {1, 2, 3}) {
    SCOPED_TRACE("variant " + std::to_string(variant));
    // A new ledger for each variant, so no table or document of the previous pass can be read by
    // mistake.
    SectionLedger ledger;
    WriteTables(ledger);
    const auto doc = ledger.Document(
        [&](TXML& xml) {
          // The last member of the options is called for an info table without records. This one
          // has two, so a call is a failure in itself.
          ZapiszSekcjeKPIR(
              xml,
              {variant, 2, kMade,
               [](const TUniTable&) { ADD_FAILURE() << "the info table has records"; }},
              ledger.Tables());
        },
        testing_support::JpkRootAttributes(variant));
    const pugi::xml_node root = doc->child("JPK");
    // Names are compared in document order, which fixes the sequence of the sections as well as
    // their number. Variant 1 has no "PKPIRSpis" although the inventory table is there with two
    // records.
    EXPECT_EQ(testing_support::ChildNames(root),
              variant == 1
                  ? "Naglowek Podmiot1 PKPIRInfo PKPIRWiersz PKPIRWiersz PKPIRCtrl"
                  : "Naglowek Podmiot1 PKPIRInfo PKPIRSpis PKPIRSpis PKPIRWiersz PKPIRWiersz "
                    "PKPIRCtrl");
    // What variant 3 makes of tables without its own columns: the purpose falls back to "1", and
    // with no surname column the taxpayer is a company, of which only the tax number and the name
    // are written.
    if (variant == 3) {
      EXPECT_EQ(testing_support::Tree(root.child("Naglowek").child("CelZlozenia")),
                "CelZlozenia = \"1\"\n");
      EXPECT_EQ(testing_support::Tree(root.child("Podmiot1")),
                "Podmiot1 @rola=\"Podatnik\"\n"
                "  OsobaNiefizyczna\n"
                "    NIP = \"5261040828\"\n"
                "    PelnaNazwa = \"Firma Łóź\"\n");
      // `child` returns the first element of that name, so this is row 1 with the sale, not row 2.
      EXPECT_EQ(testing_support::ChildNames(root.child("PKPIRWiersz")),
                "K_1 K_2 K_3A K_5A K_5B K_6 K_7 K_8 K_9 K_10 K_11 K_12 K_13 K_14 K_15 K_17");
      EXPECT_STREQ(root.child("PKPIRWiersz").child_value("K_5B"), "Łóź, ul. Polna 1");
      // A missing attribute converts to false in pugixml: the test is that "typ" is absent, not
      // that it is empty.
      EXPECT_FALSE(root.child("PKPIRSpis").attribute("typ"));
    }
    // Outside the condition, since the sums are the same for all three variants: 2 rows, and
    // 1500.00 + 0 as income.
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
    // Takes the place of the filled table from WriteTables: the columns are the same, but there is
    // no record.
    ledger.Write("KPINFO", info);
    // One column is enough, as without records no value is read from it.
    DbfWriter rows({{"K1", 'N', 6}});
    ledger.Write("KPWIERSZ", rows);
    std::vector<std::u16string> reported;
    const auto doc = ledger.Document(
        [&](TXML& xml) {
          ZapiszSekcjeKPIR(xml,
                           {variant, 2, kMade,
                            [&](const TUniTable& table) {
                              reported.push_back(table.TableName);
                              // The mark goes into the same document at the moment of the call, so
                              // its position among the elements shows when the report came. It is
                              // also why this document is not checked against the schema.
                              xml.AddField(u"Reported", u"", u"");
                            }},
                           ledger.Tables());
        },
        testing_support::JpkRootAttributes(variant));
    // Exactly one report: the rows table is just as empty but must not cause another.
    EXPECT_EQ(reported, std::vector<std::u16string>{u"KPINFO"});
    EXPECT_EQ(testing_support::ChildNames(doc->child("JPK")),
              variant == 1 ? "Naglowek Podmiot1 Reported"
                           : "Naglowek Podmiot1 Reported PKPIRSpis PKPIRSpis");
  }
}

// The header and the taxpayer of variant 3 from the columns that only variant 3 has: the
// purpose of the document, and a person or a company with its contact and flags. Each document
// is checked against the schema.
TEST(TableSectionsSchema, VariantThreeHeaderAndTaxpayer) {
  struct Case {
    const char* name;
    std::vector<tools::DbfColumn> headerColumns;  // besides DWYTW, WARFORM, DOD, DDO, KODURZEDU
    std::vector<std::string> headerValues;
    std::vector<tools::DbfColumn> subjectColumns;  // besides NIP and NAZWA
    std::vector<std::string> subjectValues;
    std::string purpose;
    std::string taxpayer;  // the tree of "Podmiot1"
  };
  // Shared by the first two cases, which differ only in values: a filled surname gives
  // "OsobaFizyczna", while a blank one gives "OsobaNiefizyczna" even though the first name is
  // still "Jan".
  const std::vector<tools::DbfColumn> person = {
      {"IMIE", 'C', 30},    {"NAZWISKO", 'C', 81}, {"DATAUR", 'D', 8}, {"EMAIL", 'C', 60},
      {"TELEFON", 'C', 16}, {"KASOWY", 'L', 1},    {"ROLNIK", 'N', 1}};
  // Read each case as input to expected output. " Jan " loses its spaces; "T", "Tak" and "1" all
  // set a flag to "1", while "F" and "0" leave its element out; a blank e-mail or telephone is
  // left out too. For the purpose, "0" stays "0", but " " and "x" both become "1".
  const Case cases[] = {
      {"a person on a correction; the flags from a logical and a number",
       {{"CELZLOZ", 'N', 1}},
       {"2"},
       person,
       // "Żółć" as code page 852 stores it.
       {" Jan ", "\xBD\xA2\x88\x86", DbfWriter::Date(1980, 5, 17), " jan@example.com ",
        "+48 600 100 200", "T", "1"},
       "2",
       "Podmiot1 @rola=\"Podatnik\"\n"
       "  OsobaFizyczna\n"
       "    etd:NIP = \"5261040828\"\n"
       "    etd:ImiePierwsze = \"Jan\"\n"
       "    etd:Nazwisko = \"Żółć\"\n"
       "    etd:DataUrodzenia = \"1980-05-17\"\n"
       "    Email = \"jan@example.com\"\n"
       "    Telefon = \"+48 600 100 200\"\n"
       "  Kasowy_PIT = \"1\"\n"
       "  Rolnik_PIT = \"1\"\n"},
      {"a company on request: a blank surname, no contact, flags not set",
       {{"CELZLOZ", 'N', 1}, {"KODWAL", 'C', 3}},
       {"0", "EUR"},
       person,
       {"Jan", "  ", "", " ", "", "F", "0"},
       "0",
       "Podmiot1 @rola=\"Podatnik\"\n"
       "  OsobaNiefizyczna\n"
       "    NIP = \"5261040828\"\n"
       "    PelnaNazwa = \"Firma Łóź\"\n"},
      {"a blank purpose is a first submission; the flags from text columns",
       {{"CELZLOZ", 'C', 1}},
       {" "},
       {{"EMAIL", 'C', 60}, {"KASOWY", 'C', 3}, {"ROLNIK", 'C', 1}},
       {"biuro@example.com", "Tak", "1"},
       "1",
       "Podmiot1 @rola=\"Podatnik\"\n"
       "  OsobaNiefizyczna\n"
       "    NIP = \"5261040828\"\n"
       "    PelnaNazwa = \"Firma Łóź\"\n"
       "    Email = \"biuro@example.com\"\n"
       "  Kasowy_PIT = \"1\"\n"
       "  Rolnik_PIT = \"1\"\n"},
      {"an unreadable purpose is written as without it, not as 0 (on request)",
       {{"CELZLOZ", 'C', 1}},
       {"x"},
       {},
       {},
       "1",
       "Podmiot1 @rola=\"Podatnik\"\n"
       "  OsobaNiefizyczna\n"
       "    NIP = \"5261040828\"\n"
       "    PelnaNazwa = \"Firma Łóź\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SectionLedger ledger;
    WriteTables(ledger);
    // Neither table has the columns of variant 1 and 2 that variant 3 does not read.
    std::vector<tools::DbfColumn> headerColumns = {{"DWYTW", 'D', 8},
                                                   {"WARFORM", 'N', 1},
                                                   {"DOD", 'D', 8},
                                                   {"DDO", 'D', 8},
                                                   {"KODURZEDU", 'C', 4}};
    // Columns and values are extended separately and matched by position, so both lists of a case
    // must have the same order and length.
    headerColumns.insert(headerColumns.end(), c.headerColumns.begin(), c.headerColumns.end());
    std::vector<std::string> headerValues = {DbfWriter::Date(2024, 2, 1), "3",
                                             DbfWriter::Date(2024, 1, 1),
                                             DbfWriter::Date(2024, 12, 31), "0202"};
    headerValues.insert(headerValues.end(), c.headerValues.begin(), c.headerValues.end());
    DbfWriter header(headerColumns);
    header.AddRow(headerValues);
    ledger.Write("KPNAGL", header);
    std::vector<tools::DbfColumn> subjectColumns = {{"NAZWA", 'C', 120}, {"NIP", 'C', 13}};
    subjectColumns.insert(subjectColumns.end(), c.subjectColumns.begin(), c.subjectColumns.end());
    // The number is stored with dashes, yet every expected tree has 5261040828: the separators are
    // dropped on writing.
    std::vector<std::string> subjectValues = {"Firma \x9D\xA2\xAB", "526-104-08-28"};
    subjectValues.insert(subjectValues.end(), c.subjectValues.begin(), c.subjectValues.end());
    DbfWriter subject(subjectColumns);
    subject.AddRow(subjectValues);
    ledger.Write("KPPODM1", subject);

    const auto doc = ledger.Document(
        [&](TXML& xml) {
          // No callback is needed, because the info table from WriteTables has records.
          ZapiszSekcjeKPIR(xml, {3, 2, kMade, nullptr}, ledger.Tables());
        },
        testing_support::JpkRootAttributes(3));
    const pugi::xml_node root = doc->child("JPK");
    // The same list holds for every case, so the currency "EUR" of the second one must not add an
    // element.
    EXPECT_EQ(testing_support::ChildNames(root.child("Naglowek")),
              "KodFormularza WariantFormularza CelZlozenia DataWytworzeniaJPK DataOd DataDo "
              "KodUrzedu");
    EXPECT_EQ(root.child("Naglowek").child_value("CelZlozenia"), c.purpose);
    EXPECT_EQ(testing_support::Tree(root.child("Podmiot1")), c.taxpayer);
    const std::filesystem::path document = ledger.DocumentFile();
    EXPECT_EQ(testing_support::SchemaComplaints(document), "") << ReadFile(document);
  }
}

}  // namespace
}  // namespace ledgerix
