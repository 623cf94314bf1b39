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

// `count` months from January 2024 on, revenue and costs of each different and above zero.
std::vector<MonthTotals> SampleMonths(std::size_t count);

}  // namespace ledgerix::testing_support
