// The summary page of a file, written by --summary: whole or not at all, with the check's verdict
// and exit code, and shown by a real browser as the file's figures.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "testing/browser.h"
#include "testing/run.h"
#include "testing/temp_dir.h"

namespace ledgerix {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::RunResult;
using testing_support::TempDir;

// The golden document of variant 2 with a moment of making (the golden files leave it out), and
// `from` replaced by `to` when given.
std::string Document(const std::string& from = "", const std::string& to = "") {
  std::string document = ReadFile(fs::path(LEDGERIX_TESTS_DIR) / "golden" / "variant2.xml");
  const std::vector<std::pair<std::string, std::string>> edits = {
      {"<DataWytworzeniaJPK></DataWytworzeniaJPK>",
       "<DataWytworzeniaJPK>2026-12-01T10:00:00</DataWytworzeniaJPK>"},
      {from, to}};
  for (const auto& [a, b] : edits) {
    if (a.empty()) continue;
    const std::size_t at = document.find(a);
    EXPECT_NE(at, std::string::npos) << a;
    if (at != std::string::npos) document.replace(at, a.size(), b);
  }
  return document;
}

// The page shows this total of SumaPrzychodow's column as the summary writes amounts.
const std::string kRevenueTotal = "124\u00A0610,02\u00A0zł";

TEST(SummaryCommand, WritesThePageWholeOrNotAtAll) {
  const struct Case {
    const char* name;
    std::string document;
    std::string page;  // where the page goes
    int exitCode;
    bool written;
    std::string shown;  // a text of the page, when written
  } cases[] = {
      {"a clean document", Document(), "strona.html", 0, true, kRevenueTotal},
      {"a document with findings", Document("<K_9>6987.70</K_9>", "<K_9>6987.71</K_9>"),
       "strona.html", 1, true, "K_9 różni się od K_7 + K_8"},
      {"a file that is no XML keeps the old page", "to nie jest XML", "strona.html", 2, false, ""},
      {"a file with declarations of its own is not shown in part",
       Document("<JPK ", "<!DOCTYPE JPK [<!ENTITY x \"1\">]>\n<JPK "), "strona.html", 2, false, ""},
      {"a directory that does not exist", Document(), "brak/strona.html", 2, false, ""},
      {"the file looked into, named otherwise", Document(), "./plik.xml", 2, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    dir.WriteFile("plik.xml", c.document);
    dir.WriteFile("strona.html", "OLD");
    const RunResult result =
        RunProgram(LEDGERIX_BINARY, {"--summary", "plik.xml", c.page}, dir.path());
    EXPECT_EQ(result.exitCode, c.exitCode) << result.standardOutput;
    EXPECT_EQ(result.standardError, "");
    const std::string page = ReadFile(dir / "strona.html");
    EXPECT_EQ(ReadFile(dir / "plik.xml"), c.document);
    if (c.written) {
      EXPECT_TRUE(page.starts_with("<!DOCTYPE html>")) << page.substr(0, 100);
      EXPECT_NE(page.find(c.shown), std::string::npos);
      EXPECT_NE(result.standardOutput.find("Strona podsumowania: " + c.page), std::string::npos);
    } else {
      EXPECT_EQ(page, "OLD");
      EXPECT_NE(result.standardOutput.find("Strona podsumowania nie została zapisana"),
                std::string::npos)
          << result.standardOutput;
    }
    // Nothing else is left beside them: no temporary file, no log.
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"plik.xml", "strona.html"}));
  }
}

// The lines of the page (it ends each of its rows with a line feed of its own).
std::vector<std::string> PageLines(const std::string& page) {
  std::vector<std::string> lines;
  std::istringstream in(page);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The texts of the file keep their row of the page on one line, and show what they hold: a line
// break as "\x0A" or "\x0D", as --check prints them.
TEST(SummaryCommand, TextsOfTheFileShowTheirLineBreaks) {
  std::string document = Document("Zakład Usług", "Zakład&#10;Usług&#13;");
  for (const auto& [from, to] :
       {std::pair<std::string, std::string>{"<etd:NIP>1234563218<", "<etd:NIP>123456&#10;3218<"},
        {"<K_7>6987.70</K_7>", "<K_7>abc&#10;x</K_7>"}}) {
    const std::size_t at = document.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    document.replace(at, from.size(), to);
  }
  const TempDir dir;
  dir.WriteFile("plik.xml", document);
  const RunResult result =
      RunProgram(LEDGERIX_BINARY, {"--summary", "plik.xml", "strona.html"}, dir.path());
  EXPECT_EQ(result.exitCode, 1) << result.standardOutput;
  const std::string page = ReadFile(dir / "strona.html");
  EXPECT_EQ(page.find('\r'), std::string::npos);
  const std::vector<std::string> lines = PageLines(page);
  for (const std::string row :
       {"<tr><th scope=\"row\">Podatnik</th><td>Zakład\\x0AUsług\\x0D Różnych Łukasz "
        "Żółć</td></tr>",
        "<tr><th scope=\"row\">NIP</th><td>123456\\x0A3218</td></tr>"}) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), row), lines.end()) << row;
  }
  const std::string finding =
      "<tr><td class=\"line\">52</td><td class=\"row\">1 (1)</td><td class=\"element\">K_7</td>"
      "<td class=\"value\">abc\\x0Ax</td><td>niezgodność ze schematem: Element &#39;K_7&#39;: "
      "&#39;abc\\x0Ax&#39; is not";
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [&](const std::string& line) { return line.starts_with(finding); }),
            1)
      << page;
}

// The page of an exported document, in a real browser: the control sum's total and the month's
// pair of bars are what it shows.
TEST(SummaryCommandBrowserTest, ABrowserShowsTheFilesFigures) {
  const fs::path browser = testing_support::BrowserPath();
  if (browser.empty()) GTEST_SKIP() << "chromium is not installed (it is in the Linux build)";
  const TempDir dir;
  dir.WriteFile("plik.xml", Document());
  ASSERT_EQ(
      RunProgram(LEDGERIX_BINARY, {"--summary", "plik.xml", "strona.html"}, dir.path()).exitCode,
      0);
  const RunResult shown = testing_support::RunBrowser(
      browser, {"--dump-dom", testing_support::FileUrl(dir / "strona.html")}, dir);
  ASSERT_FALSE(shown.timedOut);
  EXPECT_EQ(testing_support::PageComplaints(shown.standardError), std::vector<std::string>{});
  std::string dom = shown.standardOutput;
  for (std::size_t at = dom.find("&nbsp;"); at != std::string::npos; at = dom.find("&nbsp;", at))
    dom.replace(at, 6, "\u00A0");
  EXPECT_NE(dom.find(kRevenueTotal), std::string::npos);
  EXPECT_NE(dom.find("class=\"bar revenue\" data-month=\"2024-01\""), std::string::npos);
  EXPECT_NE(dom.find("class=\"bar costs\" data-month=\"2024-01\""), std::string::npos);
  EXPECT_EQ(dom.find("data-month=\"2024-02\""), std::string::npos);
}

}  // namespace
}  // namespace ledgerix
