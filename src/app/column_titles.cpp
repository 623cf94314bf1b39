/*
 * Finds the title of a column from a form variant and an element name, and writes the two together
 * as HTML. Everything reads one constant table; nothing is built or changed at run time, so there
 * is no order of calls to keep. AppendColumnName gets its title through ColumnTitleOf, and an
 * empty title is the sign between them that the pair is unknown. ColumnTitles hands out the same
 * table whole.
 */
#include "app/column_titles.h"

#include "app/page_text.h"
#include "inspect/file_check.h"

namespace ledgerix {

namespace {

// The table names the revenue record by its variant number.
static_assert(kRevenueRecordVariant == 4);

// The key is variant and element together, because a name changes meaning between variants: K_5 is
// the contractor's address in 1 and 2 but the KSeF number in 4. Where a variant splits a column,
// only the parts have entries, as K_16A and K_16B in 2 and 3. A pair must occur once, since the
// lookup stops at the first match and a second entry would not be found.
constexpr ColumnTitle kTitles[] = {
    {1, "K_1", "Lp."},
    {1, "K_2", "Data zdarzenia gospodarczego"},
    {1, "K_3", "Nr dowodu księgowego"},
    {1, "K_4", "Kontrahent - imię i nazwisko (firma)"},
    {1, "K_5", "Kontrahent- adres"},
    {1, "K_6", "Opis zdarzenia gospodarczego"},
    {1, "K_7", "Wartość sprzedanych towarów i usług"},
    {1, "K_8", "Pozostałe przychody"},
    {1, "K_9", "Razem przychód (7+8)"},
    {1, "K_10", "Zakup towarów handlowych i materiałów wg cen zakupu"},
    {1, "K_11", "Koszty uboczne zakupu"},
    {1, "K_12", "Wynagrodzenia w gotówce i w naturze"},
    {1, "K_13", "Pozostałe wydatki"},
    {1, "K_14", "Razem wydatki (12+13)"},
    {1, "K_15", "Pole wolne"},
    {1, "K_16", "Uwagi"},
    {2, "K_1", "Lp."},
    {2, "K_2", "Data zdarzenia gospodarczego"},
    {2, "K_3", "Nr dowodu księgowego"},
    {2, "K_4", "Kontrahent - imię i nazwisko (firma)"},
    {2, "K_5", "Kontrahent- adres"},
    {2, "K_6", "Opis zdarzenia gospodarczego"},
    {2, "K_7", "Wartość sprzedanych towarów i usług"},
    {2, "K_8", "Pozostałe przychody"},
    {2, "K_9", "Razem przychód (7+8)"},
    {2, "K_10", "Zakup towarów handlowych i materiałów wg cen zakupu"},
    {2, "K_11", "Koszty uboczne zakupu"},
    {2, "K_12", "Wynagrodzenia w gotówce i w naturze"},
    {2, "K_13", "Pozostałe wydatki"},
    {2, "K_14", "Razem wydatki (12+13)"},
    {2, "K_15", "Pole wolne"},
    {2, "K_16A",
     "Koszty działalności badawczo-rozwojowej, o których mowa w art. 26e ustawy o podatku "
     "dochodowym - opis kosztu"},
    {2, "K_16B",
     "Koszty działalności badawczo-rozwojowej, o których mowa w art. 26e ustawy o podatku "
     "dochodowym - wartość"},
    {2, "K_17", "Uwagi"},
    {3, "K_1", "Lp."},
    {3, "K_2", "Data zdarzenia gospodarczego"},
    {3, "K_3A", "Nr dowodu księgowego"},
    {3, "K_3B",
     "Numer identyfikujący fakturę wystawioną przy użyciu Krajowego Systemu e-Faktur (numer KSeF)"},
    {3, "K_4A", "Kod kraju nadania identyfikatora podatkowego"},
    {3, "K_4B", "Numer identyfikacji podatkowej kontrahenta"},
    {3, "K_5A", "Kontrahent - imię i nazwisko (firma)"},
    {3, "K_5B", "Kontrahent - adres"},
    {3, "K_6", "Opis zdarzenia gospodarczego"},
    {3, "K_7", "Wartość sprzedanych towarów i usług w PLN"},
    {3, "K_8", "Pozostałe przychody w PLN"},
    {3, "K_9", "Razem przychód w PLN (K_7 + K_8)"},
    {3, "K_9A",
     "Przychód dla rolników prowadzących działalność gospodarczą w PLN (§ 2 ust. 2 "
     "rozporządzenia)"},
    {3, "K_10", "Zakup towarów handlowych i materiałów wg cen zakupu w PLN"},
    {3, "K_11", "Koszty uboczne zakupu w PLN"},
    {3, "K_12", "Wynagrodzenia w gotówce i w naturze w PLN"},
    {3, "K_13", "Pozostałe wydatki w PLN"},
    {3, "K_14", "Razem wydatki (12+13) w PLN"},
    {3, "K_14A",
     "Wydatki (koszty) dla rolników prowadzących działalność gospodarczą w PLN (§ 2 ust. 2 "
     "rozporządzenia)"},
    {3, "K_15", "Pole wolne w PLN"},
    {3, "K_16A",
     "Koszty działalności badawczo-rozwojowej, o których mowa w art. 26e ustawy o podatku "
     "dochodowym - opis kosztu"},
    {3, "K_16B",
     "Koszty działalności badawczo-rozwojowej, o których mowa w art. 26e ustawy o podatku "
     "dochodowym - wartość w PLN"},
    {3, "K_17", "Uwagi"},
    {4, "K_1", "Lp."},
    {4, "K_2", "Data wpisu"},
    {4, "K_3", "Data uzyskania przychodu"},
    {4, "K_4", "Numer dowodu, na podstawie którego dokonano wpisu"},
    {4, "K_5",
     "Numer identyfikujący fakturę wystawioną przy użyciu Krajowego Systemu e-Faktur (numer KSeF)"},
    {4, "K_6", "Kod kraju nadania identyfikatora podatkowego"},
    {4, "K_7", "Numer identyfikacji podatkowej kontrahenta"},
    {4, "K_8", "Kwota przychodu w PLN"},
    {4, "K_9", "Stawka podatku dla kwoty przychodu"},
    {4, "K_10", "Uwagi"},
};

}  // namespace

// The span refers to the constant table itself, so it stays valid for the whole run.
std::span<const ColumnTitle> ColumnTitles() {
  return kTitles;
}

std::string_view ColumnTitleOf(int variant, std::string_view element) {
  // Names are compared whole, so K_1 does not match K_10, and K_3 in variant 3 finds nothing
  // because only K_3A and K_3B are there.
  for (const ColumnTitle& title : kTitles) {
    if (title.variant == variant && title.element == element) return title.title;
  }
  return std::string_view();
}

void AppendColumnName(std::string& out, int variant, std::string_view element) {
  // The element is written before the lookup, so an unknown one still appears by its name. For K_9
  // in variant 1 the result is K_9 (Razem przychód (7+8)), the title keeping its own brackets.
  AppendHtml(out, element);
  const std::string_view title = ColumnTitleOf(variant, element);
  if (title.empty()) return;
  out += " (";
  AppendHtml(out, title);
  out += ')';
}

}  // namespace ledgerix
