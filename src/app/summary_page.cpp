#include "app/summary_page.h"

#include <string>
#include <string_view>

#include "app/month_chart.h"
#include "app/page_text.h"

namespace ledgerix {

namespace {

// Screen and print alike: one A4 sheet holds the facts, the totals, a year's chart and about ten
// findings; long values wrap rather than run off the sheet.
constexpr std::string_view kStyle = R"(@page { size: A4; margin: 12mm; }
* { box-sizing: border-box; }
html { font-family: "DejaVu Sans", Arial, Helvetica, sans-serif; font-size: 10pt; color: #111;
  background: #fff; -webkit-print-color-adjust: exact; print-color-adjust: exact; }
body { max-width: 186mm; margin: 8mm auto; }
h1 { font-size: 15pt; margin: 0; }
h2 { font-size: 11pt; margin: 9pt 0 3pt; }
.file { font-family: "DejaVu Sans Mono", Consolas, monospace; margin: 2pt 0 6pt;
  overflow-wrap: anywhere; }
table { border-collapse: collapse; width: 100%; }
th, td { text-align: left; vertical-align: top; padding: 1.5pt 5pt; border-bottom: 0.5pt solid #bbb;
  overflow-wrap: anywhere; }
thead th { background: #ececec; border-bottom: 1pt solid #666; }
tbody th { font-weight: normal; color: #444; width: 34%; }
.amount { text-align: right; white-space: nowrap; font-variant-numeric: tabular-nums; }
.columns { display: grid; grid-template-columns: 1fr 1fr; gap: 0 8mm; }
.verdict { margin: 8pt 0 0; padding: 4pt 8pt; border: 1.5pt solid; font-weight: bold; }
.verdict.clean { border-color: #2e7d32; background: #e8f5e9; }
.verdict.findings { border-color: #b3261e; background: #fdecea; }
.findings table { table-layout: fixed; }
.findings td, .findings th { font-size: 8.5pt; }
.findings .line { width: 8%; } .findings .row { width: 14%; } .findings .element { width: 18%; }
.findings .value { width: 19%; }
.findings td.element { overflow-wrap: normal; }
.incomplete { color: #b3261e; }
.note { font-size: 8.5pt; color: #444; margin: 3pt 0 0; }
.chart { break-inside: avoid; }
svg.month-chart { display: block; width: 100%; height: auto; }
@media print { body { margin: 0; max-width: none; } tr { break-inside: avoid; } }
)";

void AppendFactRow(std::string& out, std::string_view name, const std::string& valueHtml) {
  out += "<tr><th scope=\"row\">";
  out += name;
  out += "</th><td>";
  out += valueHtml;
  out += "</td></tr>\n";
}

std::string Escaped(std::u16string_view text) {
  std::string out;
  if (text.empty()) return "—";
  AppendHtml(out, text);
  return out;
}

void AppendFacts(std::string& out, const FileFacts& facts) {
  out += "<section class=\"facts\">\n<h2>Plik</h2>\n<table>\n<tbody>\n";
  AppendFactRow(out, "Podatnik", Escaped(facts.taxpayerName));
  AppendFactRow(out, "NIP", Escaped(facts.taxpayerNip));
  std::string period = Escaped(facts.dateFrom);
  period += " – ";
  period += Escaped(facts.dateTo);
  AppendFactRow(out, "Okres", period);
  std::string variant = "JPK_PKPIR (";
  variant += std::to_string(facts.variant);
  variant += ')';
  AppendFactRow(out, "Wariant", variant);
  AppendFactRow(out, "Wiersze", CountText(facts.rows));
  out += "</tbody>\n</table>\n</section>\n";
}

void AppendTotals(std::string& out, const FileFacts& facts) {
  out += "<section class=\"totals\">\n<h2>Sumy kolumn</h2>\n";
  if (facts.totals.empty()) {
    out += "<p class=\"note\">Plik nie ma kolumn kwotowych.</p>\n</section>\n";
    return;
  }
  out +=
      "<table>\n<thead><tr><th scope=\"col\">Kolumna</th><th scope=\"col\" class=\"amount\">"
      "Suma</th></tr></thead>\n<tbody>\n";
  bool anyIncomplete = false;
  for (const ColumnTotal& total : facts.totals) {
    out += "<tr><th scope=\"row\">";
    AppendHtml(out, std::string_view(total.element));
    out += "</th><td class=\"amount";
    out += total.incomplete ? " incomplete\">" : "\">";
    out += ZlotyText(total.total);
    if (total.incomplete) out += " (niepełna*)";
    out += "</td></tr>\n";
    anyIncomplete = anyIncomplete || total.incomplete;
  }
  out += "</tbody>\n</table>\n";
  if (anyIncomplete) {
    out +=
        "<p class=\"note\">* Niepełna: któraś wartość kolumny nie jest kwotą; pokazana jest "
        "suma pozostałych.</p>\n";
  }
  out += "</section>\n";
}

void AppendVerdict(std::string& out, const FileInspection& inspection) {
  const std::int64_t all = inspection.schemaFindings + inspection.otherFindings;
  if (all == 0) {
    out +=
        "<p class=\"verdict clean\">Bez uwag: nie znaleziono niezgodności ze schematem ani "
        "innych błędów.</p>\n";
    return;
  }
  out += "<p class=\"verdict findings\">Uwagi: ";
  out += CountText(all);
  out += " (niezgodności ze schematem: ";
  out += CountText(inspection.schemaFindings);
  out += ", inne: ";
  out += CountText(inspection.otherFindings);
  out += ")</p>\n";
}

void AppendFindings(std::string& out, const FileInspection& inspection) {
  const std::int64_t all = inspection.schemaFindings + inspection.otherFindings;
  if (inspection.findings.empty()) return;
  out +=
      "<section class=\"findings\">\n<h2>Uwagi</h2>\n<table>\n<thead><tr>"
      "<th scope=\"col\" class=\"line\">Linia</th><th scope=\"col\" class=\"row\">"
      "Wiersz (K_1)</th><th scope=\"col\" class=\"element\">Element</th>"
      "<th scope=\"col\" class=\"value\">Wartość</th><th scope=\"col\">Problem</th>"
      "</tr></thead>\n<tbody>\n";
  for (const FileFinding& f : inspection.findings) {
    out += "<tr><td class=\"line\">";
    out += f.line > 0 ? std::to_string(f.line) : "—";
    out += "</td><td class=\"row\">";
    if (f.row > 0) {
      out += std::to_string(f.row);
      if (!f.k1.empty()) {
        out += " (";
        AppendHtml(out, f.k1);
        out += ')';
      }
    } else {
      out += "—";
    }
    out += "</td><td class=\"element\">";
    AppendHtml(out, f.element);
    out += "</td><td class=\"value\">";
    AppendHtml(out, f.value);
    out += "</td><td>";
    AppendHtml(out, f.problem);
    out += "</td></tr>\n";
  }
  out += "</tbody>\n</table>\n";
  const auto kept = static_cast<std::int64_t>(inspection.findings.size());
  if (all > kept) {
    out += "<p class=\"note more\">… i ";
    out += CountText(all - kept);
    out += " dalszych.</p>\n";
  }
  out += "</section>\n";
}

void AppendChart(std::string& out, const FileFacts& facts) {
  out += "<section class=\"chart\">\n<h2>Przychód (K_9) i koszty (K_14) w miesiącach</h2>\n";
  if (facts.months.empty()) {
    out += "<p class=\"note\">Żaden wiersz nie ma daty w K_2: nie ma czego pokazać.</p>\n";
  } else {
    out += MonthChartSvg(facts.months);
    if (facts.months.size() > kMonthsPerBand) {
      out += "<p class=\"note\">Miesięcy jest ";
      out += CountText(static_cast<std::int64_t>(facts.months.size()));
      out += "; wykres pokazuje je po ";
      out += std::to_string(kMonthsPerBand);
      out += " w pasie, w tej samej skali.</p>\n";
    }
  }
  out += "</section>\n";
}

}  // namespace

std::string SummaryPage(const FileInspection& inspection, const std::u16string& fileName) {
  const FileFacts& facts = inspection.facts;
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"pl\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
  out += "Podsumowanie JPK_PKPIR: ";
  AppendHtml(out, fileName);
  out += "</title>\n<style>\n";
  out += kStyle;
  out += "</style>\n</head>\n<body>\n<header>\n<h1>Podsumowanie pliku JPK_PKPIR</h1>\n";
  out += "<p class=\"file\">";
  AppendHtml(out, fileName);
  out += "</p>\n</header>\n<main>\n";
  AppendVerdict(out, inspection);
  out += "<div class=\"columns\">\n";
  AppendFacts(out, facts);
  AppendTotals(out, facts);
  out += "</div>\n";
  AppendFindings(out, inspection);
  AppendChart(out, facts);
  out += "</main>\n</body>\n</html>\n";
  return out;
}

}  // namespace ledgerix
