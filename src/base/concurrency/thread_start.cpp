/*
 * Gates thread creation behind one counter: each living RefuseThreads adds one, and StartThread
 * throws while it is above zero.
 */
#include "base/concurrency/thread_start.h"

#include <atomic>
#include <system_error>
#include <utility>

namespace ledgerix::concurrency {

namespace {

// The RefuseThreads alive.
std::atomic<int> refusals{0};

}  // namespace

std::thread StartThread(std::function<void()> body) {
  // A count, not a flag: ending the inner of two nested refusals leaves 1, still refusing.
  if (refusals.load(std::memory_order_relaxed) > 0)
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  return std::thread(std::move(body));
}

RefuseThreads::RefuseThreads() {
  refusals.fetch_add(1, std::memory_order_relaxed);
}

RefuseThreads::~RefuseThreads() {
  refusals.fetch_sub(1, std::memory_order_relaxed);
}

}  // namespace ledgerix::concurrency
