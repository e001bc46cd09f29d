// The real game's peak resident memory in a race at 1024x768 on the system's OpenGL driver (headless
// runs get Mesa's software renderer): a three-lap race of eight cars and a time trial, each run
// once. Counters in MiB: peak_MiB is VmHWM, the largest resident set the game reached; anon, file
// and shmem divide the largest VmRSS seen into heap and other anonymous memory, mapped files
// (the program, its libraries and the driver) and shared memory. race_peak_MiB is the peak from
// the race screen's first step (its resources loaded) to its hand-over to the menus, and
// race_anon_MiB the anonymous part of the largest resident set seen meanwhile.

#include <benchmark/benchmark.h>

#include "tests/support/peak_memory.h"

namespace {

void BM_RacePeakMemory(benchmark::State& state) {
    const int course = int(state.range(0));
    const int gameMode = int(state.range(1));
    PeakMemory peak;
    for (auto _ : state) peak = MeasureRacePeakMemory(course, course % 11, gameMode, 3);
    if (!peak.finished || peak.exitCode != 0) {
        state.SkipWithError(("the race did not run to its end: " + peak.errors).c_str());
        return;
    }
    auto mib = [](long kib) { return double(kib) / 1024.0; };
    state.counters["peak_MiB"] = mib(peak.hwmKiB);
    state.counters["anon_MiB"] = mib(peak.anonKiB);
    state.counters["file_MiB"] = mib(peak.fileKiB);
    state.counters["shmem_MiB"] = mib(peak.shmemKiB);
    state.counters["race_peak_MiB"] = mib(peak.raceHwmKiB);
    state.counters["race_anon_MiB"] = mib(peak.raceAnonKiB);
}
BENCHMARK(BM_RacePeakMemory)
    ->ArgNames({"course", "mode"})
    ->Args({0, 0})
    ->Args({4, 0})
    ->Args({4, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
