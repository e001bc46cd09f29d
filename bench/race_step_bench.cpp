// One race step of eight computer racers (drivers, car physics, course progress); one step of the
// whole race screen (the racers, positions, timers, laps, recording, cues, the camera); a whole
// three-lap race of the race screen as a multiple of real time; and the heap allocations races
// make (there should be none).

#include <chrono>
#include <ctime>
#include <cstdlib>
#include <memory>

#include <benchmark/benchmark.h>

#include "bench/allocation_count.h"
#include "core/game_random.h"
#include "core/input.h"
#include "core/scene_state.h"
#include "race/replay_bank.h"
#include "screens/race/camera.h"
#include "screens/race/race_scene.h"
#include "screens/race/race_services.h"
#include "screens/race/race_state.h"
#include "tests/race/racer_field.h"
#include "tests/support/race_entry.h"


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

// The race screen's services with the real sound calls, but no files and no loading picture.
class BenchRaceServices final : public CRaceServices {
public:
    void ShowLoadingPicture(int, int) override {}
    const char* LoadRaceResources(int, int, std::span<const int>) override { return nullptr; }
    void UnloadRaceResources(int, int) override {}
    void WriteRecord() override {}
};

// A single race of eight cars on the course, the computer driving the player's car too.
void EnterRace(int course) {
    CreateReplayBank();
    static BenchRaceServices services;
    SetRaceServices(&services);
    RaceTestSwitches().autopilot = 1;
    EnterRaceScene(kSceneRace, course, course % 9, kGameEightCars, kRaceSingle);
}

// One fixed step as the main loop runs it for the race screen.
void ScreenStep() {
    MapControls();
    UpdateRaceScene();
    UpdateCamera();
    SavePreviousInput();
}

void BM_RaceScreenStep(benchmark::State& state) {
    const int course = int(state.range(0));
    GameSrand(7);
    EnterRace(course);
    for (int i = 0; i < 300; ++i) ScreenStep();  // past the countdown
    long steps = 0, allocations = 0;
    for (auto _ : state) {
        bench::CountingWindow window;
        ScreenStep();
        allocations += window.Count();
        ++steps;
        if (RaceState().phase != kRaceRacing) {
            state.PauseTiming();
            EnterRace(course);
            for (int i = 0; i < 300; ++i) ScreenStep();
            state.ResumeTiming();
        }
    }
    state.counters["allocs_per_step"] = benchmark::Counter(double(allocations) / double(std::max(1L, steps)));
    SetRaceServices(nullptr);
}
BENCHMARK(BM_RaceScreenStep)->Arg(0)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond);

// A whole three-lap race of the race screen, from the countdown to the goal of the player's car:
// game time over wall time, and the heap allocations from the first step to the goal.
void BM_RaceScreenWholeRace(benchmark::State& state) {
    const int course = int(state.range(0));
    long steps = 0, allocations = 0;
    double seconds = 0, cpuSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        GameSrand(11);
        EnterRace(course);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const std::clock_t cpuStart = std::clock();
        bench::CountingWindow window;
        long raceSteps = 0;
        while (RaceState().phase != kRaceGoal && RaceState().phase != kRaceTimeOver && raceSteps < 40000) {
            ScreenStep();
            ++raceSteps;
        }
        allocations += window.Count();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpuSeconds += double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        steps += raceSteps;
    }
    state.counters["steps"] = benchmark::Counter(double(steps), benchmark::Counter::kAvgIterations);
    // Game time over wall time, and over the process's processor time (the same on an idle machine;
    // the second is the figure to read on a loaded one).
    state.counters["x_real_time"] = benchmark::Counter(double(steps) / 60.0 / std::max(seconds, 1e-9));
    state.counters["x_real_time_cpu"] = benchmark::Counter(double(steps) / 60.0 / std::max(cpuSeconds, 1e-9));
    state.counters["heap_allocations"] = benchmark::Counter(double(allocations), benchmark::Counter::kAvgIterations);
    SetRaceServices(nullptr);
}
BENCHMARK(BM_RaceScreenWholeRace)->Arg(0)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
