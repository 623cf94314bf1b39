// Whole exports: the converter binary on ledgers written by the ledger writer, checked through
// the files its callers read (the XML document, the report file, the run log, the error summary).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <pugixml.hpp>
#include <string>
#include <thread>
#include <vector>

#include "base/unicode.h"
#include "dbf_writer.h"
#include "ledger_writer.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "testing/log_lines.h"
#include "testing/run.h"
#include "testing/schema.h"
#include "testing/temp_dir.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ledgerix {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::ReadFile;
using testing_support::SummaryFor;
// Paths in the converter's texts: "/" on Linux, "\\" on Windows.
const auto Sep = testing_support::Separator;
using Lines = std::vector<std::string>;

const auto Entry = testing_support::LogEntry;

// The element names of the children of an element, in order.
std::vector<std::string> Children(const pugi::xml_node& node) {
  std::vector<std::string> names;
  for (const pugi::xml_node& child : node.children()) names.push_back(child.name());
  return names;
}

class ReportRun : public testing_support::ConverterRun {
 protected:
  ReportRun() {
    dir_.MakeDir("logs");
    dir_.MakeDir("ledger");
  }

  void WriteLedger(tools::LedgerOptions options) {
    options.dir = Ledger();
    tools::WriteLedger(options);
  }
};

TEST_F(ReportRun, WellFilledLedgersOfBothVariantsValidate) {
  for (const int variant : {1, 2}) {
    SCOPED_TRACE(variant);
    tools::LedgerOptions options;
    options.variant = variant;
    options.rows = 12;
    options.deleted = 3;
    WriteLedger(options);
    std::string sub = "A";  // built in two steps: GCC 12 at -O3 warns wrongly on "A" + string
    sub += std::to_string(variant);
    const auto result = Run({Ledger(), "3", sub, Out()});
    ASSERT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardError, "");
    EXPECT_FALSE(fs::exists(Summary()));

    const std::string name = "JPKKP_" + sub + "_001.xml";
    const fs::path xml = fs::path(Out()) / sub / name;
    ASSERT_TRUE(fs::exists(xml));
    EXPECT_EQ(testing_support::SchemaComplaints(xml), "");
    EXPECT_EQ(ReadFile(fs::path(Ledger()) / "LEDGERIX.rap"), Out() + sub + Sep() + name + "\r\n");

    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(xml.c_str()));
    const pugi::xml_node root = doc.child("JPK");
    std::vector<std::string> expected = {"Naglowek", "Podmiot1", "PKPIRInfo"};
    if (variant == 2) expected.insert(expected.end(), {"PKPIRSpis", "PKPIRSpis"});
    expected.insert(expected.end(), 12, "PKPIRWiersz");
    expected.push_back("PKPIRCtrl");
    EXPECT_EQ(Children(root), expected);
    EXPECT_STREQ(root.child("Naglowek").child_value("WariantFormularza"),
                 std::to_string(variant).c_str());
    EXPECT_STREQ(root.child("PKPIRCtrl").child_value("LiczbaWierszy"), "12");
    const std::string produced = root.child("Naglowek").child_value("DataWytworzeniaJPK");
    EXPECT_EQ(produced.size(), 19u);
    EXPECT_EQ(produced[10], 'T');
    EXPECT_EQ(variant == 1, root.child("PKPIRInfo").child("P_5A") != nullptr);

    // Each run appends its closing entry; remove the log for the next variant.
    EXPECT_EQ(CompareRunEntries(Closing(name)), "");
    fs::remove(LogFile());
    fs::remove_all(Ledger());
    dir_.MakeDir("ledger");
  }
}

