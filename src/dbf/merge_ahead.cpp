#include "dbf/merge_ahead.h"

#include <algorithm>

namespace ledgerix::dbf {

MergeAhead::MergeAhead(RecordSort& sort, std::size_t recordLength)
    : sort_(sort),
      recordLength_(recordLength),
      perBatch_(std::max<std::size_t>(1, kBatchBytes / std::max<std::size_t>(1, recordLength))),
      batches_([this](Batch& batch) { return Fill(batch); }) {
  batches_.ForEach([&](Batch& batch) {
    batch.records.resize(perBatch_ * recordLength_ + RecordSort::kCopySlack);
    batch.slots.resize(perBatch_);
  });
}

// An error of the merge ends the batch with the rows copied before it; the ring gives the batch
// out, then the error.
bool MergeAhead::Fill(Batch& batch) {
  batch.count = 0;
  while (batch.count < perBatch_) {
    const bool found = started_ ? sort_.Next() : sort_.First();
    started_ = true;
    if (!found) return false;
    sort_.CopyRecord(batch.records.data() + batch.count * recordLength_);
    batch.slots[batch.count] = sort_.slot();
    ++batch.count;
  }
  return true;
}

bool MergeAhead::First() {
  batches_.Stop();
  started_ = false;
  current_ = nullptr;
  batches_.Start();
  place_ = 0;
  return Show();
}

bool MergeAhead::Next() {
  ++place_;
  return Show();
}

bool MergeAhead::Show() {
  for (;;) {
    if (current_ != nullptr && place_ < current_->count) {
      record_ = current_->records.data() + place_ * recordLength_;
      slot_ = current_->slots[place_];
      return true;
    }
    // Past the batch: no row stands until the next one comes (Take raises the error of the
    // merge where the rows before it end).
    record_ = nullptr;
    Batch* next = batches_.Take();
    if (next == nullptr) return false;
    current_ = next;
    place_ = 0;
  }
}

}  // namespace ledgerix::dbf
