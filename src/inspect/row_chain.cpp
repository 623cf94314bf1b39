/*
 * Joins the end of one segment of rows to the start of the next by row number. Begins and Ends
 * mirror each other: under the mutex, each checks and removes a waiting partner or leaves its own
 * side waiting, so the later arrival runs Check.
 */
#include "inspect/row_chain.h"

#include <algorithm>
#include <optional>

#include "rules/consistency.h"

namespace ledgerix {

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

void RowChain::Check(const Tail& tail, Head& head) {
  if (!tail.chain || !head.number) return;
  const std::optional<Breach> breach = NumberingRule(tail.previous, head.value);
  if (!breach) return;
  ++count_;
  // The pairs meet in no particular order: the first in document order are kept.
  const auto at =
      std::upper_bound(kept_.begin(), kept_.end(), head.row,
                       [](std::int64_t row, const auto& kept) { return row < kept.first; });
  // The breach is already counted, so count_ may exceed what is kept. With keep_ 2 and rows 10 and
  // 40 kept, row 50 stops here, while row 25 goes in and pushes 40 out.
  if (kept_.size() >= keep_ && at == kept_.end()) return;
  FileFinding f;
  f.section = head.section;
  f.row = head.row;
  // Copied here because the move into the value below empties it.
  f.k1 = head.k1;
  f.element = u"K_1";
  f.value = std::move(head.k1);
  f.problem = BreachText(*breach);
  kept_.emplace(at, head.row, std::move(f));
  if (kept_.size() > keep_) kept_.pop_back();
}

}  // namespace ledgerix
