#pragma once
// Heap allocations counted while a window is open. Global operator new is replaced in the benchmark
// binary only (allocation_count.cpp), so benchmarks can show that a race or a frame allocates nothing.

#include <atomic>

namespace bench {

extern std::atomic<bool> g_countingAllocations;
extern std::atomic<long> g_allocations;

struct CountingWindow {
    CountingWindow() {
        g_allocations = 0;
        g_countingAllocations = true;
    }
    ~CountingWindow() { g_countingAllocations = false; }
    long Count() const { return g_allocations.load(); }
};

// True when the counter sees a new-expression (a zero count proves nothing otherwise).
bool AllocationCounterWorks();

}  // namespace bench
