// The revenue record of lump-sum taxpayers (module EW): its three tables as callers write them,
// the JPK_EWP(4) document written from them, and the parameter that chooses it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dbf_writer.h"
#include "ledger_writer.h"
#include "testing/golden.h"
#include "testing/log_lines.h"
#include "testing/run.h"
#include "testing/schema.h"
#include "testing/temp_dir.h"

namespace ledgerix {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using Lines = std::vector<std::string>;
using tools::DbfColumn;
using tools::DbfWriter;

// A value of a column of a table, for the cases that change one.
struct Value {
  std::string column;
  std::string value;
};

class RevenueRecord : public testing_support::ConverterRun {
 protected:
  RevenueRecord() { dir_.MakeDir("logs"); }

  // EWNAGL, EWPODM1 and EWWIERSZ of a small record: a person for 2026, three rows as the
  // Ministry's own example has them. `rateType` is the type of K9; `header`, `subject` and
  // `rows` replace values (of every row for `rows`); `rowCount` rows are written (at most 3).
  void Write(char rateType = 'N', const std::vector<Value>& header = {},
             const std::vector<Value>& subject = {}, const std::vector<Value>& rows = {},
             int rowCount = 3, bool warform = true) const {
    fs::create_directories(Ledger());
    const auto put = [](std::vector<DbfColumn> columns, const std::string& path,
                        std::vector<std::vector<std::string>> records,
                        const std::vector<Value>& changes) {
      for (const Value& change : changes) {
        bool found = false;
        for (std::size_t c = 0; c < columns.size(); ++c) {
          if (columns[c].name != change.column) continue;
          found = true;
          for (auto& record : records) record[c] = change.value;
        }
        if (!found) {  // a column the table did not have
          columns.push_back({change.column, 'C', 20});
          for (auto& record : records) record.push_back(change.value);
        }
      }
      DbfWriter table(columns, path);
      for (const auto& record : records) table.AddRow(record);
      table.Finish();
    };
    std::vector<DbfColumn> nagl = {{"DWYTW", 'D', 8},
                                   {"DOD", 'D', 8},
                                   {"DDO", 'D', 8},
                                   {"KODURZEDU", 'C', 4},
                                   {"CELZLOZ", 'N', 1}};
    std::vector<std::string> naglRecord = {"20270210", "20260101", "20261231", "1471", "1"};
    if (warform) {
      nagl.push_back({"WARFORM", 'N', 2});
      naglRecord.push_back("4");
    }
    put(nagl, Ledger() + "/EWNAGL.dbf", {naglRecord}, header);
    put({{"NIP", 'C', 13},
         {"NAZWA", 'C', 60},
         {"IMIE", 'C', 30},
         {"NAZWISKO", 'C', 40},
         {"DATAUR", 'D', 8},
         {"EMAIL", 'C', 40},
         {"TELEFON", 'C', 20},
         {"KASOWY", 'L', 1}},
        Ledger() + "/EWPODM1.dbf",
        {{"1234563218", "", "Katarzyna", "Zielinska", "19791104", "k.zielinska@example.pl",
          "+48 601 234 567", "F"}},
        subject);
    const std::vector<std::vector<std::string>> all = {
        {"1", "20260312", "20260312", "FV/3/2026", "1234563218-20260312-01000047B3C1-EF", "PL",
         "5252487139", "12300.00", rateType == 'N' ? "15.00" : "15", ""},
        {"2", "20260331", "20260331", "RK/03/2026", "", "", "", "4860.00",
         rateType == 'N' ? "8.50" : "8,5", ""},
        {"3", "20260430", "20260430", "RK/04/2026", "", "", "", "2150.50",
         rateType == 'N' ? "3.00" : " 3 ", "sprzedaz towarow handlowych"}};
    put({{"K1", 'N', 6},
         {"K2", 'D', 8},
         {"K3", 'D', 8},
         {"K4", 'C', 40},
         {"K5", 'C', 35},
         {"K6", 'C', 2},
         {"K7", 'C', 20},
         {"K8", 'N', 14, 2},
         rateType == 'N' ? DbfColumn{"K9", 'N', 5, 2} : DbfColumn{"K9", 'C', 6},
         {"K10", 'C', 60}},
        Ledger() + "/EWWIERSZ.dbf",
        std::vector<std::vector<std::string>>(all.begin(), all.begin() + rowCount), rows);
  }