// The Polish letters of every standard come out as themselves, and so does every other letter
// the standard's code page holds (Mazovia: code page 437 with the Polish letters).
TEST_F(ReportRun, LettersOfEveryStandardComeOutTheSame) {
  const std::u16string others = u"Müller Café Größe, ŹRÓDŁO";
  for (const int standard : {1, 2, 3}) {
    SCOPED_TRACE(standard);
    tools::LedgerOptions options;
    options.standard = standard;
    options.rows = 1;
    WriteLedger(options);
    tools::DbfWriter rows(tools::RowColumns(1));
    std::vector<std::string> row(tools::RowColumns(1).size());
    row[0] = "1";
    row[1] = tools::DbfWriter::Date(2024, 1, 2);
    row[2] = "FV/1";
    row[3] = row[4] = "ABC";
    row[5] = platform::EncodeCodePage(standard == 1 ? 620 : standard == 2 ? 852 : 1250, others);
    rows.AddRow(row);
    tools::WriteTable(Ledger() + "KPWIERSZ.dbf", rows.Finish());
    ASSERT_EQ(Run({Ledger(), std::to_string(standard), "", Out()}).exitCode, 0);
    pugi::xml_document doc;
    const std::string name = "JPKKP00" + std::to_string(standard) + ".xml";
    ASSERT_TRUE(doc.load_file((Out() + name).c_str())) << name;
    EXPECT_STREQ(doc.child("JPK")
                     .child("Podmiot1")
                     .child("IdentyfikatorPodmiotu")
                     .child_value("etd:PelnaNazwa"),
                 "Zakład Usług Różnych Łukasz Żółć");
    EXPECT_EQ(doc.child("JPK").child("PKPIRWiersz").child_value("K_6"), Utf16ToUtf8(others));
  }
}

TEST_F(ReportRun, OtherFormVariantTakesVariantTwoNamespacesWithVariantOneSections) {
  tools::LedgerOptions options;
  options.emptyHeader = true;  // "WARFORM" reads 0
  options.rows = 2;
  WriteLedger(options);
  ASSERT_EQ(Run({Ledger(), "3", "", Out()}).exitCode, 0);
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file((Out() + "JPKKP001.xml").c_str()));
  const pugi::xml_node root = doc.child("JPK");
  EXPECT_STREQ(root.attribute("xmlns").value(), "http://jpk.mf.gov.pl/wzor/2016/10/26/10262/");
  EXPECT_STREQ(root.child("Naglowek").child_value("WariantFormularza"), "0");
  EXPECT_NE(root.child("PKPIRInfo").child("P_5A"), nullptr);
  EXPECT_EQ(root.child("PKPIRSpis"), nullptr);
  EXPECT_STREQ(root.child("Naglowek").child_value("DataOd"), "1899-12-30");
}

TEST_F(ReportRun, EmptyRowsOrInfoTablesStillSaveTheDocument) {
  tools::LedgerOptions options;
  options.variant = 2;
  options.rows = 0;
  options.emptyInfo = true;
  WriteLedger(options);
  ASSERT_EQ(Run({Ledger(), "3", "", Out()}).exitCode, 0);
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file((Out() + "JPKKP001.xml").c_str()));
  EXPECT_EQ(Children(doc.child("JPK")),
            (std::vector<std::string>{"Naglowek", "Podmiot1", "PKPIRSpis", "PKPIRSpis"}));
  Lines entries = Entry("Tworzenie węzła PKPIRInfo", "1205: Brak danych w bazie", {"Baza: KPINFO"});
  // The schema wants the info section: the document is saved, and the log says it is not valid.
  const Lines check =
      Entry("Kontrola zgodności ze schematem", "1303: Dokument niezgodny ze schematem JPK_PKPIR",
            {"Plik: JPKKP001.xml", "Katalog: " + Out() + Sep(),
             "1. Sekcja PKPIRSpis, element PKPIRSpis: Element 'PKPIRSpis': This "
             "element is not expected. Expected is ( PKPIRInfo ).",
             "Dalsze naruszenia: 0"});
  entries.insert(entries.end(), check.begin(), check.end());
  const Lines closing = Closing("JPKKP001.xml");
  entries.insert(entries.end(), closing.begin(), closing.end());
  EXPECT_EQ(CompareRunEntries(entries), "");
  EXPECT_EQ(ReadFile(Summary()), SummaryFor("1205: Brak danych w bazie"));
}

