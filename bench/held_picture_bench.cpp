// The first draw of a large menu picture, held as its image until then, on the OpenGL device at
// 1024 x 768 (llvmpipe when headless): the picture decoded, its texture made and one sprite of it
// drawn and presented. The group is loaded afresh before each run, untimed. Arguments: group and
// entry of the picture.

#include <benchmark/benchmark.h>

#include "bench/headless_device.h"
#include "render/sprite_queue.h"

namespace {

// A frame of the picture drawn as a sprite at its size, presented.
void DrawFrame(gfx::Device& device, uint32_t handle) {
    QueueSprite(handle, 0, 0, 1, 1, 0, 0, 0, 0xFFFFFFFF);
    device.Clear(gfx::ClearTarget | gfx::ClearDepth, 0xFF000000, 1.0f);
    DrawSpriteQueue();
    device.Present();
}

// The shared device, its sprite drawing warmed up by a first frame, or null after the benchmark
// was told why there is none.
gfx::Device* Device(benchmark::State& state) {
    static bench::HeadlessDevice headless("held picture bench", 1024, 768);
    static const bool warm = [] {
        if (!headless.device || !LoadTextureArchive(0)) return false;
        DrawFrame(*headless.device, MakeTextureHandle(0, 36));
        return true;
    }();
    if (!warm) state.SkipWithError(headless.device ? "group 0 does not load" : headless.error.c_str());
    return headless.device.get();
}

void BM_HeldPictureFirstDraw(benchmark::State& state) {
    gfx::Device* device = Device(state);
    if (!device) return;
    const int group = int(state.range(0));
    const uint32_t handle = MakeTextureHandle(group, int(state.range(1)));
    for (auto _ : state) {
        state.PauseTiming();
        if (!LoadTextureArchive(group)) {
            state.SkipWithError("the group does not load");
            break;
        }
        state.ResumeTiming();
        DrawFrame(*device, handle);
    }
    ReleaseTextureGroup(group);
    CompactTextureMemory();
}
BENCHMARK(BM_HeldPictureFirstDraw)
    ->ArgNames({"group", "entry"})
    ->Args({1, 0})     // 512x480
    ->Args({1, 1})     // 128x480
    ->Args({1, 5})     // 384x480
    ->Args({1, 67})    // 512x512
    ->Args({1, 89})    // 512x395
    ->Args({2, 0})     // 512x1200
    ->Args({2, 1})     // 128x1200
    ->Args({112, 2})   // 512x512
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

// The same frame with the picture's texture already made: what the first draw adds is the
// difference.
void BM_HeldPictureLaterDraw(benchmark::State& state) {
    gfx::Device* device = Device(state);
    if (!device) return;
    const int group = int(state.range(0));
    const uint32_t handle = MakeTextureHandle(group, int(state.range(1)));
    if (!LoadTextureArchive(group) || !TextureForDraw(handle)) {
        state.SkipWithError("the group does not load");
        return;
    }
    for (auto _ : state) DrawFrame(*device, handle);
    ReleaseTextureGroup(group);
    CompactTextureMemory();
}
BENCHMARK(BM_HeldPictureLaterDraw)
    ->ArgNames({"group", "entry"})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace
