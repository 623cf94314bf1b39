// The converter binary run as its callers run it: parameters on the command line, outcome in
// the run log beside the executable and the error summary in the working directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "build_settings.h"
#include "ledger_writer.h"
#include "support/error_numbers.h"
#include "testing/log_lines.h"
#include "testing/run.h"
#include "testing/temp_dir.h"

namespace ledgerix {
namespace {

namespace fs = std::filesystem;
using testing_support::CompareLines;
using testing_support::Concat;
using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::StartEntry;
using testing_support::SummaryFor;
using Lines = std::vector<std::string>;

// Every refused parameter is logged under this one operation name, so the tests differ only in the
// error line and the single description line passed here.
Lines ParameterEntry(const std::string& error, const std::string& description) {
  return testing_support::LogEntry("Odczytanie parametrów programu", error, {description});
}

using EntryTest = testing_support::ConverterRun;

// The number and text are shared by the log entry and the summary, so both checks of a test fail
// together if the wording changes. kBadStandard covers a missing standard as well as an
// unacceptable one; only the description in the log tells them apart.
const std::string kMissingLedger = "1001: Brak pierwszego parametru przekazywanego do programu";
const std::string kBadStandard = "1002: Brak drugiego parametru przekazywanego do programu";

TEST_F(EntryTest, NoParametersLogs1001AndWritesTheSummary) {
  const auto result = Run({});
  // A refused run still exits with 0: the caller learns of the error from the log and the summary,
  // not from the exit code.
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardError, "");
  // CompareLines gives an empty string when the lines match, so comparing with "" makes a failure
  // print what it returned instead.
  EXPECT_EQ(CompareLines(
                ReadFile(LogFile()),
                Concat({testing_support::LogHeader(), StartEntry(),
                        ParameterEntry(kMissingLedger, "Brak scieżki do katalogu z raportami")})),
            "");
  EXPECT_EQ(ReadFile(Summary()), SummaryFor(kMissingLedger));
}

TEST_F(EntryTest, OneParameterLogsTheMissingStandard) {
  EXPECT_EQ(Run({dir_.path().string()}).exitCode, 0);
  EXPECT_EQ(CompareLines(
                ReadFile(LogFile()),
                Concat({testing_support::LogHeader(), StartEntry(),
                        ParameterEntry(
                            kBadStandard,
                            "Brak parametru określającego wejściowy standard polskich znaków")})),
            "");
  EXPECT_EQ(ReadFile(Summary()), SummaryFor(kBadStandard));
}

TEST_F(EntryTest, EveryBadStandardIsRefusedAndTheNextRunAppends) {
  // Most of these would pass a lenient number parser: blanks around the digit, a leading zero, a
  // sign. "0" and "5" lie just outside the accepted 1 to 4, and the last is a full-width digit
  // one, several bytes in UTF-8.
  const std::vector<std::string> bad = {"",  " 1", "1 ", "01", "+1", "-1",
                                        "5", "0",  "12", "a",  "１"};
  // The header is expected once, and each pass adds its own two entries. Comparing the whole log
  // every time shows that a run appends, while the summary must hold only the latest error.
  Lines expected = testing_support::LogHeader();
  for (const std::string& standard : bad) {
    // The parameters after the standard are present to show that they do not change how a bad
    // standard is refused.
    EXPECT_EQ(Run({dir_.path().string(), standard, "sub", "target", "extra"}).exitCode, 0);
    const Lines run =
        Concat({StartEntry(),
                ParameterEntry(kBadStandard,
                               "Błędna wartość parametru określającego standard polskich znaków")});
    expected.insert(expected.end(), run.begin(), run.end());
    EXPECT_EQ(CompareLines(ReadFile(LogFile()), expected), "") << "[" << standard << "]";
    EXPECT_EQ(ReadFile(Summary()), SummaryFor(kBadStandard));
  }
}

TEST_F(EntryTest, ValidParametersRunTheExportAndRemoveAnOldSummary) {
  tools::LedgerOptions ledger;
  ledger.dir = dir_.file("ledger");
  tools::WriteLedger(ledger);
  dir_.WriteFile("logs/LEDGERIX.ERR", "old summary");
  // Only the first pass finds the old summary; the later ones check that a successful run creates
  // none.
  for (const std::string standard : {"1", "2", "3", "4"}) {
    const auto result = Run({ledger.dir, standard, "", dir_.file("out")});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardError, "");
    EXPECT_FALSE(fs::exists(Summary())) << standard;
  }
  // Four runs into one directory must leave exactly four entries: no run overwrites an earlier
  // document or leaves another file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path() / "out"), fs::directory_iterator()),
            4);
}

TEST_F(EntryTest, EarlierBytesAreKeptWhateverTheirLineEnds) {
  // A log written by other tools: LF and lone CR line ends, no final line end. It stays byte for
  // byte; the run's entries follow a line end of their own.
  const std::string earlier = "first\nsecond\rthird \xB3";
  // The lone byte B3 is not valid UTF-8, so reading the log as text and writing it back could
  // change it.
  dir_.WriteFile("logs/LEDGERIX.log", earlier);
  EXPECT_EQ(Run({}).exitCode, 0);
  const std::string log = ReadFile(LogFile());
  ASSERT_TRUE(log.starts_with(earlier + "\r\n")) << log;
  // The offset skips the earlier bytes and the CR LF added after them. No header is expected here,
  // because the log already had content.
  EXPECT_EQ(
      CompareLines(log.substr(earlier.size() + 2),
                   Concat({StartEntry(), ParameterEntry(kMissingLedger,
                                                        "Brak scieżki do katalogu z raportami")})),
      "");
}

TEST_F(EntryTest, SummaryIsWrittenInTheWorkingDirectoryOnly) {
  testing_support::TempDir elsewhere;
  // The first run finds no logs directory in its working directory: it writes no summary and does
  // not make one. Once the directory exists, the same run writes the summary there. The log stays
  // beside the executable.
  EXPECT_EQ(RunProgram(exe_, {}, elsewhere.path()).exitCode, 0);
  EXPECT_TRUE(fs::exists(LogFile()));
  EXPECT_FALSE(fs::exists(Summary()));
  EXPECT_FALSE(fs::exists(elsewhere.path() / "logs"));

  elsewhere.MakeDir("logs");
  EXPECT_EQ(RunProgram(exe_, {}, elsewhere.path()).exitCode, 0);
  EXPECT_EQ(ReadFile(elsewhere.path() / "logs" / "LEDGERIX.ERR"), SummaryFor(kMissingLedger));
}

TEST_F(EntryTest, HelpAndVersionAlonePrintOnStandardOutputAndWriteNothing) {
  std::string version = "LEDGERIX ";
  version.append(build::kVersion).append("\n");
  for (const std::string option : {"--help", "--version"}) {
    SCOPED_TRACE(option);
    testing_support::TempDir elsewhere;
    const auto result = RunProgram(exe_, {option}, elsewhere.path());
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardError, "");
    // Neither the log beside the executable nor the summary in the working directory.
    EXPECT_EQ(dir_.Names(), Lines{exe_.filename().string()});
    EXPECT_EQ(elsewhere.Names(), Lines{});
    if (option == "--version") {
      EXPECT_EQ(result.standardOutput, version);
      continue;
    }
    // The help opens with the version line, its newline cut off and a colon put in its place.
    EXPECT_TRUE(result.standardOutput.starts_with(version.substr(0, version.size() - 1) + ":"))
        << result.standardOutput;
    for (const char* named :
         {"LEDGER_DIR", "STANDARD", "SUBDIRECTORY", "TARGET_DIR", "--help", "--version",
          "LEDGERIX.log", "LEDGERIX.ERR", "LEDGERIX.rap", "JPKKPnnn.xml"}) {
      EXPECT_NE(result.standardOutput.find(named), std::string::npos) << named;
    }
    // Every number a run logs, with its meaning.
    for (const OpisBledu& b : TabelaBledow()) {
      // Table entries without a usage text are left out of the help, so they are not looked for.
      // An error given such a text must appear in the help as well, in exactly this layout.
      if (b.uzycie == nullptr) continue;
      const std::string line = "  " + std::to_string(Numer(b.numer)) + "  " + b.uzycie + "\n";
      EXPECT_NE(result.standardOutput.find(line), std::string::npos) << line;
    }
  }
}

TEST_F(EntryTest, HelpOrVersionWithOtherParametersIsAnOrdinaryRun) {
  // The options count only as the sole argument and in lower case. Otherwise they are taken as
  // ordinary parameters and the run leaves a log.
  for (const Lines& args : {Lines{"--help", "3"}, Lines{"--version", "x"}, Lines{"--HELP"}}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    // Removing the log of the previous pass makes sure that the one found below comes from this
    // run.
    fs::remove_all(dir_.path() / "logs");
    const auto result = Run(args);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_TRUE(fs::exists(LogFile()));
  }
}

TEST_F(EntryTest, LogDirectoryThatCannotBeMadeEndsWithExitCodeOne) {
  // A regular file with the name of the directory blocks both the log and the summary, so standard
  // error and the exit code are all that is left to report the failure.
  dir_.WriteFile("logs", "a file where the log directory belongs");
  const auto result = Run({dir_.path().string(), "3"});
  EXPECT_EQ(result.exitCode, 1);
  // Searching backwards from position 0 can match only at the very start, so this checks the
  // prefix.
  EXPECT_EQ(result.standardError.rfind("LEDGERIX: ", 0), 0u) << result.standardError;
  EXPECT_EQ(ReadFile(dir_.path() / "logs"), "a file where the log directory belongs");
}

TEST_F(EntryTest, LogThatCannotBeWrittenIsReportedAs102) {
  // A directory in the log file's place: the log cannot be saved and stays as it was.
  dir_.MakeDir("logs/LEDGERIX.log/keep");
  EXPECT_EQ(Run({dir_.path().string(), "3"}).exitCode, 0);
  EXPECT_TRUE(fs::is_directory(dir_.path() / "logs/LEDGERIX.log/keep"));
  // The summary is in code page 852, where A5 is the letter ą.
  EXPECT_EQ(ReadFile(Summary()),
            "102: Wyj\xA5tek w trakcie zapisu loga\r\n\r\nPlik: LEDGERIX.log\r\n");
  // A failed save must not leave its temporary file beside the log.
  for (const auto& entry : fs::directory_iterator(dir_.path() / "logs")) {
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
  }
}

}  // namespace
}  // namespace ledgerix
