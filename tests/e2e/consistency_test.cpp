// The document's own consistency, judged by the export and by --check with the same rules: a
// ledger that breaks one is still exported, the run logs what the rules found (1310), and
// --check finds the same in the file written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "dbf_writer.h"
#include "ledger_writer.h"
#include "testing/log_lines.h"
#include "testing/run.h"
#include "testing/temp_dir.h"

namespace ledgerix {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::SummaryFor;
using Lines = std::vector<std::string>;

const std::string kInconsistent =
    "1310: Dokument niespójny: sumy, numeracja, daty lub cyfry kontrolne";

// A value a case stores in place of the ledger's.
struct PatchedValue {
  const char* table;
  std::size_t record;
  const char* column;
  std::string value;
};

class Consistency : public testing_support::ConverterRun {
 protected:
  Consistency() { dir_.MakeDir("logs"); }

  // A variant-3 ledger of six rows, K1 1 to 6 in record order, dated in January 2024, the
  // period's month.
  void WriteLedger() {
    fs::remove_all(Ledger());
    fs::remove(LogFile());
    fs::remove(Summary());
    fs::remove_all(Out());
    tools::LedgerOptions options;
    options.dir = Ledger();
    options.variant = 3;
    options.rows = 6;
    tools::WriteLedger(options);
  }

  void Patch(const char* table, std::size_t record, const char* column, const std::string& value) {
    const std::string name(table);
    const std::vector<tools::DbfColumn> columns = name == "KPNAGL"    ? tools::HeaderColumns(3)
                                                  : name == "KPPODM1" ? tools::SubjectColumns(3)
                                                                      : tools::RowColumns(3);
    tools::PatchValue((fs::path(Ledger()) / (name + ".dbf")).string(), columns, record, column,
                      value);
  }

