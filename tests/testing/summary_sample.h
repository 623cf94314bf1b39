#pragma once

// Inspections filled by hand for the tests of the summary page.

#include <cstddef>
#include <vector>

#include "inspect/file_inspection.h"

namespace ledgerix::testing_support {

// A year's ledger of form variant 3 as a small firm keeps it: twelve months of 2024 (March's
// costs a correction below zero), the amount columns of the variant, ten findings kept of
// thirteen.
FileInspection SampleInspection();

// A year's revenue record (JPK_EWP(4)) of a lump-sum taxpayer: revenue alone in twelve months of
// 2024, rows at every rate of the schema's list and at one off it, ten findings kept of twelve.
FileInspection SampleRevenueRecordInspection();

// `count` months from January 2024 on, revenue and costs of each different and above zero.
std::vector<MonthTotals> SampleMonths(std::size_t count);

}  // namespace ledgerix::testing_support
