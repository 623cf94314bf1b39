#pragma once

// The titles of a row's columns as the book heads them, for the pages that name a column: taken
// from the schema's own documentation of each element (xsd:documentation of K_1, K_2, ... of
// "PKPIRWiersz" and "EWPWiersz"), copied here once. A copy rather than a reading of the schemas
// at build time: the schemas of a namespace never change, the copy is greppable and reviewed
// like any text a page shows, and no build step has to parse XML Schema; the tests hold the
// copy to the schemas compiled into the program, element by element, so neither can drift.
//
// The title is the documentation with its white space collapsed, as the book heads the column:
// without the group the book sets above it ("Przychód - ", "Wydatki (koszty) - "), its first
// letter then capitalised ("Przychód - wartość sprzedanych towarów i usług" is "Wartość
// sprzedanych towarów i usług"); a documentation that goes on to explain the column in
// sentences (over 200 characters: the revenue record's "K_10") gives only its head, before the
// first " - " ("Uwagi").

#include <span>
#include <string>
#include <string_view>

namespace ledgerix {

struct ColumnTitle {
  int variant;  // 1 to 3 of JPK_PKPIR, kRevenueRecordVariant (4) for JPK_EWP(4)
  std::string_view element;
  std::string_view title;  // UTF-8
};

// Every element "K_..." of the rows of each form variant, in schema order.
std::span<const ColumnTitle> ColumnTitles();

// The title of `element` in the rows of `variant`; empty when it has none.
std::string_view ColumnTitleOf(int variant, std::string_view element);

// Appends the element with its title beside it, as HTML: "K_8 (Kwota przychodu w PLN)"; the
// element alone when it has no title.
void AppendColumnName(std::string& out, int variant, std::string_view element);

}  // namespace ledgerix
