#include "dbf/merge_ahead.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <utility>

namespace ledgerix::dbf {

MergeAhead::MergeAhead(RecordSort& sort, std::size_t recordLength)
    : sort_(sort),
      recordLength_(recordLength),
      perBatch_(std::max<std::size_t>(1, kBatchBytes / std::max<std::size_t>(1, recordLength))) {
  for (Batch& batch : batches_) {
    batch.records.resize(perBatch_ * recordLength_);
    batch.slots.resize(perBatch_);
  }
}

MergeAhead::~MergeAhead() {
  Stop();
}

void MergeAhead::Stop() {
  if (thread_.joinable()) {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  stop_ = false;
  for (Batch& batch : batches_) {
    batch.count = 0;
    batch.last = false;
    batch.error = nullptr;
    batch.ready = false;
  }
  current_ = 0;
  taken_ = false;
  place_ = 0;
}

void MergeAhead::Fill(Batch& batch, bool& started) {
  batch.count = 0;
  batch.last = false;
  batch.error = nullptr;
  try {
    while (batch.count < perBatch_) {
      const bool found = started ? sort_.Next() : sort_.First();
      started = true;
      if (!found) {
        batch.last = true;
        break;
      }
      std::memcpy(batch.records.data() + batch.count * recordLength_, sort_.record(),
                  recordLength_);
      batch.slots[batch.count] = sort_.slot();
      ++batch.count;
    }
  } catch (...) {
    batch.error = std::current_exception();
    batch.last = true;
  }
}

void MergeAhead::Merge() {
  bool started = false;
  for (std::size_t i = 0;; i = (i + 1) % kBatches) {
    Batch& batch = batches_[i];
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return stop_ || !batch.ready; });
      if (stop_) return;
    }
    Fill(batch, started);
    {
      std::lock_guard lock(mutex_);
      batch.ready = true;
    }
    changed_.notify_all();
    if (batch.last) return;
  }
}

bool MergeAhead::First() {
  Stop();
  if (!direct_) {
    try {
      thread_ = std::thread([this] { Merge(); });
    } catch (const std::system_error&) {
      direct_ = true;
    }
  }
  directStarted_ = false;
  return Show();
}

bool MergeAhead::Next() {
  ++place_;
  return Show();
}

bool MergeAhead::Show() {
  for (;;) {
    Batch& batch = batches_[current_];
    if (!taken_) {
      if (direct_) {
        Fill(batch, directStarted_);
      } else {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return batch.ready; });
      }
      taken_ = true;
      place_ = 0;
    }
    if (place_ < batch.count) {
      record_ = batch.records.data() + place_ * recordLength_;
      slot_ = batch.slots[place_];
      return true;
    }
    if (batch.last) {
      record_ = nullptr;
      place_ = batch.count;
      if (batch.error) std::rethrow_exception(std::exchange(batch.error, nullptr));
      return false;
    }
    if (!direct_) {
      {
        std::lock_guard lock(mutex_);
        batch.ready = false;
      }
      changed_.notify_all();
    }
    taken_ = false;
    current_ = (current_ + 1) % kBatches;
  }
}

}  // namespace ledgerix::dbf
