// Start-up asset loading: the check of every model and archive file's entries, the six start-up
// models, the eleven model groups and the two sprite lists, read from the built data/ onto a
// recording device (and the check alone). The first run also reports how long
// after the process started the loading was done.

#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "frame/asset_loader.h"
#include "render/data_file_check.h"
#include "render/model_library.h"
#include "render/render_device.h"
#include "render/texture_archive.h"
#include "tests/support/recording_device.h"

namespace {

constexpr int kStartupModels[] = {48, 0, 1, 83, 82, 121};
constexpr int kSpriteLists[] = {0, 1, 2, 112};

// Seconds since this process started, from /proc (start time in clock ticks after boot).
double SecondsSinceProcessStart() {
    std::ifstream statFile("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    for (int i = 3; i < 22 && fields >> field; ++i) {
    }
    unsigned long long startTicks = 0;
    fields >> startTicks;
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9 - double(startTicks) / double(sysconf(_SC_CLK_TCK));
}

bool LoadStartupAssets() {
    if (FindDamagedDataFile()) return false;
    for (int id : kStartupModels)
        if (!LoadModel(id)) return false;
    int progress = 6;
    const char* damagedFile = nullptr;
    if (!CAssetLoader().LoadAll(progress, 24, damagedFile)) return false;
    for (int group : kSpriteLists)
        if (!LoadTextureArchive(group)) return false;
    return true;
}

void EnterRunDirectory() {
    // The game runs in build/game/; the benchmark may be started from the build directory.
    if (!std::filesystem::exists("data") && std::filesystem::exists("game/data")) std::filesystem::current_path("game");
}

// The first load runs while the program starts, before any benchmark, so that its distance from
// the process start is the start-up's own.
double FirstLoad() {
    EnterRunDirectory();
    fake::RecordingDevice device;
    ScopedRenderDevice scoped(&device);
    const bool ok = LoadStartupAssets();
    const double seconds = SecondsSinceProcessStart();
    UnloadAllModels();
    ReleaseAllTextureGroups();
    return ok ? seconds : -1.0;
}
const double g_processStartToLoaded = FirstLoad();

void StartupAssetLoading(benchmark::State& state) {
    if (g_processStartToLoaded < 0) {
        state.SkipWithError("start-up assets do not load: run from build/game with the built data/");
        return;
    }
    fake::RecordingDevice device;
    ScopedRenderDevice scoped(&device);
    for (auto _ : state) {
        UnloadAllModels();
        ReleaseAllTextureGroups();
        benchmark::DoNotOptimize(LoadStartupAssets());
    }
    state.counters["process_start_to_loaded_s"] = g_processStartToLoaded;
    UnloadAllModels();
    ReleaseAllTextureGroups();
}
BENCHMARK(StartupAssetLoading)->Unit(benchmark::kMillisecond);

// The start's check that every model and archive file holds the entries of its row, alone.
void StartupDataFileCheck(benchmark::State& state) {
    if (g_processStartToLoaded < 0) {
        state.SkipWithError("start-up assets do not load: run from build/game with the built data/");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(FindDamagedDataFile());
}
BENCHMARK(StartupDataFileCheck)->Unit(benchmark::kMillisecond);

}  // namespace
