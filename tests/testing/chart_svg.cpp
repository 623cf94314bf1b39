/*
 * Parses SVG text with pugixml and sorts its elements by class into bars, tick labels, month
 * labels and legend texts. SvgOfPage cuts the svg element out of a page, and its result can go
 * straight into ReadChartSvg, which looks for svg as the root. A text that does not parse gives a
 * chart with only `error` filled.
 */
#include "testing/chart_svg.h"

#include <pugixml.hpp>
#include <string_view>

namespace ledgerix::testing_support {

namespace {

ChartLabel LabelOf(const pugi::xml_node& text) {
  return {text.child_value(), text.attribute("x").as_double(), text.attribute("y").as_double()};
}

}  // namespace

ReadChart ReadChartSvg(const std::string& svg) {
  ReadChart chart;
  pugi::xml_document document;
  const pugi::xml_parse_result parsed = document.load_buffer(svg.data(), svg.size());
  if (!parsed) {
    chart.error = parsed.description();
    chart.error += " at offset ";
    chart.error += std::to_string(parsed.offset);
    return chart;
  }
  const pugi::xml_node root = document.child("svg");
  chart.role = root.attribute("role").value();
  chart.ariaLabel = root.attribute("aria-label").value();
  // The legend is read from the first g of the root, whatever its class.
  for (const pugi::xml_node& text : root.child("g").children("text")) {
    chart.legend.push_back(text.child_value());
  }
  for (const pugi::xml_node& band : root.children("g")) {
    if (std::string_view(band.attribute("class").value()) != "band") continue;
    for (const pugi::xml_node& node : band.children()) {
      const std::string_view cls = node.attribute("class").value();
      // The kind is what follows the fixed start of the class: "bar costs" gives "costs".
      if (std::string_view(node.name()) == "rect" && cls.substr(0, 4) == "bar ") {
        ChartBar bar;
        bar.kind = cls.substr(4);
        bar.month = node.attribute("data-month").value();
        bar.title = node.child_value("title");
        bar.x = node.attribute("x").as_double();
        bar.y = node.attribute("y").as_double();
        bar.width = node.attribute("width").as_double();
        bar.height = node.attribute("height").as_double();
        // `bands` counts the bands already done, so it is also the index of this one; groups of
        // another class are skipped above and leave no gap.
        bar.band = chart.bands;
        chart.bars.push_back(bar);
      } else if (cls == "tick" && chart.bands == 0) {
        chart.ticks.push_back(LabelOf(node));
      } else if (cls == "month") {
        chart.months.push_back(LabelOf(node));
      }
    }
    ++chart.bands;
  }
  return chart;
}

std::string SvgOfPage(const std::string& page) {
  const std::size_t begin = page.find("<svg");
  constexpr std::string_view kEnd = "</svg>";
  const std::size_t end = page.find(kEnd, begin);
  if (begin == std::string::npos || end == std::string::npos) return {};
  return page.substr(begin, end + kEnd.size() - begin);
}

}  // namespace ledgerix::testing_support
