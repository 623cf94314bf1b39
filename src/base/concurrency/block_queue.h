#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <string>
#include <vector>

namespace ledgerix::concurrency {

// Blocks of bytes handed from one producer to one consumer, taken in the order they were put.
// The blocks lie in a small ring of strings whose storage is swapped in and out: once the ring
// is made, no block is copied and none is allocated. The producer waits while the ring is full,
// the consumer while it is empty.
//
// Either side may end the exchange: the producer closes the queue when no block follows (the
// consumer takes what waits, then the end) or abandons it (what waits is dropped and the
// consumer stops at once); the consumer stops taking, quietly (the producer's blocks are
// dropped from then on) or with an error that the producer's next hand-over raises. The owner
// of a consumer thread ends the queue, one way or the other, before it waits for the thread.
class BlockQueue {
 public:
  // Up to `depth` blocks wait (at least 2), each slot of the ring reserving `reserve` bytes.
  // The consumer is woken once `wakeAt` blocks wait (between 1 and `depth`), see Put.
  BlockQueue(std::size_t depth, std::size_t reserve, std::size_t wakeAt = 1);
  BlockQueue(const BlockQueue&) = delete;
  BlockQueue& operator=(const BlockQueue&) = delete;

  // The producer's side.

  // Hands `block` over, waiting while the ring is full; `block` comes back empty, holding the
  // storage of a block taken earlier. Returns false when the consumer has stopped: the block is
  // dropped. Raises the consumer's error (Fail), at this and every later call.
  //
  // The consumer is woken only once `wakeAt` blocks wait (and always by Close and Abandon). A
  // consumer that waits for blocks far more than the producer waits for room (a writer of a
  // file: the disk is fast once it has the bytes) is best woken with two waiting, so that it
  // takes both in a go: waking a thread costs about as much as taking a block. A producer that
  // finds the ring full always leaves at least `wakeAt` blocks waiting, so no consumer sleeps
  // while the producer waits for it.
  bool Put(std::string& block);
  // No block follows: the consumer takes those that wait, then sees the end.
  void Close();
  // The producer gives up: the blocks that wait are dropped and the consumer's next Take says
  // so, even with blocks left.
  void Abandon();

  // The consumer's side.

  enum class Taken { kBlock, kEnd, kAbandoned };
  // Waits for the oldest block and swaps it into `block`, whose storage goes back to the ring;
  // kEnd once the queue is closed and every block taken, kAbandoned once it is abandoned.
  Taken Take(std::string& block);
  // The consumer takes no more (it is done, or failed in a way of its own): a producer waiting
  // for room goes on, and its blocks are dropped from then on.
  void Stop();
  // As Stop, with the error that the producer's hand-overs raise from then on.
  void Fail(std::exception_ptr error);
  // Whether the producer abandoned the queue.
  bool Abandoned() const;

 private:
  const std::size_t wakeAt_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;  // each side waits only while the other has to act
  std::vector<std::string> ring_;    // made once: its strings' storage is only swapped
  std::size_t first_ = 0;            // the oldest block waiting
  std::size_t count_ = 0;            // blocks waiting
  bool closed_ = false;
  bool abandoned_ = false;
  bool stopped_ = false;
  std::exception_ptr error_;
};

}  // namespace ledgerix::concurrency
