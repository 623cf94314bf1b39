/*
 * Builds the summary of an inspected file as one HTML page in a single string, style sheet
 * included. SummaryPage sets the order: verdict, facts, amounts, findings, chart. Each Append
 * function adds its part at the end of that string, so the order of the calls is the order on the
 * page, and a wrapper opened around some calls has to be closed before the next part. The kind of
 * record decides the middle: a ledger gets the totals of its columns, a revenue record its table
 * of rates and the note.
 */
#include "app/summary_page.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/column_titles.h"
#include "app/month_chart.h"
#include "app/page_text.h"
#include "app/rate_table.h"
#include "base/unicode.h"

namespace ledgerix {

namespace {

// Screen and print alike: one A4 sheet holds the facts, the totals (a revenue record's rates), a
// year's chart and about ten findings; long values wrap rather than run off the sheet.
constexpr std::string_view kStyle = R"(@page { size: A4; margin: 12mm; }
* { box-sizing: border-box; }
html { font-family: "DejaVu Sans", Arial, Helvetica, sans-serif; font-size: 10pt; color: #111;
  background: #fff; -webkit-print-color-adjust: exact; print-color-adjust: exact; }
body { max-width: 186mm; margin: 8mm auto; }
h1 { font-size: 15pt; margin: 0; }
h2 { font-size: 11pt; margin: 7pt 0 3pt; }
.file { font-family: "DejaVu Sans Mono", Consolas, monospace; margin: 2pt 0 6pt;
  overflow-wrap: anywhere; }
table { border-collapse: collapse; width: 100%; }
th, td { text-align: left; vertical-align: top; padding: 1.5pt 5pt; border-bottom: 0.5pt solid #bbb;
  overflow-wrap: anywhere; }
thead th { background: #ececec; border-bottom: 1pt solid #666; }
tbody th { font-weight: normal; color: #444; width: 34%; }
.amount { text-align: right; white-space: nowrap; font-variant-numeric: tabular-nums; }
.columns { display: grid; grid-template-columns: 1fr 1fr; gap: 0 8mm; align-items: start; }
.verdict { margin: 8pt 0 0; padding: 4pt 8pt; border: 1.5pt solid; font-weight: bold; }
.verdict.clean { border-color: #2e7d32; background: #e8f5e9; }
.verdict.findings { border-color: #b3261e; background: #fdecea; }
.findings table { table-layout: fixed; }
.findings td, .findings th { font-size: 8.5pt; }
.findings .line { width: 8%; } .findings .row { width: 14%; } .findings .element { width: 18%; }
.findings .value { width: 19%; }
.findings td.element { overflow-wrap: normal; }
.incomplete { color: #b3261e; }
.title { font-size: 8.5pt; color: #444; }
.totals th { width: 10%; white-space: nowrap; } .totals td.title { width: 64%; }
.totals td, .totals th, .rates td, .rates th { padding-top: 0.5pt; padding-bottom: 0.5pt; }
.columns.rates-beside { grid-template-columns: 2fr 3fr; gap: 0 6mm; }
.rates-beside .facts tbody th { width: 26%; }
.rates th { width: auto; white-space: nowrap; } .rates td, .rates th { font-size: 9pt; }
tr.sum th, tr.sum td { border-top: 1pt solid #666; font-weight: bold; }
.note { font-size: 8.5pt; color: #444; margin: 3pt 0 0; }
.chart { break-inside: avoid; }
svg.month-chart { display: block; width: 100%; height: auto; }
@media print { body { margin: 0; max-width: none; } tr { break-inside: avoid; } }
)";

// Both texts go in as markup, unescaped: a value taken from the file has to pass through Escaped
// first.
void AppendFactRow(std::string& out, std::string_view name, const std::string& valueHtml) {
  out += "<tr><th scope=\"row\">";
  out += name;
  out += "</th><td>";
  out += valueHtml;
  out += "</td></tr>\n";
}

std::string Escaped(std::u16string_view text) {
  std::string out;
  // A dash keeps a missing fact visible instead of leaving an empty cell.
  if (text.empty()) return "—";
  AppendHtml(out, text);
  return out;
}

// The structure as the page names it: "JPK_PKPIR", "JPK_EWP(4)".
std::string_view StructureName(const FileFacts& facts) {
  return facts.revenueRecord() ? "JPK_EWP(4)" : "JPK_PKPIR";
}

// The ledger's in two tables side by side (the taxpayer, then the period, the form and the rows);
// the revenue record's in one, beside the table of its rates.
void AppendFacts(std::string& out, const FileFacts& facts) {
  // Decides three places below that must agree: the opening of the grid, the break between the two
  // tables and the closing of the grid.
  const bool split = !facts.revenueRecord();
  out += "<section class=\"facts\">\n<h2>Plik</h2>\n";
  if (split) out += "<div class=\"columns\">\n";
  out += "<table>\n<tbody>\n";
  AppendFactRow(out, "Podatnik", Escaped(facts.taxpayerName));
  AppendFactRow(out, "NIP", Escaped(facts.taxpayerNip));
  // Ends the taxpayer's table and starts the second one in the same grid; the closing tags after
  // the last row then fit both layouts.
  if (split) out += "</tbody>\n</table>\n<table>\n<tbody>\n";
  // Each end is escaped by itself, so a period without an end date reads "2024-01-01 – —".
  std::string period = Escaped(facts.dateFrom);
  period += " – ";
  period += Escaped(facts.dateTo);
  AppendFactRow(out, "Okres", period);
  std::string variant = facts.revenueRecord() ? "JPK_EWP" : "JPK_PKPIR";
  variant += " (";
  // The number is the one found in the file, so variant 3 of a ledger reads "JPK_PKPIR (3)", while
  // the page's heading names the structure alone.
  variant += std::to_string(facts.variant);
  variant += ')';
  AppendFactRow(out, "Wariant", variant);
  AppendFactRow(out, "Wiersze", CountText(facts.rows));
  out += "</tbody>\n</table>\n";
  if (split) out += "</div>\n";
  out += "</section>\n";
}

void AppendTotals(std::string& out, const FileFacts& facts) {
  out += "<section class=\"totals\">\n<h2>Sumy kolumn</h2>\n";
  if (facts.totals.empty()) {
    out += "<p class=\"note\">Plik nie ma kolumn kwotowych.</p>\n</section>\n";
    return;
  }
  out += "<table>\n<thead><tr><th scope=\"col\">Kolumna</th><th scope=\"col\">";
  out += facts.revenueRecord() ? "Nazwa w ewidencji" : "Nazwa w księdze";
  out += "</th><th scope=\"col\" class=\"amount\">Suma</th></tr></thead>\n<tbody>\n";
  // Gathered over all columns, so that one note below the table explains every asterisk in it.
  bool anyIncomplete = false;
  for (const ColumnTotal& total : facts.totals) {
    out += "<tr><th scope=\"row\">";
    AppendHtml(out, std::string_view(total.element));
    out += "</th><td class=\"title\">";
    AppendHtml(out, ColumnTitleOf(facts.variant, total.element));
    // The class attribute is left open here; the next line ends it, with or without the second
    // class that colours the amount.
    out += "</td><td class=\"amount";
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
  // Taken from the counters and not from the size of the findings list, which can be shorter than
  // what was found.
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

// The columns of rows the findings name, each once by its title in the book, in the order the
// findings first name them: one line below the table rather than a title in every row of it.
void AppendColumnsNamed(std::string& out, const FileInspection& inspection) {
  // A vector searched from the start keeps the order of first naming, which a sorted set would
  // lose: findings in K_9, K_8 and K_9 again give K_9, then K_8.
  std::vector<std::string> named;
  for (const FileFinding& f : inspection.findings) {
    // Row 0 means that the finding lies in no row, so its element is not a column of the book.
    if (f.row == 0) continue;
    std::string element = Utf16ToUtf8(f.element);
    // An element without a title would add nothing to the line that its cell in the table does not
    // already say.
    if (ColumnTitleOf(inspection.facts.variant, element).empty()) continue;
    if (std::find(named.begin(), named.end(), element) == named.end())
      named.push_back(std::move(element));
  }
  // Without this return the paragraph would hold nothing but its closing full stop.
  if (named.empty()) return;
  out += "<p class=\"note columns-named\">";
  for (std::size_t i = 0; i < named.size(); ++i) {
    if (i > 0) out += "; ";
    AppendColumnName(out, inspection.facts.variant, named[i]);
  }
  out += ".</p>\n";
}

void AppendFindings(std::string& out, const FileInspection& inspection) {
  const std::int64_t all = inspection.schemaFindings + inspection.otherFindings;
  // The section depends on the findings kept, not on the counters; with none kept, the verdict
  // alone tells how many there were.
  if (inspection.findings.empty()) return;
  out +=
      "<section class=\"findings\">\n<h2>Uwagi</h2>\n<table>\n<thead><tr>"
      "<th scope=\"col\" class=\"line\">Linia</th><th scope=\"col\" class=\"row\">"
      "Wiersz (K_1)</th><th scope=\"col\" class=\"element\">Element</th>"
      "<th scope=\"col\" class=\"value\">Wartość</th><th scope=\"col\">Problem</th>"
      "</tr></thead>\n<tbody>\n";
  for (const FileFinding& f : inspection.findings) {
    out += "<tr><td class=\"line\">";
    // A line number of 0 means that the line is not known.
    out += f.line > 0 ? std::to_string(f.line) : "—";
    out += "</td><td class=\"row\">";
    // Row 12 whose K_1 is "15" shows as "12 (15)", and as "12" when K_1 is empty; a finding
    // outside the rows gets a dash.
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
    // The element, the value and the problem can quote the file, so each is escaped; a stray "<"
    // in a value would otherwise break the table.
    AppendHtml(out, f.element);
    out += "</td><td class=\"value\">";
    AppendHtml(out, f.value);
    out += "</td><td>";
    AppendHtml(out, f.problem);
    out += "</td></tr>\n";
  }
  out += "</tbody>\n</table>\n";
  // Made signed to match the counters, so that the comparison and the subtraction below do not mix
  // signed and unsigned numbers.
  const auto kept = static_cast<std::int64_t>(inspection.findings.size());
  // With 25 findings counted and 10 kept, the line says that 15 more follow.
  if (all > kept) {
    out += "<p class=\"note more\">… i ";
    out += CountText(all - kept);
    out += " dalszych.</p>\n";
  }
  AppendColumnsNamed(out, inspection);
  out += "</section>\n";
}

void AppendChart(std::string& out, const FileFacts& facts) {
  // The revenue record has no costs: its chart is of revenue alone.
  ChartColumns columns;
  // An empty costs name means that there are no costs. The heading and the note test for it, and
  // the same pair goes to MonthChartSvg, so all three speak of the same columns.
  if (facts.revenueRecord()) columns = {"K_8", ""};
  out += "<section class=\"chart\">\n<h2>Przychód (";
  out += columns.revenue;
  if (!columns.costs.empty()) {
    out += ") i koszty (";
    out += columns.costs;
  }
  out += ") w miesiącach</h2>\n";
  // Without months the columns' note is left out together with the chart, and the heading stays
  // above the explanation.
  if (facts.months.empty()) {
    out += "<p class=\"note\">Żaden wiersz nie ma daty w K_2: nie ma czego pokazać.</p>\n";
  } else {
    // The columns by their titles, and the month each row counts in.
    out += "<p class=\"note columns-named\">";
    AppendColumnName(out, facts.variant, columns.revenue);
    if (!columns.costs.empty()) {
      out += "; ";
      AppendColumnName(out, facts.variant, columns.costs);
    }
    out += "; miesiąc według ";
    AppendColumnName(out, facts.variant, "K_2");
    out += ".</p>\n";
    out += MonthChartSvg(facts.months, columns);
    // Exactly kMonthsPerBand months still fit in one band and need no explanation; one month more
    // starts a second.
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

// Touches no file: the page is returned as UTF-8 text, matching the charset it declares, and
// saving it is left to the caller.
std::string SummaryPage(const FileInspection& inspection, const std::u16string& fileName) {
  const FileFacts& facts = inspection.facts;
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"pl\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
  out += "Podsumowanie ";
  out += StructureName(facts);
  out += ": ";
  // Escaped here and again in the header below, since a file name may hold "&" or, on some
  // systems, "<".
  AppendHtml(out, fileName);
  out += "</title>\n<style>\n";
  // Goes in unescaped because HTML does not decode character references inside a style element;
  // for the same reason the text must never contain that element's closing tag.
  out += kStyle;
  out += "</style>\n</head>\n<body>\n<header>\n<h1>Podsumowanie pliku ";
  out += StructureName(facts);
  out += "</h1>\n";
  out += "<p class=\"file\">";
  AppendHtml(out, fileName);
  out += "</p>\n</header>\n<main>\n";
  AppendVerdict(out, inspection);
  // The order of calls matters in this branch: the facts and the rates are the two cells of the
  // grid, left and right, and the note comes after the grid is closed, or it would become a third
  // cell under the facts.
  if (facts.revenueRecord()) {
    // Its one amount column is summed in the table of rates.
    out += "<div class=\"columns rates-beside\">\n";
    AppendFacts(out, facts);
    AppendRateTable(out, facts);
    out += "</div>\n";
    AppendRateNote(out, facts);
  } else {
    // AppendFacts makes its own grid for a ledger, so no wrapper is needed here.
    AppendFacts(out, facts);
    AppendTotals(out, facts);
  }
  // Findings and chart come last for both kinds of record; the findings may add nothing, while the
  // chart's section is always written.
  AppendFindings(out, inspection);
  AppendChart(out, facts);
  out += "</main>\n</body>\n</html>\n";
  return out;
}

}  // namespace ledgerix
