#include "base/concurrency/block_queue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace ledgerix::concurrency {
namespace {

using std::chrono::microseconds;
using Taken = BlockQueue::Taken;

std::string BlockText(int number) {
  return "block " + std::to_string(number) + std::string(40, '.');
}

// Every block arrives once, in order, whichever side is faster and however soon the consumer is
// woken, and only the storage made at the start ever holds one: the ring's, the producer's and
// the consumer's strings are swapped around, never allocated anew. A single block before the
// end arrives too, also where the consumer waits for two.
TEST(BlockQueue, DeliversEveryBlockInOrderInTheStorageMadeAtTheStart) {
  const struct Case {
    const char* name;
    std::size_t depth, wakeAt;
    int blocks;
    microseconds producerPause, consumerPause;
  } kCases[] = {
      {"producer faster", 4, 1, 300, microseconds(0), microseconds(100)},
      {"consumer faster", 4, 1, 300, microseconds(100), microseconds(0)},
      {"woken at two, producer faster", 4, 2, 300, microseconds(0), microseconds(100)},
      {"woken at two, consumer faster", 4, 2, 300, microseconds(100), microseconds(0)},
      {"two deep", 2, 2, 300, microseconds(20), microseconds(20)},
      {"one block, woken at two", 4, 2, 1, microseconds(0), microseconds(0)},
      {"no block", 4, 2, 0, microseconds(0), microseconds(0)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    constexpr std::size_t kReserve = 256;
    BlockQueue queue(c.depth, kReserve, c.wakeAt);
    std::string fill;
    fill.reserve(kReserve);
    std::vector<std::string> received;
    std::set<const char*> storage;
    std::thread consumer([&] {
      std::string block;
      block.reserve(kReserve);
      while (queue.Take(block) == Taken::kBlock) {
        received.push_back(block);
        storage.insert(block.data());
        std::this_thread::sleep_for(c.consumerPause);
      }
    });
    for (int i = 0; i < c.blocks; ++i) {
      fill.append(BlockText(i));  // copied into its storage, not moved in with new storage
      EXPECT_TRUE(queue.Put(fill));
      EXPECT_TRUE(fill.empty());
      std::this_thread::sleep_for(c.producerPause);
    }
    queue.Close();
    consumer.join();
    ASSERT_EQ(received.size(), static_cast<std::size_t>(c.blocks));
    for (int i = 0; i < c.blocks; ++i)
      EXPECT_EQ(received[static_cast<std::size_t>(i)], BlockText(i));
    EXPECT_LE(storage.size(), c.depth + 2);
  }
}

// The producer gives up while the consumer waits for a block, or with blocks waiting: the
// consumer stops at once, taking none of them.
TEST(BlockQueue, AbandonStopsTheConsumerAndDropsWhatWaits) {
  for (const int waiting : {0, 1, 3}) {
    SCOPED_TRACE(waiting);
    BlockQueue queue(4, 64);
    std::string fill;
    for (int i = 0; i < waiting; ++i) {
      fill = BlockText(i);
      ASSERT_TRUE(queue.Put(fill));
    }
    std::string block;
    Taken taken = Taken::kBlock;
    if (waiting == 0) {
      std::thread consumer([&] { taken = queue.Take(block); });
      std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the consumer waits
      queue.Abandon();
      consumer.join();
    } else {
      queue.Abandon();
      taken = queue.Take(block);
    }
    EXPECT_EQ(taken, Taken::kAbandoned);
    EXPECT_TRUE(block.empty());
    EXPECT_TRUE(queue.Abandoned());
  }
}

// The consumer stops, quietly or with an error, while the producer waits for room or between
// two hand-overs: the producer goes on, its blocks are dropped from then on, and the error is
// raised by its next hand-over and every one after.
TEST(BlockQueue, ConsumerThatStopsReleasesTheProducerAndFailureReachesIt) {
  const struct Case {
    const char* name;
    bool fail;
    bool producerWaits;  // the ring is full when the consumer stops
  } kCases[] = {
      {"stop between hand-overs", false, false},
      {"stop while the producer waits", false, true},
      {"fail between hand-overs", true, false},
      {"fail while the producer waits", true, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    BlockQueue queue(2, 64);
    std::string fill = BlockText(0);
    ASSERT_TRUE(queue.Put(fill));
    std::thread consumer([&] {
      std::string block;
      EXPECT_EQ(queue.Take(block), Taken::kBlock);
      EXPECT_EQ(block, BlockText(0));
      if (c.producerWaits) std::this_thread::sleep_for(std::chrono::milliseconds(30));
      if (c.fail) {
        queue.Fail(std::make_exception_ptr(std::runtime_error("disk full")));
      } else {
        queue.Stop();
      }
    });
    if (c.producerWaits) {
      // Two blocks fill the ring; the third hand-over below waits for room that never comes.
      for (int i = 1; i <= 2; ++i) {
        fill = BlockText(i);
        EXPECT_TRUE(queue.Put(fill));
      }
    } else {
      consumer.join();
    }
    for (int i = 3; i <= 4; ++i) {
      fill = BlockText(i);
      std::string raised;
      try {
        EXPECT_FALSE(queue.Put(fill));
      } catch (const std::runtime_error& e) {
        raised = e.what();
      }
      EXPECT_EQ(raised, c.fail ? "disk full" : "");
      if (!c.fail) {
        EXPECT_TRUE(fill.empty());
      }
    }
    if (consumer.joinable()) consumer.join();
  }
}

}  // namespace
}  // namespace ledgerix::concurrency