TEST_F(ReportRun, EachMissingTableIsLoggedAndNothingIsWritten) {
  for (const std::string table : {"KPNAGL", "KPPODM1", "KPINFO", "KPWIERSZ", "KPSPIS"}) {
    SCOPED_TRACE(table);
    tools::LedgerOptions options;
    options.variant = 2;
    WriteLedger(options);
    fs::remove(fs::path(Ledger()) / (table + ".dbf"));
    fs::remove(LogFile());
    ASSERT_EQ(Run({Ledger(), "3", "", Out()}).exitCode, 0);
    EXPECT_EQ(
        CompareRunEntries(Entry("Otwieranie bazy " + table + ".dbf", "1203: Błąd otwarcia bazy",
                                {"Baza " + table + ".dbf w katalogu:", Ledger()})),
        "");
    EXPECT_EQ(ReadFile(Summary()), SummaryFor("1203: Błąd otwarcia bazy"));
    EXPECT_FALSE(fs::exists(Out()));
    EXPECT_FALSE(fs::exists(fs::path(Ledger()) / "LEDGERIX.rap"));
  }
}

TEST_F(ReportRun, LedgerDirectoryThatDoesNotExistIsLogged) {
  const std::string missing = (dir_.path() / "nowhere").string() + Sep();
  ASSERT_EQ(Run({missing, "3", "", Out()}).exitCode, 0);
  EXPECT_EQ(CompareRunEntries(Entry("Otwieranie baz danych", "1200: Nieudane połączenie z bazami",
                                    {"Nieudane połączenie z bazami w katalogu ", missing})),
            "");
  EXPECT_EQ(ReadFile(Summary()), SummaryFor("1200: Nieudane połączenie z bazami"));
}

TEST_F(ReportRun, OutputDirectoriesAreMadeAndNamesCountOn) {
  WriteLedger({});
  const std::string target = Out() + "year";  // two levels: out/year/ and out/year/A1/
  fs::create_directories(Out());
  ASSERT_EQ(Run({Ledger(), "3", "A1", target}).exitCode, 0);
  ASSERT_EQ(Run({Ledger(), "3", "A1", target + Sep()}).exitCode, 0);
  const std::string out = target + Sep() + "A1" + Sep();
  EXPECT_TRUE(fs::exists(out + "JPKKP_A1_001.xml"));
  EXPECT_TRUE(fs::exists(out + "JPKKP_A1_002.xml"));
  EXPECT_EQ(ReadFile(fs::path(Ledger()) / "LEDGERIX.rap"), out + "JPKKP_A1_002.xml\r\n");
}

TEST_F(ReportRun, ShuffledLedgerGivesTheDocumentOfTheOrderedOne) {
  testing_support::EnvironmentScope check("LEDGERIX_SCHEMA_CHECK", "0");
  // Rows sorted in memory, and more of them than the sort holds in memory, sorted through
  // scratch files beside the document.
  for (const long rows : {300L, 15000L}) {
    SCOPED_TRACE(rows);
    std::string documents[2];
    for (const bool shuffle : {false, true}) {
      fs::remove_all(Ledger());
      fs::remove_all(Out());
      tools::LedgerOptions options;
      options.variant = 2;
      options.rows = rows;
      options.deleted = rows / 100;
      options.varied = true;
      options.shuffle = shuffle;
      WriteLedger(options);
      const auto result = Run({Ledger(), "2", "S", Out()});
      ASSERT_EQ(result.exitCode, 0);
      EXPECT_EQ(result.standardError, "");
      const fs::path directory = fs::path(Out()) / "S";
      EXPECT_EQ(testing_support::EntryNames(directory), Lines{"JPKKP_S_001.xml"});
      documents[shuffle] =
          testing_support::WithoutCreationTime(ReadFile(directory / "JPKKP_S_001.xml"));
    }
    ASSERT_NE(documents[0].find("<LiczbaWierszy>" + std::to_string(rows) + "<"), std::string::npos);
    EXPECT_TRUE(documents[1] == documents[0]) << "the documents differ";
  }
}

