#include "base/concurrency/batch_ring.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/concurrency/thread_start.h"

namespace ledgerix::concurrency {
namespace {

using std::chrono::microseconds;

struct Numbers {
  std::vector<int> values;
};

// A source of the numbers 0 to `total` - 1 in batches of four, pausing `pause` a batch; the
// number `failsAt` (-1: none) raises an error in place of being filled, leaving the batch with
// the numbers before it.
struct Source {
  int total = 400;
  int failsAt = -1;
  microseconds pause{0};
  int next = 0;

  bool operator()(Numbers& batch) {
    batch.values.clear();
    for (int i = 0; i < 4 && next < total; ++i) {
      if (next == failsAt) throw std::runtime_error("number " + std::to_string(next));
      batch.values.push_back(next++);
    }
    std::this_thread::sleep_for(pause);
    return next < total;
  }
};

// Reads the ring to its end, pausing `pause` a batch: the numbers read, in order, and the error
// raised (empty when none). After an error the ring gives nullptr.
template <std::size_t kCount>
std::vector<int> ReadAll(BatchRing<Numbers, kCount>& ring, microseconds pause, std::string& error) {
  std::vector<int> read;
  error.clear();
  try {
    while (Numbers* batch = ring.Take()) {
      read.insert(read.end(), batch->values.begin(), batch->values.end());
      std::this_thread::sleep_for(pause);
    }
  } catch (const std::runtime_error& e) {
    error = e.what();
    EXPECT_EQ(ring.Take(), nullptr);
  }
  return read;
}

// The reader gets every number once, in order, whichever side is faster, however many batches
// are in flight and with no thread at all; an error of the filling comes after every number
// before it, from the batch it fell in as well, and a second round starts afresh.
template <std::size_t kCount>
void ReadsEveryBatchInOrderThenTheError(bool threads, int failsAt, microseconds fillPause,
                                        microseconds readPause) {
  SCOPED_TRACE(kCount);
  std::optional<RefuseThreads> refused;
  if (!threads) refused.emplace();
  Source source{400, failsAt, fillPause};
  BatchRing<Numbers, kCount> ring([&](Numbers& batch) { return source(batch); });
  for (int round = 0; round < 2; ++round) {
    source.next = 0;
    ring.Start();
    std::string error;
    const std::vector<int> read = ReadAll(ring, readPause, error);
    const int expected = failsAt >= 0 ? failsAt : source.total;
    ASSERT_EQ(read.size(), static_cast<std::size_t>(expected));
    for (int i = 0; i < expected; ++i) ASSERT_EQ(read[static_cast<std::size_t>(i)], i);
    EXPECT_EQ(error, failsAt >= 0 ? "number " + std::to_string(failsAt) : "");
  }
}

TEST(BatchRing, ReaderGetsEveryBatchInOrderThenTheErrorOfTheFilling) {
  const struct Case {
    const char* name;
    bool threads;
    int failsAt;
    microseconds fill, read;
  } kCases[] = {
      {"filled faster", true, -1, microseconds(0), microseconds(200)},
      {"read faster", true, -1, microseconds(200), microseconds(0)},
      {"as fast", true, -1, microseconds(50), microseconds(50)},
      {"no thread", false, -1, microseconds(0), microseconds(0)},
      {"fails in the first batch", true, 0, microseconds(0), microseconds(0)},
      {"fails within a batch, filled faster", true, 202, microseconds(0), microseconds(200)},
      {"fails at a batch's start, read faster", true, 200, microseconds(200), microseconds(0)},
      {"fails within a batch, no thread", false, 202, microseconds(0), microseconds(0)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ReadsEveryBatchInOrderThenTheError<2>(c.threads, c.failsAt, c.fill, c.read);
    ReadsEveryBatchInOrderThenTheError<3>(c.threads, c.failsAt, c.fill, c.read);
    ReadsEveryBatchInOrderThenTheError<5>(c.threads, c.failsAt, c.fill, c.read);
  }
}

// Stop, asked while the thread fills a batch, waits for that batch and fills none after it; a
// ring destroyed in the middle of the filling, or with an error not yet raised, stops the same.
TEST(BatchRing, StopWaitsForTheBatchUnderWayAndFillsNoMore) {
  std::atomic<int> started{0}, finished{0};
  std::atomic<bool> release{false};
  BatchRing<Numbers, 3> ring([&](Numbers& batch) {
    const int n = started.fetch_add(1);
    while (n == 1 && !release) std::this_thread::sleep_for(microseconds(100));
    batch.values.assign(1, n);
    finished.fetch_add(1);
    return true;
  });
  ring.Start();
  ASSERT_EQ(ring.Take()->values, std::vector<int>{0});
  while (started < 2) std::this_thread::yield();
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    release = true;
  });
  ring.Stop();  // the second batch is under way, and waits for the releaser
  EXPECT_TRUE(release);
  releaser.join();
  // Asked before or after the second batch is done, Stop leaves no batch half filled, and the
  // thread has nothing but the third to fill in the meantime.
  const int filled = finished;
  EXPECT_EQ(filled, started);
  EXPECT_GE(filled, 2);
  EXPECT_LE(filled, 3);
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(started, filled);

  for (const int failsAt : {-1, 2, 40}) {
    SCOPED_TRACE(failsAt);
    Source source{1 << 20, failsAt, microseconds(10)};
    BatchRing<Numbers, 3> destroyed([&](Numbers& batch) { return source(batch); });
    destroyed.Start();
    ASSERT_NE(destroyed.Take(), nullptr);
  }
}

}  // namespace
}  // namespace ledgerix::concurrency
