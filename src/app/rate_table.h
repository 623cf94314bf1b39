#pragma once

// The revenue record's revenue at each rate of "K_9", with the lump sum each rate gives before
// deductions: a section of the summary page.

#include <string>

#include "inspect/file_check.h"

namespace ledgerix {

// Appends the section (UTF-8 HTML) for the rates of `facts` (a revenue record's): a row a rate
// with rows, in the schema's order, with its rows, its revenue ("K_8") and its lump sum (the
// revenue at the rate, rounded to the grosz as AtRate rounds), then the revenue at a rate off the
// schema's list (which has no lump sum), then the totals, the total of "K_8" among them.
void AppendRateTable(std::string& out, const FileFacts& facts);

// Appends the note that goes with the table: the columns by their titles, and what the lump sums
// are: what each rate gives of the revenue as written, before any deduction and before the tax is
// rounded to whole złoty; not the tax due.
void AppendRateNote(std::string& out, const FileFacts& facts);

}  // namespace ledgerix
