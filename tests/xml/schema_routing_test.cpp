// How the run of rows is dealt to the two validators, and how each numbers its rows back.
#include "xml/schema_routing.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace ledgerix {
namespace {

// Each validator numbers the rows it was given as the document does, for any size of share,
// however the run ends, and for the rows after it (which only the first validator is given).
TEST(SchemaRouting, RowsDealtInSharesAreNumberedAsInTheDocument) {
  for (const std::size_t shareRows : {std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
    for (const std::int64_t runRows : {0, 1, 5, 6, 7}) {
      SCOPED_TRACE(testing::Message() << "shares of " << shareRows << ", " << runRows << " rows");
      std::array<std::int64_t, 2> given{0, 0};
      std::array<std::vector<std::int64_t>, 2> seen;  // the document's rows each was given
      for (std::int64_t index = 0; index < runRows; ++index) {
        const int share = ShareOf(index, shareRows);
        ++given[static_cast<std::size_t>(share)];
        seen[static_cast<std::size_t>(share)].push_back(index + 1);
      }
      for (const int share : {0, 1}) {
        const auto& rows = seen[static_cast<std::size_t>(share)];
        for (std::size_t local = 1; local <= rows.size(); ++local) {
          const auto l = static_cast<std::int64_t>(local);
          EXPECT_EQ(DocumentRow(l, share, shareRows, -1, 0), rows[local - 1]);  // while it runs
          EXPECT_EQ(
              DocumentRow(l, share, shareRows, given[static_cast<std::size_t>(share)], runRows),
              rows[local - 1]);
        }
      }
      // Two rows after the run.
      for (const std::int64_t after : {1, 2}) {
        EXPECT_EQ(DocumentRow(given[0] + after, 0, shareRows, given[0], runRows), runRows + after);
      }
    }
  }
}

}  // namespace
}  // namespace ledgerix