TEST_F(ReportRun, NeitherTargetNorSubdirectoryNamesNoDirectory) {
  WriteLedger({});
  const auto result = Run({Ledger(), "3"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardError.rfind("LEDGERIX: ", 0), 0u) << result.standardError;
  EXPECT_EQ(CompareRunEntries(Entry("Zapis danych do pliku XML", "1100: Nie znaleziono katalogu",
                                    {"Katalog: " + Sep() + Sep()})),
            "");
  EXPECT_EQ(ReadFile(Summary()), SummaryFor("1100: Nie znaleziono katalogu"));
}

TEST_F(ReportRun, MissingColumnIsLoggedAsAReadError) {
  WriteLedger({});
  // A subject table without the "NIP" column.
  tools::DbfWriter table({{"NAZWA", 'C', 20}});
  table.AddRow({"Firma"});
  tools::WriteTable(Ledger() + "KPPODM1.dbf", table.Finish());
  const auto result = Run({Ledger(), "3", "", Out()});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_NE(result.standardError.find("NIP"), std::string::npos) << result.standardError;
  EXPECT_EQ(
      CompareRunEntries(Entry("Odczyt danych z bazy", "1206: Błąd odczytu danych z bazy",
                              {"Baza KPPODM1.dbf", "Field 'NIP' not found in table KPPODM1"})),
      "");
  EXPECT_EQ(ReadFile(Summary()), SummaryFor("1206: Błąd odczytu danych z bazy"));
  EXPECT_TRUE(fs::is_empty(Out()));
}

TEST_F(ReportRun, TablesThatNameTheirCodePageGiveTheLettersUnderEveryStandard) {
  struct Case {
    std::uint8_t languageDriver;
    int codePage;
    int stored;  // the standard whose bytes the tables hold
  };
  // Code page 852, Mazovia, Windows-1250: decoded through the code page the header names, the
  // texts are the letters already, whatever standard the caller names.
  for (const Case c : {Case{0x64, 852, 2}, Case{0x69, 620, 1}, Case{0xC8, 1250, 3}}) {
    for (const int standard : {1, 2, 3, 4}) {
      SCOPED_TRACE(testing::Message()
                   << "driver " << int{c.languageDriver} << ", standard " << standard);
      fs::remove_all(Ledger());
      fs::remove_all(Out());
      tools::LedgerOptions options;
      options.standard = c.stored;
      options.languageDriver = c.languageDriver;
      options.rows = 1;
      WriteLedger(options);
      // One row whose description holds letters that the tables of standards 1 and 2 would
      // turn into others.
      tools::DbfWriter rows(tools::RowColumns(1), c.languageDriver);
      std::vector<std::string> row(tools::RowColumns(1).size());
      row[0] = "1";
      row[1] = tools::DbfWriter::Date(2024, 1, 2);
      row[2] = "FV/1";
      row[3] = row[4] = "ABC";
      row[5] = platform::EncodeCodePage(c.codePage, u"ŹRÓDŁO Ąś");
      rows.AddRow(row);
      tools::WriteTable(Ledger() + "KPWIERSZ.dbf", rows.Finish());
      ASSERT_EQ(Run({Ledger(), std::to_string(standard), "", Out()}).exitCode, 0);
      pugi::xml_document doc;
      ASSERT_TRUE(doc.load_file((Out() + "JPKKP001.xml").c_str()));
      const pugi::xml_node root = doc.child("JPK");
      const pugi::xml_node subject = root.child("Podmiot1");
      EXPECT_STREQ(subject.child("IdentyfikatorPodmiotu").child_value("etd:PelnaNazwa"),
                   "Zakład Usług Różnych Łukasz Żółć");
      EXPECT_STREQ(subject.child("AdresPodmiotu").child_value("etd:Ulica"), "Źródlana");
      EXPECT_STREQ(root.child("PKPIRWiersz").child_value("K_6"), "ŹRÓDŁO Ąś");
    }
  }
}

TEST_F(ReportRun, LedgerTableThatIsNoRegularFileIsRefusedAtOnce) {
  struct Case {
    std::string table;
    bool fifo;  // else a directory of the table's name
  };
  std::vector<Case> cases = {{"KPWIERSZ", false}};
#ifndef _WIN32
  cases.push_back({"KPWIERSZ", true});
  cases.push_back({"KPNAGL", true});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table + (c.fifo ? " FIFO" : " directory"));
    fs::remove_all(Ledger());
    fs::remove(LogFile());
    WriteLedger({});
    const fs::path table = fs::path(Ledger()) / (c.table + ".dbf");
    fs::remove(table);
#ifndef _WIN32
    if (c.fifo) {
      ASSERT_EQ(::mkfifo(table.c_str(), 0666), 0);
    }
#endif
    if (!c.fifo) fs::create_directory(table);
    // A reader that waits for a writer would hold the run; one comes after a while to release
    // it, so that the test fails instead of hanging.
    std::atomic<bool> done{false};
    std::thread release([&] {
      for (int i = 0; i < 200 && !done; ++i) std::this_thread::sleep_for(100ms);
#ifndef _WIN32
      if (!done && c.fifo) ::close(::open(table.c_str(), O_WRONLY | O_NONBLOCK));
#endif
    });
    const auto start = std::chrono::steady_clock::now();
    const auto result = Run({Ledger(), "3", "", Out()});
    done = true;
    release.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    ASSERT_EQ(result.exitCode, 0);
    EXPECT_EQ(
        CompareRunEntries(Entry("Otwieranie bazy " + c.table + ".dbf", "1203: Błąd otwarcia bazy",
                                {"Baza " + c.table + ".dbf w katalogu:", Ledger()})),
        "");
    EXPECT_EQ(ReadFile(Summary()), SummaryFor("1203: Błąd otwarcia bazy"));
    EXPECT_FALSE(fs::exists(Out()));
  }
}

