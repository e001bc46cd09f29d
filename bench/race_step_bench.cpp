// One race step of eight computer racers (drivers, car physics, course progress), and the heap
// allocations a whole race makes (there should be none).

#include <algorithm>
#include <memory>

#include <benchmark/benchmark.h>

#include "bench/allocation_count.h"
#include "core/game_random.h"
#include "tests/race/racer_field.h"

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
        bench::CountingWindow window;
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
    if (!bench::AllocationCounterWorks()) {
        state.SkipWithError("the allocation counter does not see allocations");
        return;
    }
    long allocations = 0;
    long steps = 0;
    for (auto _ : state) {
        auto field = std::make_unique<race_test::RacerField>();
        if (!field->SetUp(int(state.range(0)), 1, 3)) {
            state.SkipWithError("course has no course line");
            return;
        }
        bench::CountingWindow window;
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
