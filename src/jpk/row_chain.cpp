/*
 * Checks that row numbers run on where one stretch of rows ends and the next begins, whatever
 * order the two are reported in. Whichever side arrives first waits in a list; the other finds it
 * by row position, removes it and has the pair compared. One mutex covers the whole exchange.
 */
#include "jpk/row_chain.h"

#include <algorithm>

#include "base/unicode.h"

namespace ledgerix {

std::u16string ChainProblem(std::int64_t previous) {
  std::u16string problem = u"K_1 nie następuje po ";
  problem += Utf8ToUtf16(std::to_string(previous));
  problem += u" (poprzedni wiersz)";
  return problem;
}

void RowChain::Begins(Head head) {
  const std::lock_guard<std::mutex> lock(mutex_);
  for (std::size_t i = 0; i < tails_.size(); ++i) {
    if (tails_[i].nextRow == head.row) {
      Check(tails_[i], head);
      tails_.erase(tails_.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
  heads_.push_back(std::move(head));
}

void RowChain::Ends(Tail tail) {
  const std::lock_guard<std::mutex> lock(mutex_);
  for (std::size_t i = 0; i < heads_.size(); ++i) {
    if (heads_[i].row == tail.nextRow) {
      Check(tail, heads_[i]);
      heads_.erase(heads_.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
  tails_.push_back(tail);
}

// Runs under the caller's lock. After 7 only 8 passes; after the largest 64-bit number nothing
// does, as the addition overflows.
void RowChain::Check(const Tail& tail, Head& head) {
  std::int64_t expected = 0;
  if (!tail.chain || !head.number) return;
  if (!__builtin_add_overflow(tail.previous, 1, &expected) && head.value == expected) return;
  ++count_;
  // The pairs meet in no particular order: the first in document order are kept.
  const auto at =
      std::upper_bound(kept_.begin(), kept_.end(), head.row,
                       [](std::int64_t row, const auto& kept) { return row < kept.first; });
  // Already counted, but too late in the document to be kept. With room for two and rows 10 and 40
  // kept, row 20 pushes 40 out, while row 50 stops here.
  if (kept_.size() >= keep_ && at == kept_.end()) return;
  FileFinding f;
  f.section = u"PKPIRWiersz";
  f.row = head.row;
  f.k1 = head.k1;
  f.element = u"K_1";
  f.value = std::move(head.k1);
  f.problem = ChainProblem(tail.previous);
  kept_.emplace(at, head.row, std::move(f));
  if (kept_.size() > keep_) kept_.pop_back();
}

}  // namespace ledgerix
