// Whole exports under faults of the machine (a disk that fills up, a log that cannot be written)
// and exports running at the same time: nothing a caller relies on is lost or left half-written.
// The faults are real: a small tmpfs mounted over the directory concerned.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <pugixml.hpp>
#include <set>
#include <string>
#include <vector>

#include "base/unicode.h"
#include "ledger_writer.h"
#include "platform/files.h"
#include "testing/log_lines.h"
#include "testing/run.h"
#include "testing/temp_dir.h"
#include "testing/tmpfs.h"

namespace ledgerix {
namespace {

namespace fs = std::filesystem;
using ::testing::IsSubsetOf;
using testing_support::CompareLines;
const auto Names = testing_support::EntryNames;
using testing_support::ReadFile;
using testing_support::TmpfsMount;
using Lines = std::vector<std::string>;

const auto Entry = testing_support::LogEntry;

// The converter installed in bin/, so its log is bin/logs/LEDGERIX.log, run from the test's
// directory, so the error summary is logs/LEDGERIX.ERR there: a fault of the log's disk leaves
// the summary's alone.
class Faults : public testing_support::ConverterRun {
 protected:
  Faults() : ConverterRun("bin") { dir_.MakeDir("logs"); }

  std::string Ledger(int i = 0) const {
    return (dir_.path() / ("ledger" + std::to_string(i))).string() + testing_support::Separator();
  }
  fs::path LogDir() const { return LogFile().parent_path(); }
  fs::path Report(int i = 0) const { return fs::path(Ledger(i)) / "LEDGERIX.rap"; }

  void WriteLedger(long rows, int i = 0) const {
    tools::LedgerOptions options;
    options.dir = Ledger(i);
    options.rows = rows;
    tools::WriteLedger(options);
  }