  testing_support::RunResult Export(const std::string& module = "EW") const {
    return Run({Ledger(), "3", "", Out(), module});
  }
  // The target directory as the report file and the log name it: the subdirectory given is empty.
  std::string Target() const { return Out() + testing_support::Separator(); }
  std::string Document(const std::string& name = "JPKEW001.xml") const { return Target() + name; }
  Lines Operations() const {
    return testing_support::EntryOperations(testing_support::ReadLogLines(LogFile()));
  }
};

// The record as a caller fills it: the document byte for byte, valid, consistent, and the
// counter of its own prefix.
TEST_F(RevenueRecord, WellFilledRecordGivesItsDocument) {
  Write();
  const auto run = Export();
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(Operations(), Lines{"0: Zakonczenie raportowania"});
  EXPECT_FALSE(fs::exists(Summary()));
  testing_support::CompareWithGolden(testing_support::WithoutCreationTime(ReadFile(Document())),
                                     "golden/revenue_record.xml");
  EXPECT_EQ(ReadFile(fs::path(Ledger()) / "LEDGERIX.rap"), Document() + "\r\n");
  // A second export counts on; the ledger's names are its own.
  EXPECT_EQ(Export("ew").exitCode, 0);
  EXPECT_TRUE(fs::exists(Document("JPKEW002.xml")));
  EXPECT_FALSE(fs::exists(Document("JPKKP001.xml")));
}

// What the tables may hold, and what each gives: values as written, or the verdict that names
// them.
TEST_F(RevenueRecord, EachValueAsTheContractSays) {
  const struct Case {
    const char* name;
    char rateType;
    std::vector<Value> header, subject, rows;
    std::vector<std::string> present, absent;  // texts in the document
    Lines entries;                             // after the start, as "number: operation"
  } cases[] = {
      {"rates in a text column, a decimal comma and blanks",
       'C',
       {},
       {},
       {},
       {"<K_9>15</K_9>", "<K_9>8.5</K_9>", "<K_9>3</K_9>"},
       {},
       {"0: Zakonczenie raportowania"}},
      {"a rate of 12.50 in a number column",
       'N',
       {},
       {},
       {{"K9", "12.50"}},
       {"<K_9>12.5</K_9>"},
       {},
       {"0: Zakonczenie raportowania"}},
      {"a rate the schema does not list",
       'N',
       {},
       {},
       {{"K9", "2.00"}},
       {"<K_9>2</K_9>"},
       {},
       {"1303: Kontrola zgodności ze schematem", "0: Zakonczenie raportowania"}},
      {"optional row values blank",
       'N',
       {},
       {},
       {{"K5", ""}, {"K6", ""}, {"K7", ""}, {"K10", ""}},
       {"<K_4>FV/3/2026</K_4>\n    <K_8>"},
       {"<K_5>", "<K_6>", "<K_7>", "<K_10>"},
       {"0: Zakonczenie raportowania"}},
      {"a company, cash method, e-mail and telephone blank, on correction",
       'N',
       {{"CELZLOZ", "2"}},
       {{"NAZWISKO", ""},
        {"NAZWA", "Zielinska Handel"},
        {"KASOWY", "T"},
        {"EMAIL", ""},
        {"TELEFON", ""}},
       {},
       {"<CelZlozenia>2</CelZlozenia>",
        "<OsobaNiefizyczna>\n      <NIP>1234563218</NIP>\n      <PelnaNazwa>Zielinska "
        "Handel</PelnaNazwa>\n    </OsobaNiefizyczna>\n    <Kasowy_PIT>1</Kasowy_PIT>"},
       {"<Email>", "<Telefon>", "Rolnik_PIT"},
       {"0: Zakonczenie raportowania"}},
      {"WARFORM and CELZLOZ blank",
       'N',
       {{"WARFORM", ""}, {"CELZLOZ", ""}},
       {},
       {},
       {"<WariantFormularza>4</WariantFormularza>", "<CelZlozenia>1</CelZlozenia>"},
       {},
       {"0: Zakonczenie raportowania"}},
      {"a KSeF number whose checksum fails, a date earned outside the period",
       'N',
       {},
       {},
       {{"K5", "1234563218-20260312-01000047B3C1-EE"}, {"K3", "20250101"}},
       {"<K_3>2025-01-01</K_3>"},
       {},
       {"1310: Kontrola spójności dokumentu", "0: Zakonczenie raportowania"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Ledger());
    fs::remove_all(Out());
    fs::remove(LogFile());
    Write(c.rateType, c.header, c.subject, c.rows);
    EXPECT_EQ(Export().exitCode, 0);
    EXPECT_EQ(Operations(), c.entries);
    // Lines end with CR LF; the texts looked for end theirs with LF.
    std::string document = ReadFile(Document());
    std::erase(document, '\r');
    for (const std::string& text : c.present) {
      EXPECT_NE(document.find(text), std::string::npos) << text << "\n" << document;
    }
    for (const std::string& text : c.absent) {
      EXPECT_EQ(document.find(text), std::string::npos) << text;
    }
  }
}

// The schema's and the rules' findings name the row, the element and the value, as for the
// ledger.
TEST_F(RevenueRecord, FindingsNameTheRowAndElement) {
  Write('N', {}, {}, {{"K9", "2.00"}});
  Export();
  const Lines log = testing_support::ReadLogLines(LogFile());
  const Lines schema = testing_support::EntryDescription(log, "1303");
  ASSERT_GE(schema.size(), 3u) << ::testing::PrintToString(schema);
  EXPECT_TRUE(
      schema[2].starts_with("1. Wiersz K_1 \"1\" (rekord 1 w EWWIERSZ.dbf), element K_9, "
                            "wartość \"2\": "))
      << schema[2];

  fs::remove_all(Out());
  fs::remove(LogFile());
  Write('N', {}, {}, {{"K5", "1234563218-20260312-01000047B3C1-EE"}, {"K3", "20250101"}});
  Export();
  EXPECT_EQ(testing_support::EntryDescription(testing_support::ReadLogLines(LogFile()), "1310"),
            (Lines{"Plik: JPKEW001.xml", "Katalog: " + Target(), "data K_2 spoza okresu: 3",
                   "suma kontrolna numeru KSeF: 3",
                   "1. Wiersz K_1 \"1\" (rekord 1 w EWWIERSZ.dbf), element K_3, wartość "
                   "\"2025-01-01\": data spoza okresu 2026-01-01..2026-12-31",
                   "2. Wiersz K_1 \"1\" (rekord 1 w EWWIERSZ.dbf), element K_5, wartość "
                   "\"1234563218-20260312-01000047B3C1-EE\": błędna suma kontrolna numeru KSeF",
                   "3. Wiersz K_1 \"2\" (rekord 2 w EWWIERSZ.dbf), element K_3, wartość "
                   "\"2025-01-01\": data spoza okresu 2026-01-01..2026-12-31",
                   "4. Wiersz K_1 \"2\" (rekord 2 w EWWIERSZ.dbf), element K_5, wartość "
                   "\"1234563218-20260312-01000047B3C1-EE\": błędna suma kontrolna numeru KSeF",
                   "5. Wiersz K_1 \"3\" (rekord 3 w EWWIERSZ.dbf), element K_3, wartość "
                   "\"2025-01-01\": data spoza okresu 2026-01-01..2026-12-31",
                   "6. Wiersz K_1 \"3\" (rekord 3 w EWWIERSZ.dbf), element K_5, wartość "
                   "\"1234563218-20260312-01000047B3C1-EE\": błędna suma kontrolna numeru KSeF",
                   "Dalsze niezgodności: 0"}));
}

// What the export writes, --check finds clean: the same schema and the same rules judge it.
TEST_F(RevenueRecord, ExportedRecordIsCheckedClean) {
  const struct Case {
    const char* name;
    char rateType;
    std::vector<Value> subject, rows;
  } cases[] = {
      {"a person, rates in a number column", 'N', {}, {}},
      {"rates in a text column", 'C', {}, {}},
      {"a company, optional values blank",
       'N',
       {{"NAZWISKO", ""}, {"NAZWA", "Zielinska Handel"}, {"EMAIL", ""}},
       {{"K5", ""}, {"K6", ""}, {"K7", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Ledger());
    fs::remove_all(Out());
    Write(c.rateType, {}, c.subject, c.rows);
    ASSERT_EQ(Export().exitCode, 0);
    const auto checked =
        testing_support::RunProgram(LEDGERIX_BINARY, {"--check", Document()}, dir_.path());
    EXPECT_EQ(checked.exitCode, 0) << checked.standardOutput;
    EXPECT_EQ(checked.standardOutput,
              "Wynik: JPK_EWP (4), 3 wiersze: zgodny ze schematem, sumy kontrolne i rachunki się "
              "zgadzają\n");
  }
}

// A record without rows is saved as written and reported, since the schema asks for a row.
TEST_F(RevenueRecord, NoRowsIsSavedAndReported) {
  Write('N', {}, {}, {}, 0);
  EXPECT_EQ(Export().exitCode, 0);
  std::string document = ReadFile(Document());
  std::erase(document, '\r');
  EXPECT_NE(document.find("<EWPCtrl>\n    <LiczbaWierszy>0</LiczbaWierszy>\n    "
                          "<SumaPrzychodow>0.00</SumaPrzychodow>\n  </EWPCtrl>"),
            std::string::npos)
      << document;
  EXPECT_EQ(Operations(),
            (Lines{"1303: Kontrola zgodności ze schematem", "0: Zakonczenie raportowania"}));
  EXPECT_EQ(ReadFile(Summary()),
            testing_support::SummaryFor("1303: Dokument niezgodny ze schematem JPK_PKPIR"));
}

// Nothing is guessed: a variant the converter does not know, or a record it does not write,
// ends the run before any document, with the error summary.
TEST_F(RevenueRecord, UnknownVariantOrModuleWritesNoDocument) {
  const struct Case {
    const char* name;
    std::vector<Value> header;
    std::string module;
    std::string entry;  // "number: operation"
    std::string description;
    std::string summary;
  } cases[] = {
      {"WARFORM 5",
       {{"WARFORM", "5"}},
       "EW",
       "1206: Odczyt danych z bazy",
       "Kolumna WARFORM: nieznany wariant formularza \"5\"; znany: 4 (JPK_EWP(4))",
       "1206: Błąd odczytu danych z bazy"},
      {"an unknown module",
       {},
       "XY",
       "1011: Odczytanie parametrów programu",
       "Nieznana wartość piątego parametru (moduł): \"XY\"; znane: KP, EW",
       "1011: Błędna wartość parametru"},
      {"the fixed-asset register, not written yet",
       {},
       "st",
       "1011: Odczytanie parametrów programu",
       "Nieznana wartość piątego parametru (moduł): \"st\"; znane: KP, EW",
       "1011: Błędna wartość parametru"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Ledger());
    fs::remove(LogFile());
    Write('N', c.header);
    EXPECT_EQ(Export(c.module).exitCode, 0);
    EXPECT_EQ(Operations(), Lines{c.entry});
    const Lines log = testing_support::ReadLogLines(LogFile());
    const Lines description =
        testing_support::EntryDescription(log, c.entry.substr(0, c.entry.find(':')));
    EXPECT_EQ(description.back(), c.description) << ::testing::PrintToString(description);
    EXPECT_FALSE(fs::exists(Out()));
    EXPECT_FALSE(fs::exists(fs::path(Ledger()) / "LEDGERIX.rap"));
    EXPECT_EQ(ReadFile(Summary()), testing_support::SummaryFor(c.summary));
  }
}

// An empty fifth parameter, or none, is the ledger, as before.
TEST_F(RevenueRecord, EmptyModuleIsTheLedger) {
  Write();
  Run({Ledger(), "3", "", Out(), ""});
  EXPECT_EQ(Operations(), Lines{"1203: Otwieranie bazy KPNAGL.dbf"});
}

// The taxpayer's and the rows' Polish letters, stored as each letter standard stores them, come
// out as the same letters.
TEST_F(RevenueRecord, LettersOfEachStandard) {
  for (const int standard : {1, 2, 3}) {
    SCOPED_TRACE(standard);
    fs::remove_all(Ledger());
    fs::remove_all(Out());
    tools::LedgerOptions options;
    options.dir = Ledger();
    options.standard = standard;
    options.rows = 12;
    options.varied = true;
    tools::WriteRevenueRecord(options);
    EXPECT_EQ(Run({Ledger(), std::to_string(standard), "", Out(), "EW"}).exitCode, 0);
    EXPECT_EQ(Operations(), Lines{"0: Zakonczenie raportowania"});
    const std::string document = ReadFile(Document());
    for (const char* text : {"<etd:ImiePierwsze>Małgorzata</etd:ImiePierwsze>",
                             "<etd:Nazwisko>Wąsik</etd:Nazwisko>"}) {
      EXPECT_NE(document.find(text), std::string::npos) << text;
    }
    fs::remove(LogFile());
  }
}

}  // namespace
}  // namespace ledgerix
