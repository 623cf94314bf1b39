#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "base/concurrency/thread_start.h"

namespace ledgerix::concurrency {

// Batches filled in turn on a thread of their own and taken in the same order by one reader,
// who keeps each batch until taking the next: the thread fills ahead while the reader works
// through a batch, and at most kCount batches are in flight. Where no thread can be started,
// the reader fills each batch itself as it takes it. The batches are made once and reused.
//
// An error raised by the filling ends it and travels with its batch: the reader gets the
// batches filled before, then the batch being filled, with what it holds (the filling leaves
// it whole: a row half made is not in it), and the error from the Take after that, once;
// nullptr follows. With no thread the reader sees the same.
template <class Batch, std::size_t kCount = 3>
class BatchRing {
  static_assert(kCount >= 2);

 public:
  // `fill` fills a batch and returns whether another batch follows it; it runs on the thread.
  explicit BatchRing(std::function<bool(Batch&)> fill) : fill_(std::move(fill)) {}
  ~BatchRing() { Stop(); }
  BatchRing(const BatchRing&) = delete;
  BatchRing& operator=(const BatchRing&) = delete;

  // Each batch, to set up before the first Start.
  template <class Setup>
  void ForEach(Setup setup) {
    for (Slot& slot : slots_) setup(slot.batch);
  }

  // Starts filling from the first batch, stopping the filling that ran before.
  void Start() {
    Stop();
    if (!direct_) {
      try {
        thread_ = StartThread([this] { Fill(); });
      } catch (const std::system_error&) {
        direct_ = true;
      }
    }
  }

  // Stops the thread after the batch it is filling; every batch is then free again, and an
  // error not yet raised is dropped.
  void Stop() {
    if (thread_.joinable()) {
      {
        std::lock_guard lock(mutex_);
        stop_ = true;
      }
      changed_.notify_all();
      thread_.join();
    }
    stop_ = false;
    for (Slot& slot : slots_) {
      slot.filled = slot.last = false;
      slot.error = nullptr;
    }
    current_ = 0;
    taken_ = false;
  }

  // The next batch once it is filled, giving the one taken before back to the thread; nullptr
  // after the batch whose filling said that none follows. Raises the error of the filling
  // after the batch it ended.
  Batch* Take() {
    if (taken_) {
      Slot& given = slots_[current_];
      if (given.last) {
        if (given.error) std::rethrow_exception(std::exchange(given.error, nullptr));
        return nullptr;
      }
      bool wake;
      {
        std::lock_guard lock(mutex_);
        given.filled = false;
        // A thread that fills faster than the reader reads waits for free batches. With three
        // batches or more it is woken once two are free rather than at each one, so that it
        // fills two in a go: waking a thread costs about as much as filling a small batch. One
        // batch is still ready then, and the thread, being faster, fills the next before the
        // reader is through with it.
        std::size_t ready = 0;
        for (const Slot& slot : slots_) ready += slot.filled ? 1 : 0;
        wake = kCount == 2 || ready + 2 <= kCount;
      }
      if (wake) changed_.notify_all();
      current_ = (current_ + 1) % kCount;
      taken_ = false;
    }
    Slot& slot = slots_[current_];
    if (direct_) {
      slot.last = !FillSlot(slot);
    } else {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return slot.filled; });
    }
    taken_ = true;
    return &slot.batch;
  }

 private:
  // What the two threads write lies on cache lines of its own: a line that both use passes
  // between the cores at every write.
  static constexpr std::size_t kLine = 64;
  struct alignas(kLine) Slot {
    Batch batch;
    bool filled = false;       // filled and not yet given back by the reader
    bool last = false;         // no batch follows
    std::exception_ptr error;  // what ended the filling in this batch
  };

  // Fills the slot's batch: whether another follows. An error is kept in the slot and ends
  // the filling.
  bool FillSlot(Slot& slot) {
    try {
      return fill_(slot.batch);
    } catch (...) {
      slot.error = std::current_exception();
      return false;
    }
  }

  void Fill() {
    for (std::size_t i = 0;; i = (i + 1) % kCount) {
      Slot& slot = slots_[i];
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stop_ || !slot.filled; });
        if (stop_) return;
      }
      const bool more = FillSlot(slot);
      {
        std::lock_guard lock(mutex_);
        slot.last = !more;
        slot.filled = true;
      }
      changed_.notify_all();
      if (!more) return;
    }
  }

  std::function<bool(Batch&)> fill_;
  std::array<Slot, kCount> slots_;
  alignas(kLine) std::mutex mutex_;
  std::condition_variable changed_;
  bool stop_ = false;
  std::thread thread_;
  bool direct_ = false;
  alignas(kLine) std::size_t current_ = 0;  // the batch the reader holds or waits for
  bool taken_ = false;                      // the reader holds it
};

}  // namespace ledgerix::concurrency