  testing_support::RunResult Run(int i = 0) const {
    return ConverterRun::Run({Ledger(i), "3", "", Out()});
  }
};

const std::string kSaveFailed = "1302: Błąd zapisu danych do pliku XML";

TEST_F(Faults, OutputDiskFillingUpLeavesNoDocumentAndTheOldReportFile) {
  struct Case {
    const char* when;
    long rows;
    unsigned long diskBytes;
  } cases[] = {
      {"while the sections are written", 400, 64 << 10},  // about 190 KB of XML
      {"at the save", 40, 8 << 10},                       // about 20 KB, one buffer
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    TmpfsMount disk;
    if (const std::string why = disk.Mount(Out(), c.diskBytes); !why.empty()) GTEST_SKIP() << why;
    WriteLedger(c.rows);
    dir_.WriteFile("ledger0/LEDGERIX.rap", "earlier\r\n");
    fs::remove(LogFile());

    const auto result = Run();
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_THAT(Names(Out()), ::testing::IsEmpty());  // neither the document nor a temporary file
    EXPECT_EQ(ReadFile(Report()), "earlier\r\n");
    EXPECT_EQ(CompareRunEntries(
                  Entry("Zapis danych do pliku XML", kSaveFailed,
                        {"Plik: JPKKP001.xml", "Katalog: " + Ledger(),
                         "Cannot write " + Out() + "/JPKKP001.xml: No space left on device"})),
              "");
    EXPECT_EQ(ReadFile(Summary()), testing_support::SummaryFor(kSaveFailed));
  }
}

// The document begins with its root in the output directory: an output directory that takes no
// file ends the export there, as the root element that could not be made.
TEST_F(Faults, OutputDirectoryThatTakesNoFileIsTheRootThatCannotBeMade) {
  TmpfsMount disk;
  if (const std::string why = disk.Mount(Out(), 64 << 10); !why.empty()) GTEST_SKIP() << why;
  ASSERT_TRUE(disk.MakeReadOnly());
  WriteLedger(5);
  dir_.WriteFile("ledger0/LEDGERIX.rap", "earlier\r\n");

  const auto result = Run();
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_THAT(Names(Out()), ::testing::IsEmpty());
  EXPECT_EQ(ReadFile(Report()), "earlier\r\n");
  const std::string rootFailed = "1301: Błąd tworzenia węzła XML";
  EXPECT_EQ(CompareRunEntries(Entry(
                "Tworzenie węzła głównego", rootFailed,
                {"Węzeł: JPK", "Cannot create " + Out() + "/JPKKP001.xml: Read-only file system"})),
            "");
  EXPECT_EQ(ReadFile(Summary()), testing_support::SummaryFor(rootFailed));
}

TEST_F(Faults, SortThatFillsTheOutputDiskIsAReadErrorAndLeavesNothingBehind) {
  TmpfsMount disk;
  if (const std::string why = disk.Mount(Out(), 1 << 20); !why.empty()) GTEST_SKIP() << why;
  // Rows not in the order of K1, more of them than the sort holds in memory: its scratch files
  // beside the document fill the disk.
  tools::LedgerOptions options;
  options.dir = Ledger();
  options.variant = 2;
  options.rows = 15000;
  options.varied = true;
  options.shuffle = true;
  tools::WriteLedger(options);
  dir_.WriteFile("ledger0/LEDGERIX.rap", "earlier\r\n");
  const std::vector<std::string> before = Names(Ledger());

  const auto result = Run();
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_THAT(Names(Out()), ::testing::IsEmpty());  // neither the document nor a scratch file
  EXPECT_EQ(Names(Ledger()), before);
  EXPECT_EQ(ReadFile(Report()), "earlier\r\n");
  const std::string readError = "1206: Błąd odczytu danych z bazy";
  EXPECT_EQ(CompareRunEntries(Entry(
                "Odczyt danych z bazy", readError,
                {"Baza KPWIERSZ.dbf", "Table " + Ledger() +
                                          "KPWIERSZ.dbf: the rows cannot be sorted by K1: Cannot "
                                          "write a scratch file in " +
                                          Out() + "/: No space left on device"})),
            "");
  EXPECT_EQ(ReadFile(Summary()), testing_support::SummaryFor(readError));
}

TEST_F(Faults, ReportFileThatCannotBeWrittenKeepsTheOldOneAndTakesBackTheDocument) {
  TmpfsMount disk;
  if (const std::string why = disk.Mount(Ledger(), 256 << 10); !why.empty()) GTEST_SKIP() << why;
  WriteLedger(5);
  dir_.WriteFile("ledger0/LEDGERIX.rap", "earlier\r\n");
  const std::vector<std::string> before = Names(Ledger());
  disk.FillUp();

  const auto result = Run();
  EXPECT_EQ(result.exitCode, 0);
  // The report file would name nothing the caller can rely on, so the document goes too.
  EXPECT_THAT(Names(Out()), ::testing::IsEmpty());
  EXPECT_EQ(ReadFile(Report()), "earlier\r\n");
  std::vector<std::string> after = before;
  after.push_back("filler");
  std::sort(after.begin(), after.end());
  EXPECT_EQ(Names(Ledger()), after);
  EXPECT_EQ(CompareRunEntries(
                Entry("Zapis danych do pliku XML", kSaveFailed,
                      {"Plik: JPKKP001.xml", "Katalog: " + Ledger(),
                       "Cannot write " + Ledger() + "LEDGERIX.rap: No space left on device"})),
            "");
  EXPECT_EQ(ReadFile(Summary()), testing_support::SummaryFor(kSaveFailed));
}

TEST_F(Faults, LogHeldByAnotherRunIsWaitedForAtMostTheBound) {
  WriteLedger(5);
  ASSERT_EQ(Run().exitCode, 0);
  const std::string earlier = ReadFile(LogFile());
  testing_support::EnvironmentScope wait("LEDGERIX_LOG_LOCK_WAIT", "1");
  // A stuck run holding the log's lock.
  platform::FileLock stuck(Utf8ToUtf16((LogDir() / "LEDGERIX.log.lock").string()));

  const auto start = std::chrono::steady_clock::now();
  const auto result = Run();
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_GE(waited, std::chrono::seconds(1));
  EXPECT_LT(waited, std::chrono::seconds(30));
  EXPECT_EQ(ReadFile(LogFile()), earlier);
  EXPECT_EQ(
      ReadFile(Summary()),
      testing_support::Cp852("102: Wyjątek w trakcie zapisu loga\r\n\r\nPlik: LEDGERIX.log\r\n"
                             "Log zablokowany przez inne uruchomienie programu, czekano 1 s\r\n"));
  EXPECT_TRUE(fs::exists(Out() + "JPKKP002.xml"));  // the export itself went through
}

TEST_F(Faults, OldSummaryThatCannotBeRemovedIsToldOnStandardError) {
  WriteLedger(5);
  struct Case {
    const char* run;
    std::vector<std::string> args;
  } cases[] = {
      {"successful", {Ledger(), "3", "", Out()}},
      {"failed", {Ledger(), "7", "", Out()}},  // no such standard: 1002
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.run);
    TmpfsMount disk;
    if (const std::string why = disk.Mount(Summary().parent_path(), 64 << 10); !why.empty())
      GTEST_SKIP() << why;
    dir_.WriteFile("logs/LEDGERIX.ERR", "an earlier run's summary\r\n");
    ASSERT_TRUE(disk.MakeReadOnly());

    const auto result = ConverterRun::Run(c.args);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.standardError.find("error summary of an earlier run cannot be removed"),
              std::string::npos)
        << result.standardError;
    EXPECT_EQ(ReadFile(Summary()), "an earlier run's summary\r\n");
    EXPECT_NE(ReadFile(LogFile()).find("Operacja: Rozpocz"),
              std::string::npos);  // the log was saved
  }
}

