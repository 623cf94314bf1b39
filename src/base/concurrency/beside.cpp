/*
 * Runs the job on a thread or, failing that, in Join; error_ is read only after joining, so it
 * needs no lock.
 */
#include "base/concurrency/beside.h"

#include <utility>

#include "base/concurrency/thread_start.h"

namespace ledgerix::concurrency {

Beside::Beside(std::function<void()> job) : job_(std::move(job)) {
  try {
    thread_ = StartThread([this] {
      try {
        job_();
      } catch (...) {
        error_ = std::current_exception();
      }
    });
    onThread_ = true;
  } catch (const std::system_error& e) {
    startFailure_ = e.code();
  }
}

Beside::~Beside() {
  if (thread_.joinable()) thread_.join();
}

void Beside::Join() {
  if (thread_.joinable()) {
    thread_.join();
    job_ = nullptr;
    if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
  } else if (job_) {
    // Emptied before the run, so that a later Join does nothing even if this one throws.
    const std::function<void()> job = std::exchange(job_, nullptr);
    job();
  }
}

}  // namespace ledgerix::concurrency
