// Frame time of a mid-race scene on the real device (llvmpipe when headless) at 1024x768: eight
// cars on a course in the speed-chase view, the cockpit panel, the course scenery and the map.
// Beside the whole frame: the queuing alone (the drawing code's own cost), and frames without the
// cars or without the scenery, to show where the time goes.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "tests/support/race_draw_scene.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;

race_scene::Scene* MidRace(benchmark::State& state, int course) {
    static std::unique_ptr<race_scene::Scene> scene;
    static int started = -1;
    if (!scene) {
        if (!std::filesystem::exists("data") && std::filesystem::exists("game/data")) std::filesystem::current_path("game");
        scene = std::make_unique<race_scene::Scene>(kWidth, kHeight);
    }
    if (!scene->Ok()) {
        state.SkipWithError(scene->error.c_str());
        return nullptr;
    }
    if (started != course) {
        scene->StartRace(course, {0, 2, 5, 1, 3, 4, 6, 8}, kCameraSpeedChase, 900);
        started = course;
        scene->DrawFrame();  // programs and shader variants are built at their first use
    }
    return scene.get();
}

void BM_RaceFrame(benchmark::State& state) {
    race_scene::Scene* scene = MidRace(state, int(state.range(0)));
    if (!scene) return;
    for (auto _ : state) scene->DrawFrame();
}
BENCHMARK(BM_RaceFrame)->Arg(2)->Arg(7)->Arg(10)->Unit(benchmark::kMillisecond);

// The drawing code alone: cars, panel, scenery and map queued, then the queues emptied unrendered.
void BM_RaceQueueOnly(benchmark::State& state) {
    race_scene::Scene* scene = MidRace(state, 2);
    if (!scene) return;
    for (auto _ : state) {
        ApplyCameraTransforms();
        for (CRacer& racer : Racers()) DrawRacer(racer);
        DrawCockpitPanel(Racers()[0].GetCar());
        DrawCourseScenery();
        DrawCourseMap(scene->kinds);
        EndFrameQueues();
        ResetMatrixStack();
    }
}
BENCHMARK(BM_RaceQueueOnly)->Unit(benchmark::kMicrosecond);

// Parts of the frame: only the course and its scenery, or only the cars and the panel.
void BM_RaceFramePart(benchmark::State& state) {
    race_scene::Scene* scene = MidRace(state, 2);
    if (!scene) return;
    const bool scenery = state.range(0) != 0;
    for (auto _ : state) {
        ApplyCameraTransforms();
        if (scenery) {
            DrawCourseScenery();
        } else {
            for (CRacer& racer : Racers()) DrawRacer(racer);
            DrawCockpitPanel(Racers()[0].GetCar());
        }
        RenderFrame();
        ResetMatrixStack();
    }
}
BENCHMARK(BM_RaceFramePart)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Nothing queued: clearing, presenting and the frame's fixed passes.
void BM_RaceFrameEmpty(benchmark::State& state) {
    if (!MidRace(state, 2)) return;
    for (auto _ : state) {
        RenderFrame();
        ResetMatrixStack();
    }
}
BENCHMARK(BM_RaceFrameEmpty)->Unit(benchmark::kMillisecond);

}  // namespace
