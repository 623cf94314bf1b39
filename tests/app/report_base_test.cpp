/*
 * Checks how TRaport connects to a directory of DBF tables, opens and closes its two main tables,
 * logs what fails, and picks the name of its output file. The fixture tests write small tables
 * into a temporary ledger directory, then call Polacz, OtworzBazyGlowne, ZamknijBazyGlowne and
 * Rozlacz, and judge the outcome by the report's flags, the shared data module and the lines added
 * to the run log. The naming tests never connect: they fill an output directory first and then
 * build a report, because the name is already settled once the constructor has run.
 */
#include "app/report_base.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/data_module.h"
#include "app/run_context.h"
#include "base/unicode.h"
#include "dbf_writer.h"
#include "platform/files.h"
#include "support/runlog.h"
#include "testing/log_lines.h"
#include "testing/temp_dir.h"

namespace ledgerix {
namespace {

using tools::DbfWriter;

// A run log in a directory of its own and the data module, as the report run sets them up.
class ReportBaseTest : public ::testing::Test {
 protected:
  // The line count is taken before any report exists, so a later count equal to it proves that
  // nothing was logged.
  void SetUp() override {
    log_ = std::make_unique<TLogFile>(u"LEDGERIX", logs_.text());
    baseline_ = log_->lines().size();  // the header of a new log
    module_ = std::make_unique<Tfmdm>();
  }

  std::vector<std::u16string> LastEntry() const {
    return testing_support::LastEntry(log_->lines());
  }

  // The settings go in before the report is constructed, since the constructor works out names
  // from them. Each call overwrites the same parametry_, so a test that builds a second report
  // should be done with the first.
  std::unique_ptr<TRaport> Report(const std::u16string& ledger) {
    parametry_.Sciezka = ledger;
    parametry_.KatDocelowy = out_.text();
    return std::make_unique<TRaport>(TKontekst{parametry_, *log_, *module_}, u"JPKKP");
  }

