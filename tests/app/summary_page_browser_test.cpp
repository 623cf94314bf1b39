// The summary page in a real browser: headless chromium prints it and renders its document.

#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <locale>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/page_text.h"
#include "app/summary_page.h"
#include "rules/grosze.h"
#include "testing/browser.h"
#include "testing/summary_sample.h"
#include "testing/temp_dir.h"

namespace ledgerix {
namespace {

using testing_support::RunResult;

// The PDF's page objects ("/Type /Page", not "/Pages") and their boxes ("/MediaBox [x0 y0 x1
// y1]"), read from its dictionaries, which the browser does not compress.
std::size_t PageObjects(const std::string& pdf) {
  std::size_t pages = 0;
  for (std::size_t at = pdf.find("/Type"); at != std::string::npos; at = pdf.find("/Type", at)) {
    at = pdf.find_first_not_of(" \r\n", at + 5);
    if (at == std::string::npos) break;
    if (pdf.compare(at, 5, "/Page") == 0 &&
        !std::isalpha(static_cast<unsigned char>(at + 5 < pdf.size() ? pdf[at + 5] : ' '))) {
      ++pages;
    }
  }
  return pages;
}

std::vector<std::vector<double>> MediaBoxes(const std::string& pdf) {
  std::vector<std::vector<double>> boxes;
  for (std::size_t at = pdf.find("/MediaBox"); at != std::string::npos;
       at = pdf.find("/MediaBox", at + 1)) {
    const std::size_t open = pdf.find('[', at);
    const std::size_t close = pdf.find(']', open);
    if (close == std::string::npos) break;
    std::istringstream numbers(pdf.substr(open + 1, close - open - 1));
    numbers.imbue(std::locale::classic());
    std::vector<double> box;
    for (double n = 0; numbers >> n;) box.push_back(n);
    boxes.push_back(box);
  }
  return boxes;
}

// "revenue 2024-01" for each bar of the chart: its kind and its month.
std::multiset<std::string> BarsOf(const std::string& chart) {
  constexpr std::string_view kBar = "<rect class=\"bar ";
  constexpr std::string_view kMonth = "data-month=\"";
  std::multiset<std::string> bars;
  for (std::size_t at = chart.find(kBar); at != std::string::npos; at = chart.find(kBar, at)) {
    at += kBar.size();
    const std::size_t kindEnd = chart.find('"', at);
    const std::size_t month = chart.find(kMonth, kindEnd) + kMonth.size();
    std::string bar = chart.substr(at, kindEnd - at);
    bar += ' ';
    bar += chart.substr(month, chart.find('"', month) - month);
    bars.insert(bar);
  }
  return bars;
}

class SummaryPageBrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    browser_ = testing_support::BrowserPath();
    if (browser_.empty()) GTEST_SKIP() << "chromium is not installed (it is in the Linux build)";
    page_ = dir_.WriteFile("summary.html", SummaryPage(inspection_, u"JPK_PKPIR_2024.xml"));
  }

  // Runs the browser on the page; it must end by itself and say nothing about the page.
  RunResult Browse(const std::vector<std::string>& args) {
    std::vector<std::string> all = args;
    all.push_back(testing_support::FileUrl(page_));
    RunResult result = testing_support::RunBrowser(browser_, all, dir_);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_EQ(testing_support::PageComplaints(result.standardError), std::vector<std::string>{});
    return result;
  }

  FileInspection inspection_ = testing_support::SampleInspection();
  testing_support::TempDir dir_;
  std::filesystem::path browser_;
  std::filesystem::path page_;
};

// A year's chart and ten findings print on one A4 sheet (595 by 842 points).
TEST_F(SummaryPageBrowserTest, PrintsOnOneA4Sheet) {
  const std::filesystem::path pdf = dir_ / "summary.pdf";
  Browse({"--no-pdf-header-footer", "--print-to-pdf=" + pdf.string()});
  const std::string bytes = testing_support::ReadFile(pdf);
  ASSERT_FALSE(bytes.empty());

  EXPECT_EQ(PageObjects(bytes), 1u);
  const std::vector<std::vector<double>> boxes = MediaBoxes(bytes);
  EXPECT_FALSE(boxes.empty());
  for (const std::vector<double>& box : boxes) {
    ASSERT_EQ(box.size(), 4u);
    EXPECT_NEAR(box[2] - box[0], 595, 1);
    EXPECT_NEAR(box[3] - box[1], 842, 1);
  }
}

