// The schema check of whole exports: ledgers whose documents the tax office would refuse are
// saved as before, and the run log says what is wrong and where (error 1303).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dbf_writer.h"
#include "ledger_writer.h"
#include "testing/log_lines.h"
#include "testing/run.h"
#include "testing/schema.h"
#include "testing/temp_dir.h"

namespace ledgerix {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::SummaryFor;
using tools::DbfColumn;
using tools::DbfWriter;
using Lines = std::vector<std::string>;

// Out() ends with this separator because the log's "Katalog" line and the path in LEDGERIX.rap are
// compared with it character by character.
const auto Sep = testing_support::Separator;

// A well-filled row of the rows table; cases change single columns (index 0 is K1).
std::vector<std::string> GoodRow(int k1) {
  // k1 serves as K1, as the day in January 2024 and as the number in K3, so it has to lie in 1 to
  // 31 for a real date inside the usual period.
  std::vector<std::string> row = {std::to_string(k1),
                                  DbfWriter::Date(2024, 1, k1),
                                  "FV/" + std::to_string(k1),
                                  "Kowalski",
                                  "Warszawa",
                                  "Usługa"};
  // Nine zero amounts bring the row to 15 values, K1 to K15. Zeros keep K_9 equal to K_7 + K_8, so
  // a case that changes a text brings up no complaint about sums.
  for (int k = 7; k <= 15; ++k) row.push_back("0.00");
  return row;
}

// The same row in the columns of variant 3 (tools::RowColumns(3)): K1, K2, K3A, K3B, K4A, K4B,
// K5A, K5B, K6, K7 to K9, K9A, K10 to K14, K14A, K15.
std::vector<std::string> GoodRowOfVariant3(int k1) {
  const std::vector<std::string> two = GoodRow(k1);
  // The split columns get the old texts where a value is needed: K3 goes to K3A, K4 to K5A, K5 to
  // K5B. K3B, K4A and K4B stay blank, at indexes 3 to 5, and K5A is at index 6.
  std::vector<std::string> row = {two[0], two[1], two[2], "", "", "", two[3], two[4], two[5]};
  for (int k = 7; k <= 15; ++k) {
    row.push_back("0.00");
    // The blanks are K9A after K9 and K14A after K14. Without them the later amounts would slide
    // into the wrong columns.
    if (k == 9 || k == 14) row.push_back("");
  }
  return row;
}

// Rows table in which K1 order and record order differ: records 2 (K1 2), 3 (deleted),
// 1 (K1 1), then `last` (K1 3), so the third row is the fourth record.
void WriteRows(const std::string& dir, int variant, const std::vector<std::string>& last) {
  // The file name is appended directly, so dir must end with a separator. The table written here
  // takes the place of the one WriteLedger made.
  DbfWriter rows(tools::RowColumns(variant), dir + "KPWIERSZ.dbf");
  // Variants 1 and 2 share GoodRow. Its 15 values leave the columns that variant 2 has after K15
  // without a value.
  const auto good = variant == 3 ? GoodRowOfVariant3 : GoodRow;
  rows.AddRow(good(2));
  // A deleted record still takes up a record number. That is why complaints about `last` say
  // "rekord 4" although it is the third row of the document.
  rows.AddRow(good(9), true);
  rows.AddRow(good(1));
  rows.AddRow(last);
  rows.Finish();
}

// One export and what its log must say. Adding a case means stating how the ledger departs from a
// good one and which lines the 1303 entry then has.
struct Case {
  const char* name;
  int variant;
  // May be null, as may `tables`. Export tests both before calling them, since calling an empty
  // std::function throws.
  std::function<void(tools::LedgerOptions&)> options;
  std::function<void(const std::string& dir)> tables;  // changes after the ledger is written
  Lines errorsBefore;  // entries of other errors before 1303, as "number: operation"
  // Compared in order from the start of the list. Complaints beyond those given here are not
  // compared, so a case with a long tail can name just its first few and leave the count in `more`
  // as "*".
  Lines complaints;    // the described complaints, each a pattern of its line (see Like)
  std::string more;    // the pattern of the last line
  // A date the schema refuses lies outside the period too, so the consistency rules report it
  // after the schema's complaints.
  bool inconsistent = false;
};

class SchemaCheckRun : public testing_support::ConverterRun {
 protected:
  SchemaCheckRun() { dir_.MakeDir("logs"); }

  // The directory of the documents: the target directory "out" and the subdirectory "S".
  std::string Out() const { return (dir_.path() / "out" / "S").string() + Sep(); }