// A failed export whose summary cannot be written ends with exit code 1 and the reason on
// standard error, and leaves no report file that a caller would take for this run's; a
// successful one needs no summary and is not disturbed.
TEST_F(Faults, SummaryThatCannotBeWrittenEndsAFailedRunWithExitCodeOne) {
  for (const bool fails : {true, false}) {
    SCOPED_TRACE(fails ? "failed export" : "successful export");
    fs::remove_all(Ledger());
    fs::remove_all(Out());
    WriteLedger(3);
    if (fails) fs::remove(fs::path(Ledger()) / "KPWIERSZ.dbf");  // 1203
    dir_.WriteFile("ledger0/LEDGERIX.rap", "an earlier export\r\n");
    TmpfsMount disk;
    if (const std::string why = disk.Mount(Summary().parent_path(), 64 << 10); !why.empty())
      GTEST_SKIP() << why;
    disk.FillUp();

    const auto result = Run();
    EXPECT_FALSE(fs::exists(Summary()));
    if (fails) {
      EXPECT_EQ(result.exitCode, 1);
      EXPECT_NE(result.standardError.find("error summary cannot be written"), std::string::npos)
          << result.standardError;
      EXPECT_FALSE(fs::exists(Report()));
    } else {
      EXPECT_EQ(result.exitCode, 0);
      EXPECT_EQ(result.standardError, "");
      EXPECT_TRUE(ReadFile(Report()).ends_with("JPKKP001.xml\r\n")) << ReadFile(Report());
    }
  }
}

TEST_F(Faults, LogThatCannotBeWrittenStaysAsItWas) {
  WriteLedger(5);
  for (const bool readOnly : {false, true}) {
    SCOPED_TRACE(readOnly ? "read-only" : "full");
    TmpfsMount disk;
    if (const std::string why = disk.Mount(LogDir(), 64 << 10); !why.empty()) GTEST_SKIP() << why;
    fs::remove_all(Out());
    ASSERT_EQ(Run().exitCode, 0);
    const std::string earlier = ReadFile(LogFile());
    ASSERT_EQ(CompareRunEntries(testing_support::ClosingEntry("JPKKP001.xml", Ledger())), "");
    if (readOnly) {
      ASSERT_TRUE(disk.MakeReadOnly());
    } else {
      disk.FillUp();
    }

    const auto result = Run();
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(ReadFile(LogFile()), earlier);
    EXPECT_THAT(Names(LogDir()), IsSubsetOf({"LEDGERIX.log", "LEDGERIX.log.lock", "filler"}));
    EXPECT_EQ(ReadFile(Summary()), testing_support::Cp852("102: Wyjątek w trakcie zapisu loga\r\n"
                                                          "\r\nPlik: LEDGERIX.log\r\n"));
    // The export itself went through.
    EXPECT_TRUE(fs::exists(Out() + "JPKKP002.xml"));
  }
}