TEST_F(ReportRun, SubdirectoryThatIsNotOneNameMakesNoDirectory) {
  WriteLedger({});
  // A control character would split the one-line report file; the log shows it as "\xHH".
  struct Name {
    std::string sub, logged;
  };
  std::vector<Name> names = {{".", "."},          {"..", ".."},       {"a/b", "a/b"},
                             {"../x", "../x"},    {"a\\b", "a\\b"},   {"..\\x", "..\\x"},
                             {"a\tb", "a\\x09b"}, {"x\x01", "x\\x01"}};
  if (Sep() == "\\") names.insert(names.end(), {{"C:x", "C:x"}, {"a:b", "a:b"}});
  const std::vector<std::string> before = testing_support::EntryNames(dir_.path());
  for (const auto& [sub, logged] : names) {
    SCOPED_TRACE(sub);
    fs::remove(LogFile());
    const auto result = Run({Ledger(), "3", sub, Out()});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardError.rfind("LEDGERIX: ", 0), 0u) << result.standardError;
    EXPECT_EQ(CompareRunEntries(Entry("Zapis danych do pliku XML", "1100: Nie znaleziono katalogu",
                                      {"Katalog: " + Out() + logged + Sep()})),
              "");
    EXPECT_EQ(ReadFile(Summary()), SummaryFor("1100: Nie znaleziono katalogu"));
    // Neither the target directory nor anything beside it: ".." would have led out of it.
    EXPECT_FALSE(fs::exists(Out()));
    EXPECT_EQ(testing_support::EntryNames(dir_.path()), before);
    EXPECT_FALSE(fs::exists(fs::path(Ledger()) / "LEDGERIX.rap"));
  }
}