  // One export of a fresh ledger; gives the log's lines of this run.
  Lines Export(const Case& c) {
    // Traces of the previous export would spoil the next: an old document could pass for a new
    // one, and old log entries would be counted with the new. Removing what does not exist is no
    // error, so the first export needs no special treatment.
    fs::remove_all(dir_.path() / "ledger");
    fs::remove_all(dir_.path() / "out");
    fs::remove(LogFile());
    tools::LedgerOptions options;
    options.dir = Ledger();
    options.variant = c.variant;
    // The default is set before the case's own options run, so that a case can still ask for 0 or
    // 40 rows.
    options.rows = 3;
    if (c.options) c.options(options);
    tools::WriteLedger(options);
    // Has to come after WriteLedger, which would otherwise overwrite the tables the case puts in.
    if (c.tables) c.tables(Ledger());
    // The exit code is 0 even when the schema refuses the document; the findings show in the log.
    // The argument "S" gives both the subdirectory of Out() and the middle of the name
    // JPKKP_S_001.xml.
    EXPECT_EQ(Run({Ledger(), "3", "S", (dir_.path() / "out").string()}).exitCode, 0);
    return testing_support::ReadLogLines(LogFile());
  }

  // The saved document, its moment of creation left out.
  std::string Document() const {
    // Two exports of the same ledger differ in that moment, and the tests compare whole documents
    // for equality.
    return testing_support::WithoutCreationTime(ReadFile(Out() + "JPKKP_S_001.xml"));
  }
};

// Whether the text matches the pattern, in which "*" stands for any run of characters.
bool Like(std::string_view text, std::string_view pattern) {
  const std::size_t star = pattern.find('*');
  // Without a star the match is exact, so an empty pattern fits just an empty text.
  if (star == std::string_view::npos) return text == pattern;
  if (!text.starts_with(pattern.substr(0, star))) return false;
  const std::string_view rest = pattern.substr(star + 1);
  // Tries the rest of the pattern at each later position. For "a1b" and "a*b" the rest "b" fails
  // at position 1 and fits at position 2. The loop includes text.size(), where the tail is empty;
  // a pattern that ends with a star matches there.
  for (std::size_t from = star; from <= text.size(); ++from) {
    if (Like(text.substr(from), rest)) return true;
  }
  return false;
}

// Gives the lines under the entry with that number: the file, the directory, the complaints and
// the count of further ones.
const auto Description = testing_support::EntryDescription;
const auto Entries = testing_support::EntryOperations;

TEST_F(SchemaCheckRun, LedgersTheGatewayWouldRefuseAreSavedAndReported) {
  const Case cases[] = {
      {"no rows",
       1,
       [](tools::LedgerOptions& o) { o.rows = 0; },
       nullptr,
       {},
       {"1. Sekcja JPK, element JPK: Element 'JPK': Missing child element(s). Expected is ( "
        "PKPIRWiersz )."},
       "Dalsze naruszenia: 0"},
      {"only deleted rows",
       1,
       nullptr,
       [](const std::string& dir) {
         // The table has records but no live ones, so the document lacks its rows just as in the
         // case before and gets the same complaint.
         DbfWriter rows(tools::RowColumns(1), dir + "KPWIERSZ.dbf");
         rows.AddRow(GoodRow(1), true);
         rows.AddRow(GoodRow(2), true);
         rows.Finish();
       },
       {},
       {"1. Sekcja JPK, element JPK: Element 'JPK': Missing child element(s). Expected is ( "
        "PKPIRWiersz )."},
       "Dalsze naruszenia: 0"},
      {"blank texts of a row, shown with the row's K_1 and record",
       2,
       nullptr,
       [](const std::string& dir) {
         std::vector<std::string> row = GoodRow(3);
         // Indexes 2 to 5 are K3 to K6. Each blank text breaks minLength by itself, hence four
         // complaints for one row, in the order of its elements.
         row[2] = row[3] = row[4] = row[5] = "";
         WriteRows(dir, 2, row);
       },
       {},
       {"1. Wiersz K_1 \"3\" (rekord 4 w KPWIERSZ.dbf), element K_3, wartość \"\": Element 'K_3': "
        "[facet 'minLength'] *",
        "2. Wiersz K_1 \"3\" (rekord 4 w KPWIERSZ.dbf), element K_4, wartość \"\": *minLength*",
        "3. Wiersz K_1 \"3\" (rekord 4 w KPWIERSZ.dbf), element K_5, wartość \"\": *minLength*",
        "4. Wiersz K_1 \"3\" (rekord 4 w KPWIERSZ.dbf), element K_6, wartość \"\": *minLength*"},
       "Dalsze naruszenia: 0"},
      {"blank date of a row",
       1,
       nullptr,
       [](const std::string& dir) {
         std::vector<std::string> row = GoodRow(3);
         // A blank date is written as 1899-12-30. The schema refuses it and it also lies before
         // the period, so this case expects 1310 as well as 1303.
         row[1] = "";
         WriteRows(dir, 1, row);
       },
       {},
       {"1. Wiersz K_1 \"3\" (rekord 4 w KPWIERSZ.dbf), element K_2, wartość \"1899-12-30\": "
        "Element 'K_2': *'1899-12-30'*"},
       "Dalsze naruszenia: 0",
       true},
      {"K16B without K16A",
       2,
       nullptr,
       [](const std::string& dir) {
         std::vector<std::string> row = GoodRow(3);
         // Appends K16A, K16B and K17 to the 15 values. With K16A blank the document goes straight
         // to K_16B, where the schema still expects K_16A.
         row.insert(row.end(), {"", "150.00", ""});
         WriteRows(dir, 2, row);
       },
       {},
       {"1. Wiersz K_1 \"3\" (rekord 4 w KPWIERSZ.dbf), element K_16B, wartość \"150.00\": Element "
        "'K_16B': This element is not expected. Expected is *K_16A*"},
       "Dalsze naruszenia: 0"},
      {"variant 1 with three info records",
       1,
       nullptr,
       [](const std::string& dir) {
         DbfWriter info(tools::InfoColumns(), dir + "KPINFO.dbf");
         // The first record fills P1 to P4, the next two a date and an amount each. The complaint
         // about P_6A shows that this variant's schema does not take the document that results.
         info.AddRow({"1", "1.00", "2.00", "3.00", "4.00", "", ""});
         info.AddRow({"2", "", "", "", "", DbfWriter::Date(2024, 1, 1), "5.00"});
         info.AddRow({"3", "", "", "", "", DbfWriter::Date(2024, 1, 31), "6.00"});
         info.Finish();
       },
       {},
       {"1. Sekcja PKPIRInfo, element P_6A, *"},
       "Dalsze naruszenia: 0"},
      {"form variant 0: an empty header table",
       1,
       [](tools::LedgerOptions& o) { o.emptyHeader = true; },
       nullptr,
       {},
       {"1. Sekcja Naglowek, element KodFormularza, wartość \"JPK_PKPIR (0)\": Element "
        "'KodFormularza', attribute 'kodSystemowy': *",
        "2. Sekcja Naglowek, element WariantFormularza, wartość \"0\": *{'2'}*",
        "3. Sekcja Naglowek, element DataOd, wartość \"1899-12-30\": *",
        "4. Sekcja Naglowek, element DataDo, wartość \"1899-12-30\": *",
        "5. Sekcja Naglowek, element DomyslnyKodWaluty, wartość \"\": * the set {'AED', 'AFN', "
        "'ALL', 'AMD', 'ANG', 'AOA', ...}."},
       "Dalsze naruszenia: *",
       true},
      {"variant 3: no rows, so no control section",
       3,
       [](tools::LedgerOptions& o) { o.rows = 0; },
       nullptr,
       {},
       {"1. Sekcja JPK, element JPK: Element 'JPK': Missing child element(s). Expected is one of "
        "( PKPIRSpis, PKPIRWiersz, PKPIRCtrl )."},
       "Dalsze naruszenia: 0"},
      {"variant 3: a bad KSeF number, an unknown country and a blank counterparty",
       3,
       nullptr,
       [](const std::string& dir) {
         std::vector<std::string> row = GoodRowOfVariant3(3);
         // Indexes 3, 4 and 6 are K3B, K4A and K5A. The two spaces in K5A reach the document as an
         // empty text, which is why the complaint shows the value as "".
         row[3] = "1234563218-20241301-0A1B2C-3D4E5F-6A";  // month 13
         row[4] = "QQ";
         row[6] = "  ";
         WriteRows(dir, 3, row);
       },
       {},
       {"1. Wiersz K_1 \"3\" (rekord 4 w KPWIERSZ.dbf), element K_3B, wartość "
        "\"1234563218-20241301-0A1B2C-3D4E5F-6A\": Element 'K_3B': [facet 'pattern'] *",
        "2. Wiersz K_1 \"3\" (rekord 4 w KPWIERSZ.dbf), element K_4A, wartość \"QQ\": Element "
        "'K_4A': *",
        "3. Wiersz K_1 \"3\" (rekord 4 w KPWIERSZ.dbf), element K_5A, wartość \"\": *minLength*"},
       "Dalsze naruszenia: 0"},
      {"variant 3: an office code missing from the list",
       3,
       nullptr,
       [](const std::string& dir) {
         DbfWriter header(tools::HeaderColumns(3), dir + "KPNAGL.dbf");
         header.AddRow({DbfWriter::Date(2024, 2, 1), "3", DbfWriter::Date(2024, 1, 1),
                        DbfWriter::Date(2024, 12, 31), "", "9999", ""});
         header.Finish();
       },
       {},
       {"1. Sekcja Naglowek, element KodUrzedu, wartość \"9999\": *"},
       "Dalsze naruszenia: 0"},
      {"WARFORM 257: an unknown variant, not wrapped to 1",
       1,
       nullptr,
       [](const std::string& dir) {
         std::vector<DbfColumn> columns = tools::HeaderColumns();
         // The column is widened to hold three digits. Kept in a single byte, 257 would become 1
         // (257 - 256), a known variant, and the document would pass as that form.
         columns[1].length = 3;  // WARFORM
         DbfWriter header(columns, dir + "KPNAGL.dbf");
         header.AddRow({DbfWriter::Date(2024, 2, 1), "257", DbfWriter::Date(2024, 1, 1),
                        DbfWriter::Date(2024, 1, 31), "PLN", "1471"});
         header.Finish();
       },
       {},
       {"1. Sekcja Naglowek, element KodFormularza, wartość \"JPK_PKPIR (257)\": *",
        "2. Sekcja Naglowek, element WariantFormularza, wartość \"257\": *"},
       "Dalsze naruszenia: *"},
      {"form variant 4, which no schema has",
       1,
       [](tools::LedgerOptions& o) { o.warform = 4; },
       nullptr,
       {},
       {"1. Sekcja Naglowek, element KodFormularza, wartość \"JPK_PKPIR (4)\": *",
        "2. Sekcja Naglowek, element WariantFormularza, wartość \"4\": *",
        "3. Sekcja PKPIRInfo, *"},
       "Dalsze naruszenia: *"},
      {"name longer than the schema allows",
       1,
       nullptr,
       [](const std::string& dir) {
         std::vector<DbfColumn> columns = tools::SubjectColumns();
         // The column must be as wide as the 250 characters stored below. The complaint shows 200
         // of them and then "…", so a long value cannot flood the log.
         columns[0].length = 250;  // NAZWA
         DbfWriter subject(columns, dir + "KPPODM1.dbf");
         subject.AddRow({std::string(250, 'N'), "", "PL", "mazowieckie", "Warszawa", "Warszawa",
                         "Polna", "1", "", "Warszawa", "00-950", "Warszawa", "1234563218"});
         subject.Finish();
       },
       {},
       // The value shown is cut, and marked so.
       {std::string("1. Sekcja Podmiot1, element PelnaNazwa, wartość \"") + std::string(200, 'N') +
        "…\": *maxLength*"},
       "Dalsze naruszenia: 0"},
      {"empty subject table",
       1,
       nullptr,
       [](const std::string& dir) {
         DbfWriter subject(tools::SubjectColumns(), dir + "KPPODM1.dbf");
         subject.Finish();
       },
       {},
       {"1. Sekcja Podmiot1, element NIP, wartość \"\": *"},
       "Dalsze naruszenia: *"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Lines log = Export(c);
    const std::string name = "JPKKP_S_001.xml";
    // Saved as always, and the closing entry says so.
    EXPECT_TRUE(fs::exists(Out() + name));
    EXPECT_EQ(ReadFile(fs::path(Ledger()) / "LEDGERIX.rap"), Out() + name + "\r\n");
    // The whole list is compared, so an unexpected entry fails the case too. Schema complaints
    // come before the consistency entry, and the closing entry is last.
    Lines expected = c.errorsBefore;
    expected.push_back("1303: Kontrola zgodności ze schematem");
    if (c.inconsistent) expected.push_back("1310: Kontrola spójności dokumentu");
    expected.push_back("0: Zakonczenie raportowania");
    EXPECT_EQ(Entries(log), expected);
    // The summary names 1303 also in the cases where 1310 follows it.
    EXPECT_EQ(ReadFile(Summary()), SummaryFor("1303: Dokument niezgodny ze schematem JPK_PKPIR"));

    const Lines description = Description(log, "1303");
    // Two heading lines, the complaints and the closing count are the least there can be.
    // Asserted, because the indexes below would otherwise run past the end.
    ASSERT_GE(description.size(), 3u + c.complaints.size()) << ::testing::PrintToString(log);
    EXPECT_EQ(description[0], "Plik: " + name);
    EXPECT_EQ(description[1], "Katalog: " + Out());
    for (std::size_t i = 0; i < c.complaints.size(); ++i) {
      EXPECT_TRUE(Like(description[2 + i], c.complaints[i])) << description[2 + i];
    }
    EXPECT_TRUE(Like(description.back(), c.more)) << description.back();

    // The same document as without the check, and without the check nothing is said.
    const std::string checked = Document();
    {
      // The setting also silences the consistency check: `plain` has no 1310 entry even for the
      // cases marked inconsistent.
      const testing_support::EnvironmentScope off("LEDGERIX_SCHEMA_CHECK", "0");
      Lines plain = c.errorsBefore;
      plain.push_back("0: Zakonczenie raportowania");
      EXPECT_EQ(Entries(Export(c)), plain);
    }
    // Document() now reads the file written by the second export, while `checked` holds the text
    // of the first.
    EXPECT_EQ(Document(), checked);
  }
}

TEST_F(SchemaCheckRun, TenComplaintsAreDescribedAndTheRestCounted) {
  const Case c{"twelve blank descriptions",
               1,
               [](tools::LedgerOptions& o) { o.rows = 0; },
               [](const std::string& dir) {
                 DbfWriter rows(tools::RowColumns(1), dir + "KPWIERSZ.dbf");
                 // No record is deleted or out of order here, so one number i serves as the
                 // complaint's number, the K_1 and the record.
                 for (int k1 = 1; k1 <= 12; ++k1) {
                   std::vector<std::string> row = GoodRow(k1);
                   row[5] = "";
                   rows.AddRow(row);
                 }
                 rows.Finish();
               },
               {},
               {},
               ""};
  const Lines description = Description(Export(c), "1303");
  // 13 lines are the file, the directory, ten complaints and the count of the rest. Complaint i is
  // therefore at index 1 + i.
  ASSERT_EQ(description.size(), 13u) << ::testing::PrintToString(description);
  for (int i = 1; i <= 10; ++i) {
    EXPECT_TRUE(description[static_cast<std::size_t>(1 + i)].starts_with(
        std::to_string(i) + ". Wiersz K_1 \"" + std::to_string(i) + "\" (rekord " +
        std::to_string(i) + " w KPWIERSZ.dbf), element K_6, wartość \"\": "))
        << description[static_cast<std::size_t>(1 + i)];
  }
  // Twelve blank descriptions less the ten described.
  EXPECT_EQ(description[12], "Dalsze naruszenia: 2");
}

TEST_F(SchemaCheckRun, WellFilledLedgerGivesTheSameDocumentWithTheCheckOffOrOn) {
  for (const int variant : {1, 2, 3}) {
    SCOPED_TRACE(variant);
    const Case c{
        "well filled", variant, [](tools::LedgerOptions& o) { o.rows = 40; }, nullptr, {}, {}, ""};
    // The one entry expected is the closing one, so this also fails if a schema or consistency
    // rule starts to object to a well-filled ledger.
    Lines log = Export(c);
    EXPECT_EQ(Entries(log), Lines{"0: Zakonczenie raportowania"});
    EXPECT_FALSE(fs::exists(Summary()));
    const std::string checked = Document();
    {
      const testing_support::EnvironmentScope off("LEDGERIX_SCHEMA_CHECK", "0");
      log = Export(c);
    }
    EXPECT_EQ(Entries(log), Lines{"0: Zakonczenie raportowania"});
    EXPECT_EQ(Document(), checked);
  }
}

TEST_F(SchemaCheckRun, CheckTurnedOffReportsNothing) {
  const testing_support::EnvironmentScope off("LEDGERIX_SCHEMA_CHECK", "0");
  // The same ledger gives error 1303 in the first case of the table above, so the silence here
  // comes from the setting and not from a valid document.
  const Case c{"no rows", 1, [](tools::LedgerOptions& o) { o.rows = 0; }, nullptr, {}, {}, ""};
  EXPECT_EQ(Entries(Export(c)), Lines{"0: Zakonczenie raportowania"});
  EXPECT_FALSE(fs::exists(Summary()));
}

}  // namespace
}  // namespace ledgerix
