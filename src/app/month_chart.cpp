#include "app/month_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/page_text.h"

namespace ledgerix {

namespace {

// The chart's own units, which the page scales to its width.
constexpr double kWidth = 720;
constexpr double kLegendHeight = 26;
constexpr double kPlotTop = 8;  // within a band
constexpr double kPlotHeight = 170;
constexpr double kBandHeight = kPlotTop + kPlotHeight + 26;
constexpr double kRightMargin = 8;
constexpr double kCharWidth = 6.4;       // of an axis label's character at the chart's font size
constexpr double kMonthLabelWidth = 50;  // "12.2024" and room around it
constexpr double kWidestPair = 48;

// Amounts beyond a quadrillion złoty (only a broken file sums to that) are drawn as if they were
// that much; their titles still say the exact amount. It keeps the scale's steps few and round.
constexpr Grosze kDrawLimit = 100'000'000'000'000'000;

constexpr std::string_view kRevenueFill = "#2f6db5";
constexpr std::string_view kCostsFill = "#f6c08f";
constexpr std::string_view kCostsStroke = "#7a3d0c";

Grosze Drawn(Grosze amount) {
  return std::clamp(amount, -kDrawLimit, kDrawLimit);
}

// A coordinate to a tenth of a unit, written the same whatever the locale.
std::string Number(double value) {
  const long long tenths = std::llround(value * 10);
  std::string out;
  if (tenths < 0) out.push_back('-');
  const long long magnitude = tenths < 0 ? -tenths : tenths;
  out += std::to_string(magnitude / 10);
  if (magnitude % 10 != 0) {
    out.push_back('.');
    out.push_back(static_cast<char>('0' + magnitude % 10));
  }
  return out;
}

std::string TwoDigits(int value) {
  std::string out = std::to_string(value);
  if (out.size() < 2) out.insert(0, 1, '0');
  return out;
}

// "01.2024" as the page shows a month, "2024-01" as the markers name it.
std::string MonthLabel(const MonthTotals& month) {
  std::string out = TwoDigits(month.month);
  out.push_back('.');
  out += std::to_string(month.year);
  return out;
}

std::string MonthKey(const MonthTotals& month) {
  std::string out = std::to_string(month.year);
  if (month.year >= 0 && out.size() < 4) out.insert(0, 4 - out.size(), '0');
  out.push_back('-');
  out += TwoDigits(month.month);
  return out;
}

// The y axis: from `low` to `high` in steps of `step`, zero one of the ticks.
struct Scale {
  Grosze low = 0;
  Grosze high = 0;
  Grosze step = 1;

