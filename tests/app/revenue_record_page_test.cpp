// The summary page of a revenue record (JPK_EWP(4)): the revenue at each rate with the lump sum
// it gives, revenue alone by month, and the columns by their titles.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/summary_page.h"
#include "testing/chart_svg.h"
#include "testing/run.h"
#include "testing/summary_sample.h"
#include "testing/temp_dir.h"

namespace ledgerix {
namespace {

using testing_support::SampleRevenueRecordInspection;

std::string Page(const FileInspection& inspection) {
  return SummaryPage(inspection, u"JPKEW001.xml");
}

// The text with each space a no-break space, as amounts are written.
std::string N(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == ' ') {
      out += "\u00A0";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// A row of the table of rates: the rate, its rows, its revenue and its lump sum.
std::string RateRow(const std::string& rate, const std::string& rows, const std::string& revenue,
                    const std::string& lump) {
  return "<th scope=\"row\">" + rate + "</th><td class=\"amount\">" + N(rows) +
         "</td><td class=\"amount\">" + N(revenue) + "</td><td class=\"amount\">" + N(lump) +
         "</td></tr>";
}

void ExpectInOrder(const std::string& page, const std::vector<std::string>& texts) {
  std::size_t at = 0;
  for (const std::string& expected : texts) {
    const std::size_t found = page.find(expected, at);
    ASSERT_NE(found, std::string::npos) << expected << " after offset " << at;
    at = found + expected.size();
  }
}

// Every rate of the list in its order with its lump sum, the rate off the list without one, and
// the totals: the rows, K_8 summed and the lump sums summed.
TEST(RevenueRecordPage, RevenueAndLumpSumAtEachRate) {
  const std::string page = Page(SampleRevenueRecordInspection());
  ExpectInOrder(page, {"<h1>Podsumowanie pliku JPK_EWP(4)</h1>", "<td>JPK_EWP (4)</td>",
                       "<td>344</td>", "<h2>Przychód i ryczałt według stawek</h2>",
                       RateRow("17%", "10", "10 000,50 zł", "1 700,09 zł"),
                       RateRow("15%", "17", "20 001,00 zł", "3 000,15 zł"),
                       RateRow("12,5%", "31", "40 002,00 zł", "5 000,25 zł"),
                       RateRow("8,5%", "52", "70 003,50 zł", "5 950,30 zł"),
                       RateRow("5,5%", "59", "80 004,00 zł", "4 400,22 zł"),
                       RateRow("3%", "66", "90 004,50 zł", "2 700,14 zł"),
                       RateRow("spoza listy", "2", "350,00 zł", "—"),
                       RateRow("Razem", "344", "450 372,50 zł", "38 951,96 zł**"),
                       "K_9 (Stawka podatku dla kwoty przychodu); K_8 (Kwota przychodu w PLN)",
                       "zaokrąglony do grosza (pół grosza i więcej w górę)",
                       "** Bez przychodu ze stawką spoza listy"});
  // The one amount column is summed in the table of rates, not apart.
  EXPECT_EQ(page.find("Sumy kolumn"), std::string::npos);
}

TEST(RevenueRecordPage, MarksWhatIsNotKnownInFull) {
  FileInspection inspection = SampleRevenueRecordInspection();
  inspection.facts.rates = {{"3", 300, 2, 10'050, true}};
  const std::string page = Page(inspection);
  ExpectInOrder(page, {"<th scope=\"row\">3%</th><td class=\"amount\">2</td><td class=\"amount "
                       "incomplete\">" +
                           N("100,50 zł") +
                           " (niepełna*)</td><td class=\"amount "
                           "incomplete\">" +
                           N("3,02 zł") + " (niepełna*)</td>",
                       "* Niepełna: któraś wartość K_8 nie jest kwotą"});
  EXPECT_EQ(page.find("spoza listy"), std::string::npos);

  inspection.facts.rates.clear();
  EXPECT_NE(Page(inspection).find("Plik nie ma wierszy"), std::string::npos);
}

// Revenue alone, one bar a month, the columns named by their titles.
TEST(RevenueRecordPage, ChartOfRevenueAlone) {
  const FileInspection inspection = SampleRevenueRecordInspection();
  const std::string page = Page(inspection);
  EXPECT_NE(page.find("<h2>Przychód (K_8) w miesiącach</h2>\n<p class=\"note columns-named\">K_8 "
                      "(Kwota przychodu w PLN); miesiąc według K_2 (Data wpisu).</p>"),
            std::string::npos);
  const testing_support::ReadChart chart =
      testing_support::ReadChartSvg(testing_support::SvgOfPage(page));
  EXPECT_EQ(chart.error, "");
  ASSERT_EQ(chart.bars.size(), inspection.facts.months.size());
  for (const auto& bar : chart.bars) EXPECT_EQ(bar.kind, "revenue");
  EXPECT_EQ(page.find("Koszty"), std::string::npos);
}

// Like the ledger's, the page loads nothing and HTML Tidy finds nothing in it.
TEST(RevenueRecordPage, StandsAloneAndTidyFindsNothing) {
  std::vector<FileInspection> inspections(3, SampleRevenueRecordInspection());
  inspections[1].findings.clear();
  inspections[1].schemaFindings = inspections[1].otherFindings = 0;
  inspections[2].facts.rates.clear();
  inspections[2].facts.months.clear();
  const std::filesystem::path tidy = testing_support::FindOnPath("tidy");
  testing_support::TempDir dir;
  for (std::size_t i = 0; i < inspections.size(); ++i) {
    SCOPED_TRACE(i);
    const std::string page = Page(inspections[i]);
    for (const char* outside : {"http", "url(", "@import", "<script", "<link", " src=", " href="}) {
      EXPECT_EQ(page.find(outside), std::string::npos) << outside;
    }
    if (tidy.empty()) continue;
    const std::filesystem::path file = dir.WriteFile("page.html", page);
    const testing_support::RunResult result =
        testing_support::RunProgram(tidy, {"-q", "-e", file.string()}, dir.path());
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardError, "");
  }
}

}  // namespace
}  // namespace ledgerix
