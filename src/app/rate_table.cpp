/*
 * Appends the summary page's table of rates, and the note that explains it, to the caller's HTML
 * string. AppendRateTable goes through facts.rates once, writing a row for each rate while it adds
 * up rows, revenue and lump sums, and then prints the totals from those sums. AppendRateNote scans
 * the same rates again with the same two conditions, so the note explains exactly the "*" and "**"
 * marks that the table shows.
 */
#include "app/rate_table.h"

#include <cstdint>
#include <string_view>

#include "app/column_titles.h"
#include "app/page_text.h"
#include "rules/grosze.h"

namespace ledgerix {

namespace {

// "12,5%": the rate as the schema lists it, with a decimal comma.
std::string RateText(std::string_view rate) {
  std::string out;
  for (const char c : rate) out.push_back(c == '.' ? ',' : c);
  out += '%';
  return out;
}

// An incomplete amount is marked twice: by class, which the page's style colours, and by the text
// whose asterisk AppendRateNote explains.
void AppendAmountCell(std::string& out, Grosze amount, bool incomplete) {
  out += incomplete ? "<td class=\"amount incomplete\">" : "<td class=\"amount\">";
  out += ZlotyText(amount);
  if (incomplete) out += " (niepełna*)";
  out += "</td>";
}

}  // namespace

void AppendRateTable(std::string& out, const FileFacts& facts) {
  out += "<section class=\"rates\">\n<h2>Przychód i ryczałt według stawek</h2>\n";
  if (facts.rates.empty()) {
    out += "<p class=\"note\">Plik nie ma wierszy: nie ma czego pokazać.</p>\n</section>\n";
    return;
  }
  out +=
      "<table>\n<thead><tr><th scope=\"col\">Stawka (K_9)</th><th scope=\"col\" "
      "class=\"amount\">Wiersze</th><th scope=\"col\" class=\"amount\">Przychód (K_8)</th>"
      "<th scope=\"col\" class=\"amount\">Ryczałt</th></tr></thead>\n"
      "<tbody>\n";
  std::int64_t rows = 0;
  Grosze revenue = 0, lumpSum = 0;
  bool incomplete = false, offTheList = false;
  for (const RateTotal& rate : facts.rates) {
    rows += rate.rows;
    revenue += rate.revenue;
    incomplete = incomplete || rate.incomplete;
    // An empty rate text stands for revenue at a rate off the schema's list.
    const bool listed = !rate.rate.empty();
    out += listed ? "<tr class=\"rate\"><th scope=\"row\">"
                  : "<tr class=\"off-list\"><th scope=\"row\">";
    out += listed ? RateText(rate.rate) : "spoza listy";
    out += "</th><td class=\"amount\">";
    out += CountText(rate.rows);
    out += "</td>";
    AppendAmountCell(out, rate.revenue, rate.incomplete);
    if (listed) {
      // Each rate is rounded by itself and the total adds the rounded amounts, so the printed
      // column adds up. Two rates giving 0.5 grosz each add 1 + 1 = 2 grosze, where rounding their
      // sum once would give 1.
      const Grosze lump = AtRate(rate.revenue, rate.basisPoints);
      lumpSum += lump;
      AppendAmountCell(out, lump, rate.incomplete);
    } else {
      // This revenue stays in the total of "K_8" but adds nothing to the lump sum, which is why
      // the total gets "**" below.
      offTheList = true;
      out += "<td class=\"amount\">—</td>";
    }
    out += "</tr>\n";
  }
  out += "<tr class=\"sum\"><th scope=\"row\">Razem</th><td class=\"amount\">";
  out += CountText(rows);
  out += "</td>";
  AppendAmountCell(out, revenue, incomplete);
  // A revenue that is not all known gives a lump sum that is not either.
  AppendAmountCell(out, lumpSum, incomplete);
  // Must directly follow the lump sum's cell: the 5 is the length of the closing tag that
  // AppendAmountCell has just written, so an ending "(niepełna*)" becomes "(niepełna*)**".
  if (offTheList) out.insert(out.size() - 5, "**");  // before "</td>"
  out += "</tr>\n</tbody>\n</table>\n</section>\n";
}

void AppendRateNote(std::string& out, const FileFacts& facts) {
  bool incomplete = false, offTheList = false;
  // With no rates both flags stay false and the note keeps only its general part.
  for (const RateTotal& rate : facts.rates) {
    incomplete = incomplete || rate.incomplete;
    offTheList = offTheList || rate.rate.empty();
  }
  out += "<p class=\"note rates-note\">";
  AppendColumnName(out, facts.variant, "K_9");
  out += "; ";
  AppendColumnName(out, facts.variant, "K_8");
  // Rounded as AtRate rounds: half a grosz and more away from zero.
  out +=
      ". Ryczałt: przychód razy stawka, zaokrąglony do grosza (pół grosza i więcej w górę), "
      "przed odliczeniami i przed zaokrągleniem do pełnych złotych; to nie jest podatek do "
      "zapłaty.";
  if (incomplete) {
    out += " * Niepełna: któraś wartość K_8 nie jest kwotą; pokazana jest suma pozostałych.";
  }
  if (offTheList) {
    out += " ** Bez przychodu ze stawką spoza listy (lub bez stawki), której schemat nie zna.";
  }
  out += "</p>\n";
}

}  // namespace ledgerix
