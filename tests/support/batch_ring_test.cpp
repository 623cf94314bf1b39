#include "support/batch_ring.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <thread>
#include <vector>

namespace ledgerix {
namespace {

struct Numbers {
  std::vector<int> values;
};

// Fills batches of four consecutive numbers up to `count`, pausing `fillPause` a batch; the
// reader pauses `readPause` a batch and gets every number once, in order, whichever side is
// faster and however many batches are in flight.
template <std::size_t kCount>
void ReadsEveryBatchInOrder(std::chrono::microseconds fillPause,
                            std::chrono::microseconds readPause) {
  constexpr int kTotal = 400;
  int next = 0;
  BatchRing<Numbers, kCount> ring([&](Numbers& batch) {
    batch.values.clear();
    for (int i = 0; i < 4 && next < kTotal; ++i) batch.values.push_back(next++);
    std::this_thread::sleep_for(fillPause);
    return next < kTotal;
  });
  for (int round = 0; round < 2; ++round) {
    next = 0;
    ring.Start();
    int expected = 0;
    while (Numbers* batch = ring.Take()) {
      for (const int value : batch->values) ASSERT_EQ(value, expected++);
      std::this_thread::sleep_for(readPause);
    }
    EXPECT_EQ(expected, kTotal);
  }
}

TEST(BatchRing, ReaderGetsEveryBatchInOrderWhicheverSideIsFaster) {
  using std::chrono::microseconds;
  const struct {
    const char* name;
    microseconds fill, read;
  } cases[] = {
      {"filled faster", microseconds(0), microseconds(200)},
      {"read faster", microseconds(200), microseconds(0)},
      {"as fast", microseconds(50), microseconds(50)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReadsEveryBatchInOrder<2>(c.fill, c.read);
    ReadsEveryBatchInOrder<3>(c.fill, c.read);
    ReadsEveryBatchInOrder<5>(c.fill, c.read);
  }
}

}  // namespace
}  // namespace ledgerix