// The document as the browser built it: the totals shown, and within the chart one revenue and
// one costs bar for every month.
TEST_F(SummaryPageBrowserTest, RendersTotalsAndBars) {
  std::string dom = Browse({"--dump-dom"}).standardOutput;
  // The browser writes a no-break space as a named reference.
  for (std::size_t at = dom.find("&nbsp;"); at != std::string::npos; at = dom.find("&nbsp;", at)) {
    dom.replace(at, 6, "\u00A0");
  }
  for (const ColumnTotal& total : inspection_.facts.totals) {
    std::string cell = "<td class=\"amount\">";
    cell += ZlotyText(total.total);
    EXPECT_NE(dom.find(cell), std::string::npos) << total.element;
  }

  const std::size_t svg = dom.find("<svg");
  const std::size_t svgEnd = dom.find("</svg>");
  ASSERT_NE(svg, std::string::npos);
  ASSERT_NE(svgEnd, std::string::npos);
  const std::string chart = dom.substr(svg, svgEnd - svg);
  std::multiset<std::string> expected;
  for (const MonthTotals& m : inspection_.facts.months) {
    std::string month = std::to_string(m.year);
    month += m.month < 10 ? "-0" : "-";
    month += std::to_string(m.month);
    for (const char* kind : {"revenue ", "costs "}) {
      std::string key = kind;
      key += month;
      expected.insert(key);
    }
  }
  EXPECT_EQ(BarsOf(chart), expected);
}

// The page of a revenue record: the same sheet, with the table of rates.
class RevenueRecordPageBrowserTest : public SummaryPageBrowserTest {
 protected:
  RevenueRecordPageBrowserTest() { inspection_ = testing_support::SampleRevenueRecordInspection(); }
};

// A year's chart, ten findings and every rate of the list print on one A4 sheet.
TEST_F(RevenueRecordPageBrowserTest, PrintsOnOneA4Sheet) {
  const std::filesystem::path pdf = dir_ / "summary.pdf";
  Browse({"--no-pdf-header-footer", "--print-to-pdf=" + pdf.string()});
  const std::string bytes = testing_support::ReadFile(pdf);
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(PageObjects(bytes), 1u);
}

// The browser shows each rate's revenue and lump sum, the total of K_8, and one revenue bar a
// month, no costs.
TEST_F(RevenueRecordPageBrowserTest, RendersRatesAndRevenueBars) {
  std::string dom = Browse({"--dump-dom"}).standardOutput;
  for (std::size_t at = dom.find("&nbsp;"); at != std::string::npos; at = dom.find("&nbsp;", at)) {
    dom.replace(at, 6, "\u00A0");
  }
  EXPECT_NE(dom.find("<td class=\"amount\">" + ZlotyText(inspection_.facts.totals[0].total)),
            std::string::npos);
  for (const RateTotal& rate : inspection_.facts.rates) {
    if (rate.rate.empty()) continue;
    SCOPED_TRACE(rate.rate);
    const std::string cells = "<td class=\"amount\">" + ZlotyText(rate.revenue) +
                              "</td><td class=\"amount\">" +
                              ZlotyText(AtRate(rate.revenue, rate.basisPoints)) + "</td>";
    EXPECT_NE(dom.find(cells), std::string::npos);
  }
  const std::size_t svg = dom.find("<svg");
  ASSERT_NE(svg, std::string::npos);
  std::multiset<std::string> expected;
  for (const MonthTotals& m : inspection_.facts.months) {
    expected.insert("revenue " + std::to_string(m.year) + (m.month < 10 ? "-0" : "-") +
                    std::to_string(m.month));
  }
  EXPECT_EQ(BarsOf(dom.substr(svg, dom.find("</svg>") - svg)), expected);
}

}  // namespace
}  // namespace ledgerix
