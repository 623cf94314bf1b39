#pragma once

// Revenue, against costs where the rows have them, month by month: a bar chart as inline SVG for
// the summary page.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "inspect/file_check.h"

namespace ledgerix {

// At most this many months share one band of the chart; more months take further bands below,
// on the same scale, so that a bar never gets narrower than a few pixels.
inline constexpr std::size_t kMonthsPerBand = 60;
inline constexpr std::size_t kMostFilledMonths = 2 * kMonthsPerBand;

// The columns a chart draws: revenue, and costs beside it where the rows have them.
struct ChartColumns {
  std::string_view revenue = "K_9";
  std::string_view costs = "K_14";  // empty: revenue alone (the revenue record has no costs)
};

// An <svg> element (UTF-8, well-formed XML, no namespace declaration: it is meant to sit inside
// an HTML page) with one pair of bars per month, revenue ("K_9") left and costs ("K_14") right,
// each marked class="bar revenue" or class="bar costs" with data-month="YYYY-MM" and a <title>
// holding its exact amount; a y axis in złoty with round steps and zero within it; a legend that
// tells the bars apart by fill as well as by colour. Without a costs column, one revenue bar a
// month, wider, and a legend of revenue alone. A month between the first and the last that
// has no rows keeps its slot, without bars, so that the months stand at even steps; a span of
// more than kMostFilledMonths is shown as the months with rows alone. Empty when there are no
// months.
std::string MonthChartSvg(const std::vector<MonthTotals>& months, const ChartColumns& columns = {});

}  // namespace ledgerix
