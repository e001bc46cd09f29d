// One race step of eight computer racers (drivers, car physics, course progress), and the heap
// allocations a whole race makes (there should be none). Global operator new is replaced in this
// benchmark binary only, to count allocations while a counting window is open.

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include <benchmark/benchmark.h>

#include "core/game_random.h"
#include "tests/race/racer_field.h"

namespace {

std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};

struct CountingWindow {
    CountingWindow() {
        g_allocations = 0;
        g_counting = true;
    }
    ~CountingWindow() { g_counting = false; }
    long Count() const { return g_allocations.load(); }
};

}  // namespace

// Kept out of line so the compiler does not pair the malloc and free inside them with the
// new-expressions and delete-expressions of their callers.
[[gnu::noinline]] void* operator new(std::size_t size) {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int kBenchLaps = 1000;  // the field never finishes while the benchmark runs

void BM_RaceStepEightCars(benchmark::State& state) {
    const int course = int(state.range(0));
    GameSrand(7);
    auto field = std::make_unique<race_test::RacerField>();
    if (!field->SetUp(course, 1, kBenchLaps)) {
        state.SkipWithError("course has no course line");
        return;
    }
    long steps = 0;
    long allocations = 0;
    for (auto _ : state) {
        CountingWindow window;
        field->Step();
        allocations += window.Count();
        ++steps;
        // Start again after ten minutes of racing, so every run sees the same mix of the course.
        if (steps % 36000 == 0) {
            state.PauseTiming();
            field->SetUp(course, 1, kBenchLaps);
            state.ResumeTiming();
        }
    }
    state.counters["allocs_per_step"] = benchmark::Counter(double(allocations) / double(std::max(1L, steps)));
}
BENCHMARK(BM_RaceStepEightCars)->DenseRange(0, kCourseCount - 1)->Unit(benchmark::kMicrosecond);

// A whole three-lap race of eight cars, counting every heap allocation from the start signal on.
void BM_RaceAllocations(benchmark::State& state) {
    {
        // The counter must see an allocation, or a zero below would prove nothing.
        CountingWindow probe;
        auto* p = new int(1);
        benchmark::DoNotOptimize(p);
        delete p;
        if (probe.Count() != 1) {
            state.SkipWithError("the allocation counter does not see allocations");
            return;
        }
    }
    long allocations = 0;
    long steps = 0;
    for (auto _ : state) {
        auto field = std::make_unique<race_test::RacerField>();
        if (!field->SetUp(int(state.range(0)), 1, 3)) {
            state.SkipWithError("course has no course line");
            return;
        }
        CountingWindow window;
        for (int step = 0; step < 5 * 60 * 60; ++step) {
            field->Step();
            ++steps;
        }
        allocations += window.Count();
    }
    state.counters["heap_allocations"] = benchmark::Counter(double(allocations), benchmark::Counter::kAvgIterations);
    state.counters["steps"] = benchmark::Counter(double(steps), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RaceAllocations)->Arg(0)->Arg(7)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
