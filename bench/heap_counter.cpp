/*
 * Counts the program's heap use by putting its own allocation functions over malloc and free. The
 * array and sized forms pass through the plain ones, so a block is counted once. Counters are
 * relaxed atomics: totals stay exact across threads, but separate counters are not read as one
 * snapshot.
 */
#include "heap_counter.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

// The replacements pair malloc with free, which the compiler cannot see through once the calls
// are inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace {

std::atomic<long long> gAllocations{0};
std::atomic<long long> gLive{0};
std::atomic<long long> gPeak{0};

void Count(long long delta) {
  const long long now = gLive.fetch_add(delta, std::memory_order_relaxed) + delta;
  long long peak = gPeak.load(std::memory_order_relaxed);
  // A failed exchange reloads peak, so the loop ends once this total is stored or another thread
  // has stored one at least as high.
  while (now > peak && !gPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
}

// A full max_align_t rather than just a size_t, so the pointer handed out keeps malloc's
// alignment.
constexpr std::size_t kHeader = sizeof(std::max_align_t);

}  // namespace

// Every allocation carries its size in front, so that freeing it can be counted.
void* operator new(std::size_t size) {
  auto* p = static_cast<std::size_t*>(std::malloc(size + kHeader));
  if (p == nullptr) throw std::bad_alloc();
  *p = size;
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  Count(static_cast<long long>(size));
  return reinterpret_cast<char*>(p) + kHeader;
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void operator delete(void* ptr) noexcept {
  if (ptr == nullptr) return;
  auto* p = reinterpret_cast<std::size_t*>(static_cast<char*>(ptr) - kHeader);
  // The stored size leaves out the header, matching what operator new added.
  Count(-static_cast<long long>(*p));
  std::free(p);
}
void operator delete[](void* ptr) noexcept {
  operator delete(ptr);
}
void operator delete(void* ptr, std::size_t) noexcept {
  operator delete(ptr);
}
void operator delete[](void* ptr, std::size_t) noexcept {
  operator delete(ptr);
}

namespace ledgerix::bench {

long long HeapAllocations() {
  return gAllocations.load(std::memory_order_relaxed);
}
long long HeapLive() {
  return gLive.load(std::memory_order_relaxed);
}
long long HeapPeak() {
  return gPeak.load(std::memory_order_relaxed);
}
void ResetHeapPeak() {
  // Restarts from the bytes still held, not from zero.
  gPeak.store(HeapLive(), std::memory_order_relaxed);
}

}  // namespace ledgerix::bench
