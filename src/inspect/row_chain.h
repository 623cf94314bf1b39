#pragma once

// The numbering of the rows where the shares of the schema check's two validators meet.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "inspect/file_check.h"

namespace ledgerix {

// "K_1" rises by one from row to row. Each follower of a FileCheck checks that within each run of
// consecutive rows it sees (a segment: one share, or the rows after the run of rows); where a
// segment ends and the next begins, the two sides arrive here, each from its own thread, in any
// order, and are checked as soon as both are in.
//
// Sides wait only until their partner arrives. The validators cannot drift apart by more than
// the few blocks their queues hold, so few sides ever wait, whatever the document's size. The
// first row's head and the last row's tail have no partner and are never checked.
class RowChain {
 public:
  // The first row of a segment: its number in the document, and its "K_1" when that is a whole
  // number (`k1` as a finding shows it); the rows' element ("PKPIRWiersz", "EWPWiersz"), static
  // text.
  struct Head {
    std::int64_t row = 0;
    bool number = false;
    std::int64_t value = 0;
    std::u16string k1;
    std::u16string_view section;
  };
  // The end of a segment: the row after its last, and whether the last row's "K_1" was a whole
  // number continuing the chain, with its value.
  struct Tail {
    std::int64_t nextRow = 0;
    bool chain = false;
    std::int64_t previous = 0;
  };

  explicit RowChain(std::size_t keep) : keep_(keep) {}

  // Either thread.
  void Begins(Head head);
  void Ends(Tail tail);

  // Once both followers have ended: the findings kept (the first in document order, with the
  // number of the row each lies in), and how many there are in all.
  const std::vector<std::pair<std::int64_t, FileFinding>>& kept() const { return kept_; }
  std::int64_t count() const { return count_; }

 private:
  // REQUIRES: mutex_ held.
  void Check(const Tail& tail, Head& head);

  const std::size_t keep_;
  std::mutex mutex_;  // guards all below
  std::vector<Head> heads_;
  std::vector<Tail> tails_;
  std::vector<std::pair<std::int64_t, FileFinding>> kept_;  // by row
  std::int64_t count_ = 0;
};

}  // namespace ledgerix