  double Y(double bandTop, Grosze amount) const {
    const double share =
        static_cast<double>(high - Drawn(amount)) / static_cast<double>(high - low);
    return bandTop + kPlotTop + kPlotHeight * share;
  }
  std::string Label(Grosze tick) const {
    return step % 100 == 0 ? WholeZlotyText(tick) : ZlotyText(tick);
  }
};

// Round steps (1, 2 or 5 times a power of ten grosze), about five of them over the amounts drawn.
Scale ScaleOf(const std::vector<MonthTotals>& months, bool costs) {
  Grosze lowest = 0;
  Grosze highest = 0;
  for (const MonthTotals& m : months) {
    for (const Grosze amount : {Drawn(m.revenue), costs ? Drawn(m.costs) : Grosze{0}}) {
      lowest = std::min(lowest, amount);
      highest = std::max(highest, amount);
    }
  }
  if (lowest == highest) highest = 500;  // nothing but zeros: 0 to 5 zł
  const Grosze wanted = (highest - lowest + 4) / 5;
  Scale scale;
  for (Grosze power = 1; scale.step < wanted; power *= 10) {
    for (const Grosze factor : {1, 2, 5}) {
      scale.step = factor * power;
      if (scale.step >= wanted) break;
    }
  }
  // Zero is a tick: the bounds are whole steps away from it.
  scale.low = lowest < 0 ? -((-lowest + scale.step - 1) / scale.step) * scale.step : 0;
  scale.high = highest > 0 ? (highest + scale.step - 1) / scale.step * scale.step : 0;
  return scale;
}

std::size_t CodePoints(const std::string& utf8) {
  return static_cast<std::size_t>(
      std::count_if(utf8.begin(), utf8.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// ` name="value"`, the value a coordinate or a text already fit for an attribute.
void Attribute(std::string& out, std::string_view name, double value) {
  out += ' ';
  out += name;
  out += "=\"";
  out += Number(value);
  out += '"';
}

void Attribute(std::string& out, std::string_view name, std::string_view value) {
  out += ' ';
  out += name;
  out += "=\"";
  out += value;
  out += '"';
}

void AppendText(std::string& out, std::string_view cls, double x, double y, std::string_view anchor,
                const std::string& text) {
  out += "<text";
  Attribute(out, "class", cls);
  Attribute(out, "x", x);
  Attribute(out, "y", y);
  Attribute(out, "text-anchor", anchor);
  out += '>';
  AppendHtml(out, text);
  out += "</text>\n";
}

void AppendLine(std::string& out, double x1, double y1, double x2, double y2,
                std::string_view stroke) {
  out += "<line";
  Attribute(out, "x1", x1);
  Attribute(out, "y1", y1);
  Attribute(out, "x2", x2);
  Attribute(out, "y2", y2);
  Attribute(out, "stroke", stroke);
  out += "/>\n";
}

// A bar or a legend's swatch; costs are outlined, so that they tell from revenue without colour.
void AppendBox(std::string& out, bool revenue, double x, double y, double width, double height) {
  Attribute(out, "x", x);
  Attribute(out, "y", y);
  Attribute(out, "width", width);
  Attribute(out, "height", height);
  Attribute(out, "fill", revenue ? kRevenueFill : kCostsFill);
  if (!revenue) {
    Attribute(out, "stroke", kCostsStroke);
    Attribute(out, "stroke-width", 1.0);
  }
}

// One bar from the zero line to the amount, upwards or downwards.
void AppendBar(std::string& out, const Scale& scale, double bandTop, double x, double width,
               const MonthTotals& month, bool revenue) {
  const Grosze amount = revenue ? month.revenue : month.costs;
  const double zero = scale.Y(bandTop, 0);
  const double end = scale.Y(bandTop, amount);
  out += "<rect";
  Attribute(out, "class", revenue ? "bar revenue" : "bar costs");
  Attribute(out, "data-month", MonthKey(month));
  AppendBox(out, revenue, x, std::min(zero, end), width, std::abs(end - zero));
  out += "><title>";
  out += revenue ? "Przychód " : "Koszty ";
  out += MonthLabel(month);
  out += ": ";
  out += ZlotyText(amount);
  out += "</title></rect>\n";
}

// "Przychód (K_9), słupek pełny"; without `bar` for a kind of bar alone.
std::string LegendText(std::string_view kind, std::string_view column, std::string_view bar) {
  std::string text(kind);
  text += " (";
  text += column;
  text += ')';
  if (!bar.empty()) {
    text += ", ";
    text += bar;
  }
  return text;
}

void AppendLegend(std::string& out, double left, const ChartColumns& columns) {
  out += "<g class=\"legend\">\n<rect";
  AppendBox(out, true, left, 6, 14, 14);
  out += "/>\n";
  AppendText(out, "legend-revenue", left + 20, 17, "start",
             LegendText("Przychód", columns.revenue, columns.costs.empty() ? "" : "słupek pełny"));
  if (!columns.costs.empty()) {
    const double costs = left + 250;
    out += "<rect";
    AppendBox(out, false, costs, 6.5, 13, 13);
    out += "/>\n";
    AppendText(out, "legend-costs", costs + 20, 17, "start",
               LegendText("Koszty", columns.costs, "słupek jasny"));
  }
  out += "</g>\n";
}

// A slot of the chart: a month, and whether it has rows (and so bars).
struct Slot {
  MonthTotals month;
  bool rows = true;
};

int MonthIndex(const MonthTotals& m) {
  return m.year * 12 + m.month - 1;
}

// The months in order with those between them that have no rows, when the span is not too long.
std::vector<Slot> SlotsOf(const std::vector<MonthTotals>& months) {
  std::vector<Slot> slots;
  const int first = MonthIndex(months.front());
  const int last = MonthIndex(months.back());
  if (static_cast<std::size_t>(last - first) >= kMostFilledMonths) {
    for (const MonthTotals& m : months) slots.push_back({m, true});
    return slots;
  }
  std::size_t next = 0;
  for (int at = first; at <= last; ++at) {
    if (next < months.size() && MonthIndex(months[next]) == at) {
      slots.push_back({months[next++], true});
    } else {
      slots.push_back({MonthTotals{at / 12, at % 12 + 1, 0, 0}, false});
    }
  }
  return slots;
}

// One band of up to kMonthsPerBand months, `first` to `last` exclusive.
void AppendBand(std::string& out, const std::vector<Slot>& months, std::size_t first,
                std::size_t last, const Scale& scale, double bandTop, double left, double slot,
                bool costs) {
  out += "<g class=\"band\">\n";
  const double right = kWidth - kRightMargin;
  for (Grosze tick = scale.low; tick <= scale.high; tick += scale.step) {
    const double y = scale.Y(bandTop, tick);
    if (tick != 0) AppendLine(out, left, y, right, y, "#d9d9d9");
    AppendText(out, "tick", left - 6, y + 4, "end", scale.Label(tick));
  }
  // Every month has its slot; labels skip months where they would run into each other.
  std::size_t every = 1;
  for (const std::size_t step : {1, 2, 3, 6, 12}) {
    every = step;
    if (slot * static_cast<double>(step) >= kMonthLabelWidth) break;
  }
  const double pair = std::min(slot * 0.8, kWidestPair);
  const double bottom = bandTop + kPlotTop + kPlotHeight;
  for (std::size_t i = first; i < last; ++i) {
    const double center = left + slot * (static_cast<double>(i - first) + 0.5);
    if (months[i].rows && costs) {
      AppendBar(out, scale, bandTop, center - pair / 2, pair / 2, months[i].month, true);
      AppendBar(out, scale, bandTop, center, pair / 2, months[i].month, false);
    } else if (months[i].rows) {
      // Alone, the revenue bar takes more of the slot than half a pair.
      const double width = pair * 0.7;
      AppendBar(out, scale, bandTop, center - width / 2, width, months[i].month, true);
    }
    if ((i - first) % every == 0) {
      AppendLine(out, center, bottom, center, bottom + 4, "#444444");
      AppendText(out, "month", center, bottom + 16, "middle", MonthLabel(months[i].month));
    }
  }
  const double zero = scale.Y(bandTop, 0);
  AppendLine(out, left, zero, right, zero, "#222222");
  AppendLine(out, left, bandTop + kPlotTop, left, bottom, "#222222");
  out += "</g>\n";
}

}  // namespace

std::string MonthChartSvg(const std::vector<MonthTotals>& withRows, const ChartColumns& columns) {
  if (withRows.empty()) return {};
  const bool costs = !columns.costs.empty();
  const Scale scale = ScaleOf(withRows, costs);
  const std::vector<Slot> months = SlotsOf(withRows);
  std::size_t widest = 0;
  for (Grosze tick = scale.low; tick <= scale.high; tick += scale.step) {
    widest = std::max(widest, CodePoints(scale.Label(tick)));
  }
  const double left = 12 + kCharWidth * static_cast<double>(widest);
  const std::size_t perBand = std::min(months.size(), kMonthsPerBand);
  const double slot = (kWidth - kRightMargin - left) / static_cast<double>(perBand);
  const std::size_t bands = (months.size() + kMonthsPerBand - 1) / kMonthsPerBand;
  const double height = kLegendHeight + kBandHeight * static_cast<double>(bands);

  std::string label = "Wykres słupkowy: przychód (";
  label += columns.revenue;
  if (costs) {
    label += ") i koszty (";
    label += columns.costs;
  }
  label += ") w ";
  label += std::to_string(months.size());
  label += months.size() == 1 ? " miesiącu: " : " miesiącach, od ";
  label += MonthLabel(withRows.front());
  if (months.size() > 1) {
    label += " do ";
    label += MonthLabel(withRows.back());
  }

  std::string out = "<svg class=\"month-chart\" role=\"img\" aria-label=\"";
  AppendHtml(out, label);
  out += "\" viewBox=\"0 0 ";
  out += Number(kWidth);
  out += ' ';
  out += Number(height);
  out += '"';
  Attribute(out, "width", kWidth);
  Attribute(out, "height", height);
  Attribute(out, "style", "font-family: sans-serif; font-size: 11px");
  out += ">\n";
  AppendLegend(out, left, columns);
  for (std::size_t band = 0; band < bands; ++band) {
    const std::size_t first = band * kMonthsPerBand;
    AppendBand(out, months, first, std::min(months.size(), first + kMonthsPerBand), scale,
               kLegendHeight + kBandHeight * static_cast<double>(band), left, slot, costs);
  }
  out += "</svg>\n";
  return out;
}

}  // namespace ledgerix
