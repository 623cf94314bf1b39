#pragma once

// Every benchmark executable links heap_counter.cpp, which replaces the global allocation
// functions to count allocations and the bytes the heap holds.
namespace ledgerix::bench {

// Allocations made since the process started.
long long HeapAllocations();
// Bytes held now.
long long HeapLive();
// The most bytes held at once since the last ResetHeapPeak.
long long HeapPeak();
void ResetHeapPeak();

}  // namespace ledgerix::bench