TEST_F(Faults, ExportsAtTheSameTimeKeepEveryDocumentAndEveryEntry) {
  constexpr int kExports = 4;
  constexpr int kRounds = 3;
  // The first round also makes the log directory and the output directory at the same time.
  for (int i = 0; i < kExports; ++i) WriteLedger(200, i);

  const std::string filePrefix = "Opis:      Zapisano do pliku: ";
  const std::string dirPrefix = std::string(11, ' ') + "Katalog: ";
  std::string earlierLog;
  std::set<std::string> written;
  for (int round = 1; round <= kRounds; ++round) {
    SCOPED_TRACE(round);
    std::vector<testing_support::StartedProgram> started;
    for (int i = 0; i < kExports; ++i) {
      started.push_back(Start({Ledger(i), "3", "", Out()}));
    }
    for (const auto& program : started) {
      const auto result = testing_support::WaitProgram(program);
      EXPECT_EQ(result.exitCode, 0);
      EXPECT_EQ(result.standardError, "");
    }

    // Every export wrote a document of its own, whole, and its report file names it.
    for (int i = 0; i < kExports; ++i) {
      // The output directory is the target directory followed by the empty subdirectory, a lone
      // separator.
      const std::string directory = Out() + testing_support::Separator();
      const std::string report = ReadFile(Report(i));
      ASSERT_TRUE(report.starts_with(directory) && report.ends_with(".xml\r\n")) << report;
      const std::string name =
          report.substr(directory.size(), report.size() - directory.size() - 2);
      EXPECT_TRUE(written.insert(name).second) << name << " named twice";
      pugi::xml_document doc;
      ASSERT_TRUE(doc.load_file((Out() + name).c_str())) << name;
      EXPECT_STREQ(doc.child("JPK").child("PKPIRCtrl").child_value("LiczbaWierszy"), "200");
    }
    EXPECT_EQ(Names(Out()), std::vector<std::string>(written.begin(), written.end()));

    // The log keeps every earlier line and adds each run's entries as one block: its start entry
    // and its closing entry naming the document it wrote.
    const std::string log = ReadFile(LogFile());
    ASSERT_TRUE(log.starts_with(earlierLog));
    earlierLog = log;
    const Lines lines = testing_support::SplitLines(log);
    Lines expected = testing_support::LogHeader();
    std::map<std::string, std::string> closed;  // document -> ledger of its closing entry
    for (size_t k = 0; k + 1 < lines.size(); ++k) {
      if (!lines[k].starts_with(filePrefix) || !lines[k + 1].starts_with(dirPrefix)) continue;
      const std::string name = lines[k].substr(filePrefix.size());
      const std::string ledger = lines[k + 1].substr(dirPrefix.size());
      EXPECT_TRUE(closed.emplace(name, ledger).second) << name << " closed twice";
      const Lines start = testing_support::StartEntry();
      expected.insert(expected.end(), start.begin(), start.end());
      const Lines closing = testing_support::ClosingEntry(name, ledger);
      expected.insert(expected.end(), closing.begin(), closing.end());
    }
    EXPECT_EQ(closed.size(), written.size());
    for (const std::string& name : written) EXPECT_EQ(closed.count(name), 1u) << name;
    EXPECT_EQ(CompareLines(log, expected), "");
  }
}

}  // namespace
}  // namespace ledgerix
