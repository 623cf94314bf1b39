/*
 * Passes strings through a circular buffer under one mutex: Put fills the slot count_ places after
 * first_, and Take empties first_ and moves it on. Both sides sleep on changed_, and the calls
 * that end the exchange set their flag under the lock before notifying, so that a sleeper cannot
 * miss it.
 */
#include "base/concurrency/block_queue.h"

#include <algorithm>
#include <utility>

namespace ledgerix::concurrency {

BlockQueue::BlockQueue(std::size_t depth, std::size_t reserve, std::size_t wakeAt)
    : wakeAt_(std::clamp<std::size_t>(wakeAt, 1, std::max<std::size_t>(depth, 2))),
      ring_(std::max<std::size_t>(depth, 2)) {
  for (std::string& slot : ring_) slot.reserve(reserve);
}

bool BlockQueue::Put(std::string& block) {
  bool handed = false;
  bool wake = false;
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return count_ < ring_.size() || stopped_; });
    if (error_) std::rethrow_exception(error_);
    if (!stopped_) {
      // With 3 slots, first_ 2 and count_ 2, the block goes into slot 1.
      std::swap(block, ring_[(first_ + count_) % ring_.size()]);
      ++count_;
      handed = true;
      wake = count_ >= wakeAt_;
    }
  }
  if (wake) changed_.notify_all();
  // Clears the old bytes that came with the swapped storage, or the block itself when it was
  // dropped.
  block.clear();
  return handed;
}

void BlockQueue::Close() {
  {
    const std::lock_guard lock(mutex_);
    closed_ = true;
  }
  changed_.notify_all();
}

void BlockQueue::Abandon() {
  {
    const std::lock_guard lock(mutex_);
    abandoned_ = true;
    count_ = 0;
  }
  changed_.notify_all();
}

BlockQueue::Taken BlockQueue::Take(std::string& block) {
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return count_ > 0 || closed_ || abandoned_; });
    if (abandoned_) return Taken::kAbandoned;
    // An empty ring here means closed; a closed queue with blocks waiting still hands them out.
    if (count_ == 0) return Taken::kEnd;
    std::swap(block, ring_[first_]);
    first_ = (first_ + 1) % ring_.size();
    --count_;
  }
  // A producer waiting for room goes on at once.
  changed_.notify_all();
  return Taken::kBlock;
}

void BlockQueue::Stop() {
  {
    const std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  changed_.notify_all();
}

void BlockQueue::Fail(std::exception_ptr error) {
  {
    const std::lock_guard lock(mutex_);
    stopped_ = true;
    // The first error stays; a later one is dropped.
    if (!error_) error_ = std::move(error);
  }
  changed_.notify_all();
}

bool BlockQueue::Abandoned() const {
  const std::lock_guard lock(mutex_);
  return abandoned_;
}

}  // namespace ledgerix::concurrency
