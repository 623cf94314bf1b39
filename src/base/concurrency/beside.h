#pragma once

#include <exception>
#include <functional>
#include <system_error>
#include <thread>

namespace ledgerix::concurrency {

// A job run beside the caller's own work: on a thread of its own when one starts, otherwise on
// the caller's thread by Join, once the caller's own work is done. Running it at Join rather
// than at the start keeps the order that one thread would take (the caller's share, then the
// job's), so that the first error in that order is still the one raised; and a caller that
// fails before it joins leaves the job undone instead of doing it for nothing.
//
//   Beside tail([&] { Pass(middle, end); });  // the second half, on a thread if there is one
//   Pass(0, middle);                          // an error here goes first; ~Beside waits
//   tail.Join();                              // the second half's error, if any
//
// A job that takes its work from the caller as it comes (a BlockQueue the caller fills) cannot
// wait until Join: its owner asks OnThread() and, without a thread, goes its own way and never
// joins. Such a job must be released (BlockQueue::Abandon) before the Beside is destroyed.
class Beside {
 public:
  explicit Beside(std::function<void()> job);
  // Waits for a job on its thread and drops its error: the caller is leaving through an error
  // of its own, or has taken the job's with Join. A job left to Join and never joined never
  // runs. Never ends the process.
  ~Beside();
  Beside(const Beside&) = delete;
  Beside& operator=(const Beside&) = delete;

  // Whether the job runs on a thread of its own; if not, why no thread started.
  bool OnThread() const { return onThread_; }
  const std::error_code& StartFailure() const { return startFailure_; }

  // Waits for the job, or runs it here when no thread started, and raises its error. Later
  // calls do nothing.
  void Join();

 private:
  std::function<void()> job_;  // empty once it ran or was waited for
  std::exception_ptr error_;   // the error of the job on its thread
  bool onThread_ = false;
  std::error_code startFailure_;
  std::thread thread_;  // last: it starts once the rest is there
};

}  // namespace ledgerix::concurrency
