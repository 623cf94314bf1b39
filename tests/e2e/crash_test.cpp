// Exports killed at moments spread over a whole run, as SIGKILL or a crash ends one: every file a
// run writes is afterwards absent, the old one or whole, and the next run in the folder leaves no
// temporary file behind and takes the next counter.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "ledger_writer.h"
#include "testing/log_lines.h"
#include "testing/run.h"
#include "testing/schema.h"
#include "testing/temp_dir.h"

namespace ledgerix {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;

// The number of a document's name JPKKPnnn.xml, or 0 for any other name.
int DocumentNumber(const std::string& name) {
  if (name.size() != 12 || !name.starts_with("JPKKP") || !name.ends_with(".xml")) return 0;
  int number = 0;
  for (const char c : name.substr(5, 3)) {
    if (c < '0' || c > '9') return 0;
    number = number * 10 + (c - '0');
  }
  return number;
}

std::string DocumentName(int number) {
  std::string digits = std::to_string(number);
  std::string name = "JPKKP";
  name.append(3 - std::min<std::size_t>(3, digits.size()), '0');
  name.append(digits);
  name.append(".xml");
  return name;
}

class Crash : public testing_support::ConverterRun {
 protected:
  static constexpr long kRows = 5000;

  std::vector<std::string> Args() const { return {Ledger(), "3", "", Out()}; }
  // The report file's content naming a document of the output directory (the target directory
  // followed by the empty subdirectory, a lone separator).
  std::string ReportFor(int number) const {
    return Out() + testing_support::Separator() + DocumentName(number) + "\r\n";
  }
  std::vector<fs::path> WrittenDirectories() const {
    return {Out(), Ledger(), LogFile().parent_path(), Summary().parent_path()};
  }
  // The temporary files in every directory a run writes to.
  std::vector<std::string> TempFiles() const {
    std::vector<std::string> found;
    for (const fs::path& directory : WrittenDirectories()) {
      if (!fs::exists(directory)) continue;
      for (const std::string& name : testing_support::EntryNames(directory))
        if (testing_support::IsTemporaryName(name)) found.push_back((directory / name).string());
    }
    return found;
  }
  // The log as the next run will take it: an append that a kill left unfinished has its length
  // before the append recorded beside the log, and the next run cuts the log back to it.
  std::string SettledLog() const {
    std::string log = ReadFile(LogFile());
    const fs::path recorded = LogFile().string() + ".append";
    if (fs::exists(recorded))
      log.resize(std::min<std::size_t>(log.size(), std::stoull(ReadFile(recorded))));
    return log;
  }
  // Checks that the log is the earlier one followed by nothing or by one whole run's entries
  // that closed with the document.
  void ExpectLogOldOrWithRun(const std::string& earlier, const std::string& log,
                             const std::string& document, bool runMustBeThere) const {
    if (!runMustBeThere && log == earlier) return;
    ASSERT_TRUE(log.starts_with(earlier)) << "the earlier log changed";
    EXPECT_EQ(testing_support::CompareLines(
                  log.substr(earlier.size()),
                  testing_support::Concat({testing_support::StartEntry(), Closing(document)})),
              "");
  }
};

TEST_F(Crash, KilledExportLeavesEveryFileAbsentOldOrWholeAndTheNextRunGoesOn) {
#ifdef _WIN32
  GTEST_SKIP() << "a kill at a chosen moment and the unnamed files are those of Linux; the "
                  "Windows build checks its clean-up of temporary files in the platform tests";
#endif
  tools::LedgerOptions options;
  options.dir = Ledger();
  options.rows = kRows;
  tools::WriteLedger(options);
  testing_support::EnvironmentScope noSchemaCheck("LEDGERIX_SCHEMA_CHECK", "0");

  // An uninterrupted run: its length, and the document every whole one equals.
  const auto begin = std::chrono::steady_clock::now();
  ASSERT_EQ(Run(Args()).exitCode, 0);
  const auto length = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - begin);
  const std::string first = ReadFile(fs::path(Out()) / DocumentName(1));
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(first.c_str()));
  ASSERT_EQ(doc.child("JPK").child("PKPIRCtrl").child_value("LiczbaWierszy"),
            std::to_string(kRows));
  const std::string whole = testing_support::WithoutCreationTime(first);
  // Compared as a whole, told by its size: a cut document runs to megabytes.
  const auto ExpectWhole = [&](const std::string& name) {
    const std::string document =
        testing_support::WithoutCreationTime(ReadFile(fs::path(Out()) / name));
    EXPECT_TRUE(document == whole) << name << " is not the whole document: " << document.size()
                                   << " bytes of " << whole.size();
  };

  int highest = 1;
  std::string log = ReadFile(LogFile());
  std::string report = ReadFile(fs::path(Ledger()) / "LEDGERIX.rap");
  ASSERT_EQ(report, ReportFor(1));
  // Kills from the start to a little past the measured length, the last ones during or after
  // the log's save.
  constexpr int kKills = 12;
  for (int k = 0; k < kKills; ++k) {
    const auto delay = length * k / (kKills - 2);
    SCOPED_TRACE("killed after " + std::to_string(delay.count()) + " ms of " +
                 std::to_string(length.count()));
    testing_support::KillProgram(Start(Args()), delay);

    // The documents checked before stay; the killed run saved at most the next one, whole.
    int now = 0;
    for (const std::string& name : testing_support::EntryNames(Out())) {
      if (testing_support::IsTemporaryName(name)) continue;
      const int number = DocumentNumber(name);
      ASSERT_TRUE(number >= 1 && number <= highest + 1) << name;
      now = std::max(now, number);
    }
    ASSERT_TRUE(now == highest || now == highest + 1) << now;
    if (now > highest) ExpectWhole(DocumentName(now));
    const std::string reportNow = ReadFile(fs::path(Ledger()) / "LEDGERIX.rap");
    if (reportNow != report) {
      EXPECT_EQ(reportNow, ReportFor(highest + 1));
    }
    const std::string logNow = SettledLog();
    ExpectLogOldOrWithRun(log, logNow, DocumentName(highest + 1), false);
    if (logNow != log) {  // the log is saved last
      EXPECT_EQ(reportNow, ReportFor(highest + 1));
    }

    // The next run removes what a killed run with named temporary files would leave (one of an
    // ended process in each folder), leaves no file of its own, and takes the next counter.
    const std::string leftover = ".ledgerix-" + std::to_string(testing_support::EndedProcessId());
    for (const fs::path& directory : WrittenDirectories())
      if (fs::exists(directory)) std::ofstream(directory / (leftover + "-0.tmp")) << "left";
    const auto next = Run(Args());
    ASSERT_EQ(next.exitCode, 0) << next.standardError;
    EXPECT_THAT(TempFiles(), ::testing::IsEmpty());
    highest = now + 1;
    ExpectWhole(DocumentName(highest));
    report = ReadFile(fs::path(Ledger()) / "LEDGERIX.rap");
    EXPECT_EQ(report, ReportFor(highest));
    const std::string logNext = ReadFile(LogFile());
    ExpectLogOldOrWithRun(logNow, logNext, DocumentName(highest), true);
    log = logNext;
  }
}

}  // namespace
}  // namespace ledgerix