// A parameter holding a line break keeps every line of the log whole: the log shows a carriage
// return and a line feed of a description as "\x0D" and "\x0A" (CompareRunEntries refuses a
// stray CR or LF and compares every line).
TEST_F(ReportRun, ParametersHoldingLineBreaksKeepEveryLogLine) {
  WriteLedger({});
  dir_.WriteFile("plik", "a file, where no directory can be made");
  const struct Case {
    const char* name;
    std::string ledger, target;
    Lines entry;  // the run's entries after its start
  } cases[] = {
      {"a ledger directory that does not exist", dir_.file("brak\r\nWynik") + Sep(), Out(),
       Entry(
           "Otwieranie baz danych", "1200: Nieudane połączenie z bazami",
           {"Nieudane połączenie z bazami w katalogu ", dir_.file("brak\\x0D\\x0AWynik") + Sep()})},
      {"a target directory that cannot be made", Ledger(), dir_.file("plik") + Sep() + "a\nb",
       Entry("Zapis danych do pliku XML", "1100: Nie znaleziono katalogu",
             {"Katalog: " + dir_.file("plik") + Sep() + "a\\x0Ab" + Sep() + "S" + Sep()})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(LogFile());
    ASSERT_EQ(Run({c.ledger, "3", "S", c.target}).exitCode, 0);
    EXPECT_EQ(CompareRunEntries(c.entry), "");
  }
#ifndef _WIN32
  // A ledger directory whose name holds a line feed, exported: the closing entry names it.
  tools::LedgerOptions ledger;
  ledger.dir = dir_.file("led\nger");
  tools::WriteLedger(ledger);
  fs::remove(LogFile());
  ASSERT_EQ(Run({ledger.dir, "3", "", Out()}).exitCode, 0);
  EXPECT_EQ(CompareRunEntries(
                testing_support::ClosingEntry("JPKKP001.xml", dir_.file("led\\x0Ager") + Sep())),
            "");
#endif
}

// The report file names the document by its absolute path, in the form the callers of the
// system read (on Linux the file system's bytes, on Windows Windows-1250), whatever the target
// directory's form and the letters of the subdirectory.
TEST_F(ReportRun, ReportFileNamesTheDocumentByItsAbsolutePath) {
  WriteLedger({});
  struct Case {
    const char* name;
    std::string target, sub, document;
  } cases[] = {
      {"relative target directory", "out", "", "JPKKP001.xml"},
      {"Polish letters in the subdirectory", Out(), "Łódź", "JPKKP_Łódź_001.xml"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Run({Ledger(), "3", c.sub, c.target}).exitCode, 0);
    EXPECT_FALSE(fs::exists(Summary()));
    std::string report = ReadFile(fs::path(Ledger()) / "LEDGERIX.rap");
    ASSERT_TRUE(report.ends_with("\r\n")) << report;
    report.resize(report.size() - 2);
#ifdef _WIN32
    const fs::path named(platform::DecodeCodePage(1250, report));
    EXPECT_TRUE(named.is_absolute()) << report;
#else
    const fs::path named(report);
    EXPECT_TRUE(report.starts_with("/")) << report;
#endif
    EXPECT_EQ(named.filename(), fs::path(Utf8ToUtf16(c.document)));
    EXPECT_TRUE(fs::exists(named)) << report;
  }
}

TEST_F(ReportRun, LongSubdirectoryNamesSaveWhereverTheirFileNameFits) {
  WriteLedger({});
  // The file name is "JPKKP_", the subdirectory, "_001.xml": 255 characters, the most that file
  // systems take, with a subdirectory of 241.
  for (const std::size_t length : {235u, 241u, 242u}) {
    SCOPED_TRACE(length);
    const std::string sub(length, 'k');
    const std::string name = "JPKKP_" + sub + "_001.xml";
    const auto result = Run({Ledger(), "3", sub, Out()});
    EXPECT_EQ(result.exitCode, 0);
    const std::string out = Out() + sub + Sep();
    // Listed by the converter's own call: the test library's listing on Windows stops at paths
    // of 260 characters.
    const std::vector<std::u16string> names = platform::DirectoryEntries(Utf8ToUtf16(out));
    if (name.size() <= 255) {
      EXPECT_EQ(result.standardError, "");
      EXPECT_EQ(names, std::vector<std::u16string>{Utf8ToUtf16(name)});
      EXPECT_EQ(ReadFile(fs::path(Ledger()) / "LEDGERIX.rap"), out + name + "\r\n");
    } else {
      // Too long for any file system: the save fails and leaves nothing behind.
      EXPECT_NE(result.standardError, "");
      EXPECT_TRUE(names.empty());
      EXPECT_TRUE(fs::exists(Summary()));
    }
  }
}

}  // namespace
}  // namespace ledgerix