  // Members are destroyed in reverse order, so the module and the log go before the directories
  // they work in. Keep the directories first.
  testing_support::TempDir logs_, ledger_, out_;
  std::unique_ptr<TLogFile> log_;
  std::size_t baseline_ = 0;
  std::unique_ptr<Tfmdm> module_;
  TParametry parametry_;
};

// A report of the run settings alone, for its names and directories.
struct NamedReport {
  // The report is declared last because it is built from the members above it, which are
  // initialised in declaration order. In the settings the subdirectory comes before the target,
  // the reverse of this constructor's parameters.
  NamedReport(const std::u16string& prefix, const std::u16string& target, const std::u16string& sub)
      : parametry{2, u"/ledger/", sub, target}, report({parametry, log, module}, prefix) {}
  testing_support::TempDir logs;
  TLogFile log{u"LEDGERIX", logs.text()};
  Tfmdm module;
  TParametry parametry;
  TRaport report;
};

// The later date is written first, so the first row in the file (2, EUR) differs from the first by
// DWYTW (1, PLN), and a test can tell whether the order was applied. Another orderColumn gives a
// readable table that lacks DWYTW.
void WriteHeader(const testing_support::TempDir& dir, const std::string& name = "KPNAGL.dbf",
                 const char* orderColumn = "DWYTW") {
  DbfWriter t({{orderColumn, 'D', 8}, {"WARFORM", 'N', 1}, {"KODWAL", 'C', 3}});
  t.AddRow({DbfWriter::Date(2024, 3, 1), "2", "EUR"});
  t.AddRow({DbfWriter::Date(2024, 2, 1), "1", "PLN"});
  tools::WriteTable(dir.file(name), t.Finish());
}

// Zeta precedes Alfa so that file order and NAZWA order differ. The file name is in lower case
// while the report calls the table KPPODM1.dbf, so where file names are case-sensitive the lookup
// has to ignore case.
void WriteSubject(const testing_support::TempDir& dir) {
  DbfWriter t({{"NAZWA", 'C', 20}, {"NIP", 'C', 10}});
  t.AddRow({"Zeta", "2"});
  t.AddRow({"Alfa", "1"});
  tools::WriteTable(dir.file("kppodm1.dbf"), t.Finish());
}

// An empty ledger path fails silently, while a path to a directory that does not exist fails with
// a logged entry and error 1200.
TEST_F(ReportBaseTest, PolaczLogsAFailedConnection) {
  auto empty = Report(u"");
  EXPECT_FALSE(empty->Polacz());
  EXPECT_EQ(log_->lines().size(), baseline_);

  const std::u16string missing = ledger_.text() + u"brak/";
  auto report = Report(missing);
  EXPECT_FALSE(report->Polacz());
  EXPECT_FALSE(report->Polaczenie);
  const auto entry = LastEntry();
  ASSERT_EQ(entry.size(), 4u);
  EXPECT_TRUE(entry[0].ends_with(u" Operacja: Otwieranie baz danych"));
  EXPECT_TRUE(entry[1].ends_with(u"Błąd: " + TLogFile::daj_blad(1200)));
  EXPECT_EQ(entry[2], u"Opis:      Nieudane połączenie z bazami w katalogu ");
  EXPECT_EQ(entry[3], u"           " + missing);
  EXPECT_EQ(log_->Blad, 1200);
}

TEST_F(ReportBaseTest, OtworzBazyGlowneOpensBothTablesInTheirOrder) {
  WriteHeader(ledger_);
  WriteSubject(ledger_);
  auto report = Report(ledger_.text());
  EXPECT_FALSE(report->OtworzBazyGlowne(u"KP"));  // not connected: nothing logged
  EXPECT_EQ(log_->lines().size(), baseline_);
  ASSERT_TRUE(report->Polacz());
  ASSERT_TRUE(report->OtworzBazyGlowne(u"KP"));
  EXPECT_TRUE(report->BazyOtwarte);
  EXPECT_EQ(module_->mdNagl.FieldByName(u"WARFORM").AsInteger(), 1);  // the smallest DWYTW
  EXPECT_EQ(module_->mdNagl.FieldByName(u"KODWAL").AsString(), u"PLN");
  EXPECT_EQ(module_->mdPodm1.FieldByName(u"NIP").AsString(), u"1");  // the first NAZWA
  // BazyOtwarte is true here, so this call closes both tables by itself, without Rozlacz.
  report->ZamknijBazyGlowne();
  EXPECT_FALSE(module_->mdNagl.Active());
  EXPECT_FALSE(module_->mdPodm1.Active());
  EXPECT_EQ(log_->lines().size(), baseline_);
}

struct OpenFailure {
  const char* name;
  // When this is false no header file is written and headerOrdered has no effect.
  bool header;         // KPNAGL.dbf present
  bool headerOrdered;  // with its column DWYTW
  bool subject;        // KPPODM1.dbf present
  const char16_t* table;
};

// GoogleTest finds this overload through the namespace of its argument, so it has to stay beside
// the struct.
void PrintTo(const OpenFailure& c, std::ostream* os) {
  *os << c.name;
}

// The fixture already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class OpenFailureTest : public ReportBaseTest, public ::testing::WithParamInterface<OpenFailure> {};

TEST_P(OpenFailureTest, LogsTheTableAndTheDirectory) {
  const OpenFailure& c = GetParam();
  // With the column named DATA the file exists but cannot be ordered by DWYTW, and the log entry
  // expected is the same as for a missing file.
  if (c.header) WriteHeader(ledger_, "KPNAGL.dbf", c.headerOrdered ? "DWYTW" : "DATA");
  if (c.subject) WriteSubject(ledger_);
  auto report = Report(ledger_.text());
  ASSERT_TRUE(report->Polacz());
  EXPECT_FALSE(report->OtworzBazyGlowne(u"KP"));
  EXPECT_FALSE(report->BazyOtwarte);
  const std::u16string table = c.table;
  const auto entry = LastEntry();
  // The entry itself has four lines, although the log grows by six in the check below.
  ASSERT_EQ(entry.size(), 4u);
  EXPECT_TRUE(entry[0].ends_with(u" Operacja: Otwieranie bazy " + table));
  EXPECT_TRUE(entry[1].ends_with(u"Błąd: " + TLogFile::daj_blad(1203)));
  EXPECT_EQ(entry[2], u"Opis:      Baza " + table + u" w katalogu:");
  EXPECT_EQ(entry[3], u"           " + ledger_.text());
  // One entry only: a failed header table leaves the subject table untouched.
  EXPECT_EQ(log_->lines().size(), baseline_ + 6);
  // With BazyOtwarte false this call is not relied on to close anything. In the NoSubject case the
  // header table comes first and opens before the failure, so it is Rozlacz that must leave it
  // inactive.
  report->ZamknijBazyGlowne();
  report->Rozlacz();
  EXPECT_FALSE(report->Polaczenie);
  EXPECT_FALSE(module_->mdNagl.Active());
}

INSTANTIATE_TEST_SUITE_P(
    Tables, OpenFailureTest,
    ::testing::Values(OpenFailure{"NoHeader", false, true, true, u"KPNAGL.dbf"},
                      OpenFailure{"HeaderWithoutOrderColumn", true, false, true, u"KPNAGL.dbf"},
                      OpenFailure{"NoSubject", true, true, false, u"KPPODM1.dbf"}),
    [](const ::testing::TestParamInfo<OpenFailure>& info) { return info.param.name; });

// ZamknijBazyGlowne does nothing while BazyOtwarte is false, so Rozlacz has to close the tables
// whatever the flag says, and then drop the connection.
TEST_F(ReportBaseTest, RozlaczClosesTablesStillOpen) {
  WriteHeader(ledger_);
  WriteSubject(ledger_);
  auto report = Report(ledger_.text());
  ASSERT_TRUE(report->Polacz());
  ASSERT_TRUE(report->OtworzBazyGlowne(u"KP"));
  report->BazyOtwarte = false;  // as after KPIR tables that failed to open
  report->ZamknijBazyGlowne();
  EXPECT_TRUE(module_->mdNagl.Active());
  report->Rozlacz();
  EXPECT_FALSE(module_->mdNagl.Active());
  EXPECT_FALSE(module_->mdPodm1.Active());
  EXPECT_FALSE(module_->mdConnect.Connected());
  EXPECT_FALSE(report->Polaczenie);
}

// ---------------------------------------------------------------------------------------------
// Output naming.

struct NamingCase {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits or
  // underscores.
  const char* name;
  const char16_t* prefix;
  const char16_t* subdirectory;       // empty: the target directory itself
  std::vector<std::u16string> files;  // in the output directory
  // Directories named like output files; they take up a number just as files do.
  std::vector<std::u16string> directories;
  std::u16string expected;
};

// Test listings show the case's name rather than its bytes.
void PrintTo(const NamingCase& c, std::ostream* os) {
  *os << c.name;
}

class NamingTest : public ::testing::TestWithParam<NamingCase> {};

TEST_P(NamingTest, CounterFollowsTheHighestPresent) {
  const NamingCase& c = GetParam();
  testing_support::TempDir target;
  const std::u16string sub = c.subdirectory;
  const std::filesystem::path out = sub.empty() ? target.path() : target.path() / sub;
  std::filesystem::create_directories(out);
  // Empty files are enough, as only their names matter. They must exist before the report is built
  // below.
  for (const auto& f : c.files) std::ofstream(out / f, std::ios::binary);
  for (const auto& d : c.directories) std::filesystem::create_directory(out / d);
  // The target directory is given without its separator, as on the command line.
  const std::u16string targetText = target.text().substr(0, target.text().size() - 1);
  const NamedReport named(c.prefix, targetText, sub);
  const TRaport& report = named.report;
  EXPECT_EQ(report.NazwaPliku, c.expected);
  EXPECT_EQ(report.KatDocelowy, target.text());
  // An empty subdirectory therefore yields the separator alone, not an empty string.
  EXPECT_EQ(report.Podkatalog, sub + platform::PathSeparator());
}

// The counter is one more than the highest number found between the prefix and .xml, padded to at
// least three digits: 001 and 007 give 008, and 999 gives 1000. Names with anything but digits
// there are passed over, as is a number too large to count, so 99999999999 beside 010 gives 011.
INSTANTIATE_TEST_SUITE_P(
    Names, NamingTest,
    ::testing::Values(
        NamingCase{"Empty", u"JPKKP", u"", {}, {}, u"JPKKP001.xml"},
        NamingCase{
            "GapNotFilled", u"JPKKP", u"", {u"JPKKP001.xml", u"JPKKP007.xml"}, {}, u"JPKKP008.xml"},
        NamingCase{
            "CaseIgnored", u"JPKKP", u"", {u"JPKKP012.XML", u"jpkkp003.xml"}, {}, u"JPKKP013.xml"},
        NamingCase{
            "NothingLeft", u"JPKKP", u"", {u"JPKKP.xml", u"JPKKP000.xml"}, {}, u"JPKKP001.xml"},
        NamingCase{"DirectoryCounts",
                   u"JPKKP",
                   u"",
                   {u"JPKKP002.xml"},
                   {u"JPKKP020.xml"},
                   u"JPKKP021.xml"},
        NamingCase{"OtherNamesIgnored",
                   u"JPKKP",
                   u"",
                   {u"JPKKP005.txt", u"XJPKKP009.xml", u"JPKKP002.xml"},
                   {},
                   u"JPKKP003.xml"},
        NamingCase{"SubdirectoryPrefix",
                   u"JPKKP_A1_",
                   u"A1",
                   {u"JPKKP_A1_002.xml", u"JPKKP009.xml"},
                   {},
                   u"JPKKP_A1_003.xml"},
        // Mended: a stray copy is skipped instead of failing every later export.
        NamingCase{"StrayCopySkipped",
                   u"JPKKP",
                   u"",
                   {u"JPKKP004 (kopia).xml", u"JPKKP002.xml"},
                   {},
                   u"JPKKP003.xml"},
        NamingCase{"SignsAreNoCounter",
                   u"JPKKP",
                   u"",
                   {u"JPKKP-5.xml", u"JPKKP+6.xml", u"JPKKP 7.xml"},
                   {},
                   u"JPKKP001.xml"},
        NamingCase{"HugeCounterSkipped",
                   u"JPKKP",
                   u"",
                   {u"JPKKP99999999999.xml", u"JPKKP010.xml"},
                   {},
                   u"JPKKP011.xml"},
        // Mended: past 999 the counter is written in full instead of being cut to three digits.
        NamingCase{
            "PastNineHundredNinetyNine", u"JPKKP", u"", {u"JPKKP999.xml"}, {}, u"JPKKP1000.xml"},
        NamingCase{"FourDigitsPresent",
                   u"JPKKP",
                   u"",
                   {u"JPKKP999.xml", u"JPKKP1000.xml"},
                   {},
                   u"JPKKP1001.xml"},
        // Mended: the prefix is removed whatever the case of every letter, Polish ones included.
        NamingCase{"PolishLetterOtherCase",
                   u"JPKKP_ŁÓDŹ_",
                   u"ŁÓDŹ",
                   {u"jpkkp_łódź_005.xml", u"JPKKP_ŁÓDŹ_002.xml"},
                   {},
                   u"JPKKP_ŁÓDŹ_006.xml"}),
    [](const ::testing::TestParamInfo<NamingCase>& info) { return info.param.name; });

// An output directory that does not exist counts as one without files, so numbering starts at 001
// and construction does not fail.
TEST(ReportNaming, MissingOutputDirectoryStartsAtOne) {
  testing_support::TempDir target;
  EXPECT_EQ(NamedReport(u"JPKKP", target.text() + u"nie-ma", u"A1").report.NazwaPliku,
            u"JPKKP001.xml");
  // With neither directory given both are the separator alone: on Windows "\\", the root of
  // the current drive.
  const NamedReport named(u"JPKKP", u"", u"");
  const TRaport& rooted = named.report;
  const std::u16string separator(1, platform::PathSeparator());
  EXPECT_EQ(rooted.KatDocelowy, separator);
  EXPECT_EQ(rooted.Podkatalog, separator);
  EXPECT_EQ(rooted.NazwaPliku, u"JPKKP001.xml");
}

}  // namespace
}  // namespace ledgerix
