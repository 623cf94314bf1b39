#pragma once

// Reads back the month chart's SVG with pugixml, as a test sees it.

#include <cstddef>
#include <string>
#include <vector>

namespace ledgerix::testing_support {

struct ChartBar {
  std::string kind;   // "revenue" or "costs"
  std::string month;  // data-month
  std::string title;
  double x = 0, y = 0, width = 0, height = 0;
  std::size_t band = 0;  // counting from 0
};

struct ChartLabel {
  std::string text;
  double x = 0, y = 0;
};

struct ReadChart {
  std::string error;  // why the text is no well-formed XML; empty when it is
  std::string role;
  std::string ariaLabel;
  std::vector<ChartBar> bars;       // in document order
  std::vector<ChartLabel> ticks;    // the y axis labels of the first band, lowest first
  std::vector<ChartLabel> months;   // the month labels, of every band
  std::vector<std::string> legend;  // the legend's texts
  std::size_t bands = 0;
};

// The chart in `svg` (an <svg> element alone).
ReadChart ReadChartSvg(const std::string& svg);

// The first <svg> element of an HTML page, to its end tag; empty when there is none.
std::string SvgOfPage(const std::string& page);

}  // namespace ledgerix::testing_support
