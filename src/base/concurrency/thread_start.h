#pragma once

#include <functional>
#include <thread>

namespace ledgerix::concurrency {

// Starts `body` on a thread of its own. Every thread of the program starts here, so that one
// switch (RefuseThreads) can take them all away. Raises std::system_error when the system gives
// no thread, as std::thread does; each caller has its way of going on without one.
std::thread StartThread(std::function<void()> body);

// For tests: while one lives (they nest), every StartThread fails as a system that refuses a
// thread makes it fail (std::system_error, resource_unavailable_try_again), so that what the
// program does without threads can be shown wherever it starts one. Nothing else makes one;
// all it costs a start then is one atomic read. Threads started before keep running.
class RefuseThreads {
 public:
  RefuseThreads();
  ~RefuseThreads();
  RefuseThreads(const RefuseThreads&) = delete;
  RefuseThreads& operator=(const RefuseThreads&) = delete;
};

}  // namespace ledgerix::concurrency
