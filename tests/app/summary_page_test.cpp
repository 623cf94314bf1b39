/*
 * Renders inspections to HTML and searches the resulting string for the facts, column totals,
 * verdict, findings, chart and markup that belong there or must not. A test takes copies of
 * SampleInspection, changes the fields it is about and renders them, usually through Page with its
 * fixed file name. Count and ExpectInOrder work on the raw text, so expected markup must match
 * character for character. Inspections supplies four variants, picked by position, and their order
 * therefore matters. The final test gives the pages to an external program and is skipped where
 * that is not found.
 */
#include "app/summary_page.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "testing/chart_svg.h"
#include "testing/run.h"
#include "testing/summary_sample.h"
#include "testing/temp_dir.h"

namespace ledgerix {
namespace {

using testing_support::SampleInspection;

constexpr std::u16string_view kFileName = u"JPK_PKPIR_2024.xml";

std::string Page(const FileInspection& inspection) {
  return SummaryPage(inspection, std::u16string(kFileName));
}

std::size_t Count(const std::string& text, std::string_view needle) {
  std::size_t count = 0;
  // The search resumes one character after the start of the last match, so overlapping matches
  // count too: "aa" is found twice in "aaa".
  for (std::size_t at = text.find(needle); at != std::string::npos;
       at = text.find(needle, at + 1)) {
    ++count;
  }
  return count;
}

// The texts appear in the page in this order.
void ExpectInOrder(const std::string& page, const std::vector<std::string>& texts) {
  std::size_t at = 0;
  for (const std::string& expected : texts) {
    const std::size_t found = page.find(expected, at);
    // ASSERT leaves only this helper on a failure; the calling test goes on with its next line.
    ASSERT_NE(found, std::string::npos) << expected << " after offset " << at;
    // Moving past the whole match means that a text listed twice must also stand twice in the
    // page.
    at = found + expected.size();
  }
}

// A clean file, a file with findings, one with more findings than kept, one without months.
std::vector<FileInspection> Inspections() {
  // The third copy stays as the sample is: 13 findings counted, ten of them kept.
  std::vector<FileInspection> all(4, SampleInspection());
  all[0].findings.clear();
  all[0].schemaFindings = 0;
  all[0].otherFindings = 0;
  // With the sample's 5 schema findings this makes 10, exactly the number of rows kept, so none is
  // left over.
  all[1].otherFindings = 5;
  all[3].facts.months.clear();
  all[3].facts.totals.clear();
  return all;
}

TEST(SummaryPageTest, ShowsTheFileFacts) {
  FileInspection inspection = SampleInspection();
  inspection.facts.taxpayerName = u"<Kowalski & Syn>";
  const std::string page = SummaryPage(inspection, u"Raport \"<roczny>\".xml");
  EXPECT_EQ(page.find("<!DOCTYPE html>\n<html lang=\"pl\">"), 0u);
  EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
  // The digits of 1284 are grouped by a no-break space, which an ordinary space here would not
  // match.
  ExpectInOrder(
      page, {"<p class=\"file\">Raport &quot;&lt;roczny&gt;&quot;.xml</p>",
             "<td>&lt;Kowalski &amp; Syn&gt;</td>", "<td>5261040828</td>",
             "<td>2024-01-01 – 2024-12-31</td>", "<td>JPK_PKPIR (3)</td>", "<td>1\u00A0284</td>"});
  EXPECT_EQ(page.find("<Kowalski"), std::string::npos);
  EXPECT_EQ(page.find("<roczny"), std::string::npos);
}

// Whatever the file says, it is text on the page: each field the file fills, in turn, holds
// markup that would break the page or open a script.
TEST(SummaryPageTest, EscapesEveryTextOfTheFile) {
  // The text closes its cell, opens two tags and holds all five characters that need escaping: < >
  // & ' and ".
  const std::u16string hostile = u"</td><script>alert('x&y')</script><img src=\"a\">";
  const std::string escaped =
      "&lt;/td&gt;&lt;script&gt;alert(&#39;x&amp;y&#39;)&lt;/script&gt;&lt;img "
      "src=&quot;a&quot;&gt;";
  // Each function spoils one field of a fresh sample, so a failure points to that field by the
  // index in the trace.
  const std::vector<std::function<void(FileInspection&)>> fields = {
      [&](FileInspection& i) { i.facts.taxpayerName = hostile; },
      [&](FileInspection& i) { i.facts.taxpayerNip = hostile; },
      [&](FileInspection& i) { i.facts.dateFrom = hostile; },
      [&](FileInspection& i) { i.facts.dateTo = hostile; },
      [&](FileInspection& i) { i.findings[1].k1 = hostile; },
      [&](FileInspection& i) { i.findings[1].element = hostile; },
      [&](FileInspection& i) { i.findings[1].value = hostile; },
      [&](FileInspection& i) { i.findings[1].problem = hostile; },
  };
  for (std::size_t f = 0; f < fields.size(); ++f) {
    SCOPED_TRACE(f);
    FileInspection inspection = SampleInspection();
    fields[f](inspection);
    const std::string page = Page(inspection);
    // Exactly one match shows both that the field reaches the page and that it is escaped at the
    // one place showing it.
    EXPECT_EQ(Count(page, escaped), 1u);
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_EQ(page.find("<img"), std::string::npos);
  }
  FileInspection inspection = SampleInspection();
  // A column name is narrow text, unlike the UTF-16 fields above, so it cannot take the same
  // hostile string and is tried apart.
  inspection.facts.totals[0].element = "K_7<b>";
  EXPECT_NE(Page(inspection).find("K_7&lt;b&gt;"), std::string::npos);
}

// Every total in the order of the columns, exact to the grosz; one that could not be summed in
// full is marked.
TEST(SummaryPageTest, ShowsEveryColumnTotal) {
  FileInspection inspection = SampleInspection();
  // Amounts are whole grosze: 123456 shows as 1 234,56 and -5 as -0,05. The third is the largest
  // 64-bit value, and its true flag marks the sum as incomplete.
  inspection.facts.totals = {{"K_7", 123'456, false},
                             {"K_9", -5, false},
                             {"K_14", 9'223'372'036'854'775'807, true},
                             {"K_15", 0, false}};
  const std::string page = Page(inspection);
  // Each beside its title in the book (the sample is of variant 3).
  ExpectInOrder(
      page, {"<th scope=\"row\">K_7</th><td class=\"title\">Wartość sprzedanych towarów i usług w "
             "PLN</td><td class=\"amount\">1\u00A0234,56\u00A0zł</td>",
             "<th scope=\"row\">K_9</th><td class=\"title\">Razem przychód w PLN (K_7 + K_8)</td>"
             "<td class=\"amount\">-0,05\u00A0zł</td>",
             "<th scope=\"row\">K_14</th><td class=\"title\">Razem wydatki (12+13) w PLN</td>"
             "<td class=\"amount incomplete\">"
             "92\u00A0233\u00A0720\u00A0368\u00A0547\u00A0758,07\u00A0zł (niepełna*)</td>",
             "<th scope=\"row\">K_15</th><td class=\"title\">Pole wolne w PLN</td>"
             "<td class=\"amount\">0,00\u00A0zł</td>",
             "* Niepełna"});
  // The lower-case word with the star is the mark in the row, the capitalised one is the note
  // below the table; only K_14 may carry the mark.
  EXPECT_EQ(Count(page, "niepełna*"), 1u);
  // Without an incomplete total the note must go as well.
  EXPECT_EQ(Page(SampleInspection()).find("Niepełna"), std::string::npos);
}

TEST(SummaryPageTest, VerdictAndFindings) {
  const std::vector<FileInspection> inspections = Inspections();
  const std::string clean = Page(inspections[0]);
  EXPECT_NE(clean.find("<p class=\"verdict clean\">Bez uwag"), std::string::npos);
  EXPECT_EQ(clean.find("<section class=\"findings\">"), std::string::npos);

  // Ten kept of thirteen.
  const std::string some = Page(SampleInspection());
  // The total is the sum of both counters, 5 + 8 = 13, not the number of rows listed.
  EXPECT_NE(some.find("<p class=\"verdict findings\">Uwagi: 13 (niezgodności ze schematem: 5, "
                      "inne: 8)</p>"),
            std::string::npos);
  // Ten rows are listed, so the closing line must speak of the other 13 - 10 = 3.
  EXPECT_EQ(Count(some, "<td class=\"line\">"), 10u);
  EXPECT_NE(some.find("… i 3 dalszych.</p>"), std::string::npos);
  // The second expected row belongs to a finding without a position: dashes stand in for its line
  // and row.
  ExpectInOrder(some, {"<td class=\"line\">214</td><td class=\"row\">17 (17)</td>"
                       "<td class=\"element\">K_2</td><td class=\"value\">2024-02-30</td>"
                       "<td>Niepoprawna data</td>",
                       "<td class=\"line\">—</td><td class=\"row\">—</td>"
                       "<td class=\"element\">PKPIRInfo</td>"});

  // 5 + 5 equals the ten rows kept, so the line about further findings must vanish.
  FileInspection allKept = SampleInspection();
  allKept.otherFindings = 5;
  EXPECT_EQ(Page(allKept).find("dalszych"), std::string::npos);
  EXPECT_NE(Page(inspections[1]).find("Uwagi: 10 ("), std::string::npos);
}

TEST(SummaryPageTest, ChartOfTheMonths) {
  const std::string page = Page(SampleInspection());
  // The chart is read back from the page's own SVG, so the bars are counted as drawn and not as
  // passed in.
  const testing_support::ReadChart chart =
      testing_support::ReadChartSvg(testing_support::SvgOfPage(page));
  EXPECT_EQ(chart.error, "");
  EXPECT_EQ(chart.bars.size(), 24u);
  EXPECT_EQ(Count(page, "<svg"), 1u);

  FileInspection noMonths = SampleInspection();
  // Only the months are cleared and the totals stay, so the message must depend on the months
  // alone.
  noMonths.facts.months.clear();
  const std::string empty = Page(noMonths);
  EXPECT_EQ(empty.find("<svg"), std::string::npos);
  EXPECT_NE(empty.find("Żaden wiersz nie ma daty w K_2"), std::string::npos);

  FileInspection manyMonths = SampleInspection();
  // 61 is the smallest number that no longer fits one band of 60.
  manyMonths.facts.months = testing_support::SampleMonths(61);
  EXPECT_NE(Page(manyMonths).find("Miesięcy jest 61; wykres pokazuje je po 60 w pasie"),
            std::string::npos);
}

// The page loads nothing: no script, style sheet, font, picture or frame from anywhere, and the
// same inspection always gives the same bytes.
TEST(SummaryPageTest, StandsAlone) {
  for (const FileInspection& inspection : Inspections()) {
    const std::string page = Page(inspection);
    // The bare "http" forbids even a namespace address on the inline SVG. The leading space in "
    // src=" and " href=" limits those two to attributes.
    for (const char* outside : {"http", "url(", "@import", "<script", "<link", " src=", " href=",
                                "<iframe", "<object", "<embed", "<img", "@font-face"}) {
      EXPECT_EQ(page.find(outside), std::string::npos) << outside;
    }
    EXPECT_NE(page.find("@page { size: A4;"), std::string::npos);
    // A second rendering must be identical, so no clock time or random value may enter the page.
    EXPECT_EQ(Page(inspection), page);
  }
}

// HTML Tidy (the HTML5 one) finds neither an error nor a warning in the page.
TEST(SummaryPageTest, TidyFindsNothing) {
  const std::filesystem::path tidy = testing_support::FindOnPath("tidy");
  if (tidy.empty()) GTEST_SKIP() << "tidy is not installed (it is in the Linux build)";
  testing_support::TempDir dir;
  std::vector<FileInspection> inspections = Inspections();
  // A fifth page joins the four: a name with markup, both kinds of quotes and a no-break space,
  // and 150 months, which at 60 a band need three bands.
  inspections.push_back(SampleInspection());
  inspections.back().facts.taxpayerName = u"<Kowalski & Syn> \"'\u00A0";
  inspections.back().facts.months = testing_support::SampleMonths(150);
  for (std::size_t i = 0; i < inspections.size(); ++i) {
    SCOPED_TRACE(i);
    const std::filesystem::path file = dir.WriteFile("page.html", Page(inspections[i]));
    // With -q and -e tidy prints only its complaints, so both streams stay empty for a good page.
    // It exits with 1 on warnings and 2 on errors, hence the check for 0.
    const testing_support::RunResult result =
        testing_support::RunProgram(tidy, {"-q", "-e", file.string()}, dir.path());
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardError, "");
    EXPECT_EQ(result.standardOutput, "");
  }
}

}  // namespace
}  // namespace ledgerix
