#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/concurrency/batch_ring.h"
#include "dbf/record_sort.h"

namespace ledgerix::dbf {

// The rows of a sort that merges scratch files, merged on a thread of their own a few batches
// ahead of the walk that reads them, so that merging and reading the merged rows share the
// cores. The rows are copied out of the sort into the batches; the memory is taken once.
class MergeAhead {
 public:
  // The records of one batch, at most (and one record at least).
  static constexpr std::size_t kBatchBytes = 128 << 10;

  // The sort must be sorted and outlive this. Nothing is merged before First.
  MergeAhead(RecordSort& sort, std::size_t recordLength);
  MergeAhead(const MergeAhead&) = delete;
  MergeAhead& operator=(const MergeAhead&) = delete;

  // Stands on the first row of the order (merging starts anew) or the next one; false past the
  // last row. Raise the error of the merge in the place of the row it failed at. The record's
  // bytes stay valid until the next call.
  bool First();
  bool Next();
  const char* record() const { return record_; }
  std::uint32_t slot() const { return slot_; }

 private:
  struct Batch {
    std::vector<char> records;
    std::vector<std::uint32_t> slots;
    std::size_t count = 0;
  };
  // Fills a batch from the sort; false when no row follows it.
  bool Fill(Batch& batch);
  // Stands on the row at the walk's place, taking the next batch where the current one ends.
  bool Show();

  RecordSort& sort_;
  const std::size_t recordLength_;
  const std::size_t perBatch_;
  bool started_ = false;      // the thread has asked the sort for its first row
  Batch* current_ = nullptr;  // the batch the walk reads
  std::size_t place_ = 0;     // the row in it
  const char* record_ = nullptr;
  std::uint32_t slot_ = 0;
  concurrency::BatchRing<Batch> batches_;  // last: its thread stops before the rest goes
};

}  // namespace ledgerix::dbf
