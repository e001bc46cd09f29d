#include "bench/allocation_count.h"

#include <cstdlib>
#include <new>

#include <benchmark/benchmark.h>

namespace bench {

std::atomic<bool> g_countingAllocations{false};
std::atomic<long> g_allocations{0};

bool AllocationCounterWorks() {
    CountingWindow probe;
    auto* p = new int(1);
    benchmark::DoNotOptimize(p);
    delete p;
    return probe.Count() == 1;
}

}  // namespace bench

// Kept out of line so the compiler does not pair the malloc and free inside them with the
// new-expressions and delete-expressions of their callers.
[[gnu::noinline]] void* operator new(std::size_t size) {
    if (bench::g_countingAllocations.load(std::memory_order_relaxed))
        bench::g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
