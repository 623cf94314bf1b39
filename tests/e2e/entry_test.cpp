// The converter binary run as its callers run it: parameters on the command line, outcome in
// the run log beside the executable and the error summary in the working directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ledger_writer.h"
#include "testing/log_lines.h"
#include "testing/run.h"
#include "testing/temp_dir.h"

namespace ledgerix {
namespace {

namespace fs = std::filesystem;
using testing_support::CompareLines;
using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::SummaryFor;
using Lines = std::vector<std::string>;

const std::string kUnderline(80, '-');

Lines StartEntry() {
  return {"", "@DATE@ Operacja: Rozpoczęcie raportowania", "@TIME@   Błąd:    0: Ok",
          "Opis:      "};
}

Lines ParameterEntry(const std::string& error, const std::string& description) {
  return {"", "@DATE@ Operacja: Odczytanie parametrów programu", "@TIME@   Błąd: " + error,
          "Opis:      " + description, kUnderline};
}

Lines Concat(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

class EntryTest : public ::testing::Test {
 protected:
  fs::path Log() const { return dir_.path() / "logs" / "LEDGERIX.log"; }
  fs::path Summary() const { return dir_.path() / "logs" / "LEDGERIX.ERR"; }
  testing_support::RunResult Run(const std::vector<std::string>& args) {
    return RunProgram(exe_, args, dir_.path());
  }

  testing_support::TempDir dir_;
  fs::path exe_ = testing_support::InstallConverter(dir_.path());
};

const std::string kMissingLedger = "1001: Brak pierwszego parametru przekazywanego do programu";
const std::string kBadStandard = "1002: Brak drugiego parametru przekazywanego do programu";

TEST_F(EntryTest, NoParametersLogs1001AndWritesTheSummary) {
  const auto result = Run({});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardError, "");
  EXPECT_EQ(CompareLines(
                ReadFile(Log()),
                Concat({testing_support::LogHeader(), StartEntry(),
                        ParameterEntry(kMissingLedger, "Brak scieżki do katalogu z raportami")})),
            "");
  EXPECT_EQ(ReadFile(Summary()), SummaryFor(kMissingLedger));
}

TEST_F(EntryTest, OneParameterLogsTheMissingStandard) {
  EXPECT_EQ(Run({dir_.path().string()}).exitCode, 0);
  EXPECT_EQ(CompareLines(
                ReadFile(Log()),
                Concat({testing_support::LogHeader(), StartEntry(),
                        ParameterEntry(
                            kBadStandard,
                            "Brak parametru określającego wejściowy standard polskich znaków")})),
            "");
  EXPECT_EQ(ReadFile(Summary()), SummaryFor(kBadStandard));
}

TEST_F(EntryTest, EveryBadStandardIsRefusedAndTheNextRunAppends) {
  const std::vector<std::string> bad = {"",  " 1", "1 ", "01", "+1", "-1",
                                        "5", "0",  "12", "a",  "１"};
  Lines expected = testing_support::LogHeader();
  for (const std::string& standard : bad) {
    EXPECT_EQ(Run({dir_.path().string(), standard, "sub", "target", "extra"}).exitCode, 0);
    const Lines run =
        Concat({StartEntry(),
                ParameterEntry(kBadStandard,
                               "Błędna wartość parametru określającego standard polskich znaków")});
    expected.insert(expected.end(), run.begin(), run.end());
    EXPECT_EQ(CompareLines(ReadFile(Log()), expected), "") << "[" << standard << "]";
    EXPECT_EQ(ReadFile(Summary()), SummaryFor(kBadStandard));
  }
}

TEST_F(EntryTest, ValidParametersRunTheExportAndRemoveAnOldSummary) {
  tools::LedgerOptions ledger;
  ledger.dir = dir_.file("ledger");
  tools::WriteLedger(ledger);
  dir_.WriteFile("logs/LEDGERIX.ERR", "old summary");
  for (const std::string standard : {"1", "2", "3", "4"}) {
    const auto result = Run({ledger.dir, standard, "", dir_.file("out")});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardError, "");
    EXPECT_FALSE(fs::exists(Summary())) << standard;
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path() / "out"), fs::directory_iterator()),
            4);
}

TEST_F(EntryTest, EarlierLinesAreKeptWhateverTheirLineEnds) {
  // A log written by other tools: LF and lone CR line ends, no final line end.
  dir_.WriteFile("logs/LEDGERIX.log", "first\nsecond\rthird \xB3");
  EXPECT_EQ(Run({}).exitCode, 0);
  EXPECT_EQ(CompareLines(
                ReadFile(Log()),
                Concat({{"first", "second", "third ł"},
                        StartEntry(),
                        ParameterEntry(kMissingLedger, "Brak scieżki do katalogu z raportami")})),
            "");
}

TEST_F(EntryTest, SummaryIsWrittenInTheWorkingDirectoryOnly) {
  testing_support::TempDir elsewhere;
  EXPECT_EQ(RunProgram(exe_, {}, elsewhere.path()).exitCode, 0);
  EXPECT_TRUE(fs::exists(Log()));
  EXPECT_FALSE(fs::exists(Summary()));
  EXPECT_FALSE(fs::exists(elsewhere.path() / "logs"));

  elsewhere.MakeDir("logs");
  EXPECT_EQ(RunProgram(exe_, {}, elsewhere.path()).exitCode, 0);
  EXPECT_EQ(ReadFile(elsewhere.path() / "logs" / "LEDGERIX.ERR"), SummaryFor(kMissingLedger));
}

TEST_F(EntryTest, LogDirectoryThatCannotBeMadeEndsWithExitCodeOne) {
  dir_.WriteFile("logs", "a file where the log directory belongs");
  const auto result = Run({dir_.path().string(), "3"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.standardError.rfind("LEDGERIX: ", 0), 0u) << result.standardError;
  EXPECT_EQ(ReadFile(dir_.path() / "logs"), "a file where the log directory belongs");
}

TEST_F(EntryTest, LogThatCannotBeWrittenIsReportedAs102) {
  // A directory in the log file's place: the log cannot be saved and stays as it was.
  dir_.MakeDir("logs/LEDGERIX.log/keep");
  EXPECT_EQ(Run({dir_.path().string(), "3"}).exitCode, 0);
  EXPECT_TRUE(fs::is_directory(dir_.path() / "logs/LEDGERIX.log/keep"));
  EXPECT_EQ(ReadFile(Summary()),
            "102: Wyj\xA5tek w trakcie zapisu loga\r\n\r\nPlik: LEDGERIX.log\r\n");
  for (const auto& entry : fs::directory_iterator(dir_.path() / "logs")) {
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
  }
}

}  // namespace
}  // namespace ledgerix
