#include "app/month_chart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "app/page_text.h"
#include "testing/chart_svg.h"
#include "testing/summary_sample.h"

namespace ledgerix {
namespace {

using testing_support::ChartBar;
using testing_support::ReadChart;
using testing_support::ReadChartSvg;
using testing_support::SampleMonths;

ReadChart Chart(const std::vector<MonthTotals>& months, const ChartColumns& columns = {}) {
  const ReadChart chart = ReadChartSvg(MonthChartSvg(months, columns));
  EXPECT_EQ(chart.error, "");
  return chart;
}

std::string Key(const MonthTotals& m) {
  std::string key = std::to_string(m.year);
  key += m.month < 10 ? "-0" : "-";
  key += std::to_string(m.month);
  return key;
}

std::vector<std::string> TickTexts(const ReadChart& chart) {
  std::vector<std::string> texts;
  for (const auto& tick : chart.ticks) texts.push_back(tick.text);
  return texts;
}

// The text with its spaces no-break spaces, as amounts are written.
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

// The bottom of an upward bar and the top of a downward one: where zero lies.
double Bottom(const ChartBar& bar) {
  return bar.y + bar.height;
}

TEST(MonthChartTest, NoMonthsNoChart) {
  EXPECT_EQ(MonthChartSvg({}), "");
}

// Every month has one revenue bar and one costs bar, in the months' order, each titled with its
// exact amount; more than a band's months go on to further bands.
TEST(MonthChartTest, OnePairOfBarsForEveryMonth) {
  struct Case {
    std::size_t months;
    std::size_t bands;
  };
  for (const Case c : {Case{1, 1}, Case{12, 1}, Case{60, 1}, Case{61, 2}, Case{150, 3}}) {
    SCOPED_TRACE(c.months);
    std::vector<MonthTotals> months = SampleMonths(c.months);
    months.front().costs = -1'234'567;
    months.back().revenue = 0;
    const ReadChart chart = Chart(months);
    EXPECT_EQ(chart.role, "img");
    EXPECT_NE(chart.ariaLabel.find("01.2024"), std::string::npos) << chart.ariaLabel;
    EXPECT_EQ(chart.bands, c.bands);
    ASSERT_EQ(chart.bars.size(), 2 * months.size());
    for (std::size_t i = 0; i < months.size(); ++i) {
      const ChartBar& revenue = chart.bars[2 * i];
      const ChartBar& costs = chart.bars[2 * i + 1];
      EXPECT_EQ(revenue.kind, "revenue");
      EXPECT_EQ(costs.kind, "costs");
      EXPECT_EQ(revenue.month, Key(months[i]));
      EXPECT_EQ(costs.month, Key(months[i]));
      EXPECT_EQ(revenue.band, i / kMonthsPerBand);
      EXPECT_EQ(revenue.title.find("Przychód "), 0u) << revenue.title;
      EXPECT_EQ(costs.title.find("Koszty "), 0u) << costs.title;
      EXPECT_EQ(revenue.title.substr(revenue.title.find(": ") + 2), ZlotyText(months[i].revenue));
      EXPECT_EQ(costs.title.substr(costs.title.find(": ") + 2), ZlotyText(months[i].costs));
      EXPECT_LT(revenue.x + revenue.width, costs.x + 0.01);
      if (i > 0 && revenue.band == chart.bars[2 * i - 2].band) {
        EXPECT_GT(revenue.x, chart.bars[2 * i - 1].x + chart.bars[2 * i - 1].width - 0.01);
      }
    }
  }
}

TEST(MonthChartTest, TitlesSayTheExactAmount) {
  const ReadChart chart = Chart({{2024, 3, 123'456'789, -5}});
  ASSERT_EQ(chart.bars.size(), 2u);
  EXPECT_EQ(chart.bars[0].title, "Przychód 03.2024: 1\u00A0234\u00A0567,89\u00A0zł");
  EXPECT_EQ(chart.bars[1].title, "Koszty 03.2024: -0,05\u00A0zł");
}

// Heights follow the amounts; a bar below zero hangs from the zero line; a zero month has bars
// of no height on it.
TEST(MonthChartTest, BarsStandOnTheZeroLine) {
  const ReadChart chart = Chart({{2024, 1, 100'000, 50'000}, {2024, 2, 0, -25'000}});
  ASSERT_EQ(chart.bars.size(), 4u);
  const ChartBar& janRevenue = chart.bars[0];
  const ChartBar& janCosts = chart.bars[1];
  const ChartBar& febRevenue = chart.bars[2];
  const ChartBar& febCosts = chart.bars[3];
  const double zero = Bottom(janRevenue);
  EXPECT_NEAR(Bottom(janCosts), zero, 0.11);
  EXPECT_NEAR(febCosts.y, zero, 0.11);
  EXPECT_NEAR(febRevenue.y, zero, 0.11);
  EXPECT_EQ(febRevenue.height, 0);
  EXPECT_GT(janCosts.height, 10);
  EXPECT_NEAR(janRevenue.height, 2 * janCosts.height, 0.3);
  EXPECT_NEAR(febCosts.height, janCosts.height / 2, 0.3);
  // The "0 zł" tick sits on the zero line.
  bool zeroTick = false;
  for (const auto& tick : chart.ticks) {
    if (tick.text == "0\u00A0zł") zeroTick = std::abs(tick.y - 4 - zero) < 0.11;
  }
  EXPECT_TRUE(zeroTick);
}

// About five round steps (1, 2 or 5 times a power of ten), zero among the ticks, whole złoty
// written without grosze.
TEST(MonthChartTest, AxisTicksAreRoundAmounts) {
  struct Case {
    std::vector<MonthTotals> months;
    std::vector<std::string> ticks;  // lowest first
  };
  const Case cases[] = {
      {{{2024, 1, 1'234'567, 0}}, {N("0 zł"), N("5 000 zł"), N("10 000 zł"), N("15 000 zł")}},
      {{{2024, 1, 10'000, 2'000}},
       {N("0 zł"), N("20 zł"), N("40 zł"), N("60 zł"), N("80 zł"), N("100 zł")}},
      {{{2024, 1, 0, 0}, {2024, 2, 0, 0}},
       {N("0 zł"), N("1 zł"), N("2 zł"), N("3 zł"), N("4 zł"), N("5 zł")}},
      {{{2024, 1, 37, 0}}, {N("0,00 zł"), N("0,10 zł"), N("0,20 zł"), N("0,30 zł"), N("0,40 zł")}},
      {{{2024, 1, 700'000, -300'000}},
       {N("-4 000 zł"), N("-2 000 zł"), N("0 zł"), N("2 000 zł"), N("4 000 zł"), N("6 000 zł"),
        N("8 000 zł")}},
      {{{2024, 1, -1'500, -9'000}},
       {N("-100 zł"), N("-80 zł"), N("-60 zł"), N("-40 zł"), N("-20 zł"), N("0 zł")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ticks.back());
    const ReadChart chart = Chart(c.months);
    EXPECT_EQ(TickTexts(chart), c.ticks);
    for (std::size_t i = 1; i < chart.ticks.size(); ++i) {
      EXPECT_LT(chart.ticks[i].y, chart.ticks[i - 1].y);  // higher amounts higher up
    }
  }
}

// Sums no real ledger reaches still give exact titles and bars inside the chart.
TEST(MonthChartTest, ExtremeAmounts) {
  const Grosze most = std::numeric_limits<std::int64_t>::max();
  const Grosze least = std::numeric_limits<std::int64_t>::min();
  const ReadChart chart = Chart({{2024, 1, most, least}, {2024, 2, 1, -1}});
  ASSERT_EQ(chart.bars.size(), 4u);
  EXPECT_EQ(chart.bars[0].title,
            "Przychód 01.2024: 92\u00A0233\u00A0720\u00A0368\u00A0547\u00A0758,07\u00A0zł");
  EXPECT_EQ(chart.bars[1].title,
            "Koszty 01.2024: -92\u00A0233\u00A0720\u00A0368\u00A0547\u00A0758,08\u00A0zł");
  const double top = chart.ticks.back().y - 4;
  const double bottom = chart.ticks.front().y - 4;
  for (const ChartBar& bar : chart.bars) {
    EXPECT_TRUE(std::isfinite(bar.y) && std::isfinite(bar.height));
    EXPECT_GE(bar.y, top - 0.11);
    EXPECT_LE(bar.y + bar.height, bottom + 0.11);
  }
}

// Month labels never run into each other: with many months only some are labelled, the first
// of each band always.
TEST(MonthChartTest, MonthLabelsKeepApart) {
  for (const std::size_t count : {1u, 12u, 24u, 60u, 61u, 150u}) {
    SCOPED_TRACE(count);
    const ReadChart chart = Chart(SampleMonths(count));
    ASSERT_FALSE(chart.months.empty());
    EXPECT_EQ(chart.months.front().text, "01.2024");
    if (count <= 12) {
      EXPECT_EQ(chart.months.size(), count);
    }
    std::size_t bandStarts = 1;
    for (std::size_t i = 1; i < chart.months.size(); ++i) {
      const auto& previous = chart.months[i - 1];
      const auto& label = chart.months[i];
      if (label.y != previous.y) {
        ++bandStarts;
        continue;
      }
      EXPECT_GE(label.x - previous.x, 46) << label.text;
    }
    EXPECT_EQ(bandStarts, chart.bands);
  }
}

// A month without rows keeps its slot and its label, without bars, so that months stand at even
// steps; over a span too long to fill, only the months with rows are shown.
TEST(MonthChartTest, MonthsWithoutRowsKeepTheirSlot) {
  const auto month = [](int year, int m) { return MonthTotals{year, m, 100'000, 40'000}; };
  const ReadChart chart = Chart({month(2024, 1), month(2024, 3), month(2024, 7)});
  std::vector<std::string> labels;
  for (const auto& label : chart.months) labels.push_back(label.text);
  EXPECT_EQ(labels, (std::vector<std::string>{"01.2024", "02.2024", "03.2024", "04.2024", "05.2024",
                                              "06.2024", "07.2024"}));
  ASSERT_EQ(chart.bars.size(), 6u);
  EXPECT_EQ(chart.bars[2].month, "2024-03");
  EXPECT_EQ(chart.bars[4].month, "2024-07");
  const double step = chart.bars[2].x - chart.bars[0].x;  // two slots
  EXPECT_NEAR(chart.bars[4].x - chart.bars[2].x, 2 * step, 0.01);

  const ReadChart apart = Chart({month(2000, 1), month(2020, 1)});
  ASSERT_EQ(apart.months.size(), 2u);
  EXPECT_EQ(apart.months[1].text, "01.2020");
  EXPECT_EQ(apart.bars.size(), 4u);
}

TEST(MonthChartTest, LegendNamesBothColumns) {
  const ReadChart chart = Chart(SampleMonths(2));
  ASSERT_EQ(chart.legend.size(), 2u);
  EXPECT_NE(chart.legend[0].find("Przychód (K_9)"), std::string::npos);
  EXPECT_NE(chart.legend[1].find("Koszty (K_14)"), std::string::npos);
}

// Rows without costs (the revenue record's): one revenue bar a month, centred in its slot and
// wider than half a pair, a scale of the revenue alone, and neither costs nor their legend.
TEST(MonthChartTest, RevenueAloneWithoutACostsColumn) {
  std::vector<MonthTotals> months = {{2026, 3, 1'000'000, 0}, {2026, 4, 500'000, 0}};
  const ReadChart pairs = Chart(months);
  months[0].costs = 900'000'000;  // never drawn: the scale is of revenue
  const ReadChart alone = Chart(months, {"K_8", ""});
  ASSERT_EQ(alone.bars.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(alone.bars[i].kind, "revenue");
    EXPECT_EQ(alone.bars[i].month, Key(months[i]));
    EXPECT_GT(alone.bars[i].width, pairs.bars[2 * i].width);
    // Centred where a pair would meet.
    EXPECT_NEAR(alone.bars[i].x + alone.bars[i].width / 2, pairs.bars[2 * i + 1].x, 0.11);
  }
  EXPECT_EQ(TickTexts(alone).back(), N("10 000 zł"));
  ASSERT_EQ(alone.legend.size(), 1u);
  EXPECT_EQ(alone.legend[0], "Przychód (K_8)");
  EXPECT_EQ(alone.ariaLabel,
            "Wykres słupkowy: przychód (K_8) w 2 miesiącach, od 03.2026 do 04.2026");
}

}  // namespace
}  // namespace ledgerix