  testing_support::RunResult Export() const { return Run({Ledger(), "3", "", Out()}); }
  std::string Document() const { return Out() + "JPKKP001.xml"; }
};

// What a finding says, from a line of the log's description ("... element E, wartość "V": P")
// or of --check's output ("...: E = "V": P"): "E = "V": P".
std::string Said(const std::string& line) {
  const std::size_t element = line.find(", element ");
  if (element != std::string::npos) {
    std::string rest = line.substr(element + 10);
    const std::string value = ", wartość ";
    const std::size_t at = rest.find(value);
    if (at != std::string::npos) rest.replace(at, value.size(), " = ");
    return rest;
  }
  const std::size_t at = line.find(": ");
  return at == std::string::npos ? line : line.substr(at + 2);
}

// One ledger per rule, each broken once. Each is exported and saved, its log names the finding
// with its row (K_1 and record) or section, and --check finds the same in the file.
TEST_F(Consistency, EachRuleBrokenIsLoggedAndCheckFindsTheSame) {
  const struct Case {
    const char* name;
    std::vector<PatchedValue> patches;
    std::string kind;     // the count line
    std::string finding;  // the finding's line, after "1. "
  } cases[] = {
      {"the period ends before it begins",
       {{"KPNAGL", 1, "DOD", "20240201"}},
       "okres: DataOd po DataDo: 1",
       "Sekcja Naglowek, element DataDo, wartość \"2024-01-31\": DataOd 2024-02-01 jest późniejsza "
       "niż DataDo"},
      {"the taxpayer's NIP fails its check digit",
       {{"KPPODM1", 1, "NIP", "5261040829"}},
       "cyfra kontrolna NIP: 1",
       "Sekcja Podmiot1, element NIP, wartość \"5261040829\": błędna cyfra kontrolna NIP"},
      {"a gap in the numbering",
       {{"KPWIERSZ", 6, "K1", "9"}},
       "numeracja K_1: 1",
       "Wiersz K_1 \"9\" (rekord 6 w KPWIERSZ.dbf), element K_1, wartość \"9\": K_1 nie następuje "
       "po 5 (poprzedni wiersz)"},
      {"a date outside the period",
       {{"KPWIERSZ", 2, "K2", "20240201"}},
       "data K_2 spoza okresu: 1",
       "Wiersz K_1 \"2\" (rekord 2 w KPWIERSZ.dbf), element K_2, wartość \"2024-02-01\": data "
       "spoza okresu 2024-01-01..2024-01-31"},
      {"K_9 is not K_7 + K_8",
       {{"KPWIERSZ", 3, "K7", "1.00"},
        {"KPWIERSZ", 3, "K8", "2.00"},
        {"KPWIERSZ", 3, "K9", "4.00"}},
       "sumy w wierszach: 1",
       "Wiersz K_1 \"3\" (rekord 3 w KPWIERSZ.dbf), element K_9, wartość \"4.00\": K_9 różni się "
       "od K_7 + K_8 = 3.00"},
      {"K_14 is not K_12 + K_13",
       {{"KPWIERSZ", 3, "K12", "1.00"},
        {"KPWIERSZ", 3, "K13", "2.00"},
        {"KPWIERSZ", 3, "K14", "4.00"}},
       "sumy w wierszach: 1",
       "Wiersz K_1 \"3\" (rekord 3 w KPWIERSZ.dbf), element K_14, wartość \"4.00\": K_14 różni "
       "się od K_12 + K_13 = 3.00"},
      {"a Polish counterparty's NIP fails its check digit",
       {{"KPWIERSZ", 4, "K4A", "PL"}, {"KPWIERSZ", 4, "K4B", "5261040829"}},
       "cyfra kontrolna NIP: 1",
       "Wiersz K_1 \"4\" (rekord 4 w KPWIERSZ.dbf), element K_4B, wartość \"5261040829\": błędna "
       "cyfra kontrolna NIP"},
      {"a KSeF number fails its checksum",
       {{"KPWIERSZ", 5, "K3B", "5265877635-20250826-0100001AF629-AE"}},
       "suma kontrolna numeru KSeF: 1",
       "Wiersz K_1 \"5\" (rekord 5 w KPWIERSZ.dbf), element K_3B, wartość "
       "\"5265877635-20250826-0100001AF629-AE\": błędna suma kontrolna numeru KSeF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteLedger();
    for (const PatchedValue& p : c.patches) Patch(p.table, p.record, p.column, p.value);
    const testing_support::RunResult run = Export();
    EXPECT_EQ(run.exitCode, 0);
    // Saved, and the caller is told: the entry after the place of the schema's, the summary.
    EXPECT_TRUE(fs::exists(Document()));
    const Lines log = testing_support::ReadLogLines(LogFile());
    EXPECT_EQ(testing_support::EntryOperations(log),
              (Lines{"1310: Kontrola spójności dokumentu", "0: Zakonczenie raportowania"}));
    EXPECT_EQ(ReadFile(Summary()), SummaryFor(kInconsistent));
    const Lines description = testing_support::EntryDescription(log, "1310");
    EXPECT_EQ(description,
              (Lines{"Plik: JPKKP001.xml", "Katalog: " + Out() + testing_support::Separator(),
                     c.kind, "1. " + c.finding, "Dalsze niezgodności: 0"}));

    const testing_support::RunResult check =
        testing_support::RunProgram(LEDGERIX_BINARY, {"--check", Document()}, dir_.path());
    EXPECT_EQ(check.exitCode, 1) << check.standardOutput;
    std::istringstream out(check.standardOutput);
    std::string first;
    std::getline(out, first);
    EXPECT_EQ(Said(first), Said(c.finding)) << check.standardOutput;
    EXPECT_NE(check.standardOutput.find("Wynik: JPK_PKPIR (3): 1 niezgodność"), std::string::npos)
        << check.standardOutput;
  }
}

// Every amount a table column can hold is summed exactly: two rows of the largest amount give a
// control sum beyond 64 bits, written whole, and the file is clean for --check.
TEST_F(Consistency, SumsBeyondSixtyFourBitsAreExact) {
  WriteLedger();
  const std::vector<tools::DbfColumn> columns = tools::RowColumns(3, {20, 2});
  tools::DbfWriter rows(columns);
  for (int k1 = 1; k1 <= 2; ++k1) {
    std::vector<std::string> values;
    for (const tools::DbfColumn& c : columns) {
      const std::string& n = c.name;
      values.push_back(n == "K1"                ? std::to_string(k1)
                       : n == "K2"              ? tools::DbfWriter::Date(2024, 1, k1)
                       : n == "K7" || n == "K9" ? "922337203685477.58"
                       : n == "K3A" || n == "K5A" || n == "K5B" || n == "K6" ? "x"
                                                                             : "");
    }
    rows.AddRow(values);
  }
  tools::WriteTable((fs::path(Ledger()) / "KPWIERSZ.dbf").string(), rows.Finish());
  ASSERT_EQ(Export().exitCode, 0);
  const Lines log = testing_support::ReadLogLines(LogFile());
  EXPECT_EQ(testing_support::EntryOperations(log), (Lines{"0: Zakonczenie raportowania"}));
  EXPECT_FALSE(fs::exists(Summary()));
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file(Document().c_str()));
  EXPECT_STREQ(doc.child("JPK").child("PKPIRCtrl").child_value("SumaPrzychodow"),
               "1844674407370955.16");
  const testing_support::RunResult check =
      testing_support::RunProgram(LEDGERIX_BINARY, {"--check", Document()}, dir_.path());
  EXPECT_EQ(check.exitCode, 0) << check.standardOutput;
}

}  // namespace
}  // namespace ledgerix
