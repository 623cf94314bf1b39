#pragma once

// The threads of the schema check and what passes between them: each checking thread is fed
// the document's bytes through a small bounded queue of its own, and the schema compiled by one
// of them is handed to the other. Nothing else in the check starts a thread or passes anything
// between threads.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/concurrency/beside.h"
#include "base/concurrency/block_queue.h"
#include "xml/schema_compile.h"

namespace ledgerix {

// One checking thread and the queue that feeds it. The writer fills a block and hands it over
// into a ring of a few blocks (a BlockQueue), waiting only while the ring is full; the blocks'
// storage is swapped between the writer, the ring and the reader, never allocated per block, so
// memory stays the same whatever the document's size.
class CheckThread {
 public:
  static constexpr std::size_t kBlock = 64 * 1024;  // bytes handed over at a time
  static constexpr std::size_t kQueued = 4;         // blocks waiting for the thread at most

  // Where the run of rows ended, as the writer tells it: the rows this thread was given, and the
  // rows of the run in all. `given` is -1 while the run goes on.
  struct RunEnd {
    std::int64_t given = -1;
    std::int64_t runRows = 0;
  };

  CheckThread();
  // Abandons the thread and waits for it.
  ~CheckThread();
  CheckThread(const CheckThread&) = delete;
  CheckThread& operator=(const CheckThread&) = delete;

  // Runs `body` on a thread of its own; the queue takes nothing more once it returns. False,
  // with the reason in `why`, when no thread can start: the queue then takes nothing.
  bool Start(std::function<void()> body, std::string& why);
  bool Started() const { return thread_.has_value(); }

  // The writer's side. The next bytes, handed over a block at a time.
  void Append(std::string_view bytes);
  // Hands over the bytes not yet handed over, however few.
  void HandOver();
  // The run of rows ended, before any bytes after it are handed over.
  void EndRun(RunEnd end);
  // The document is complete: the rest is handed over, and the thread reads to its end.
  void End();
  // The writer gives up: the thread's reading fails at once. No-op when no thread runs.
  void Abandon();
  // Waits for the thread to end; raises an error that escaped its body. No-op when no thread
  // runs.
  void Join();

  // The checking thread's side. Up to `length` bytes of the document into `buffer`, waiting for
  // them: how many, 0 at the document's end, -1 when the writer gave up.
  int Read(char* buffer, int length);
  RunEnd Run();
  bool Abandoned() const { return queue_.Abandoned(); }

 private:
  // The writer's side: bytes not yet handed over, up to one block.
  std::string fill_;

  concurrency::BlockQueue queue_;

  // Told by the writer, read by the thread at each complaint.
  std::mutex runMutex_;
  RunEnd run_;

  // The checking thread's side.
  std::string reading_;         // the block being read
  std::size_t readOffset_ = 0;  // how much of it is taken

  // Last: the thread ends before what it works on goes.
  std::optional<concurrency::Beside> thread_;
};

// The compiled schema, made by one checking thread and awaited by the other.
class SharedSchema {
 public:
  void Publish(CompiledSchema schema);
  // The schema once published; it does not change after.
  const CompiledSchema& Await();

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool ready_ = false;
  CompiledSchema schema_;
};

}  // namespace ledgerix
