// Frame time of a full scene on the real device (llvmpipe when headless) at 1024x768: every
// draw bucket filled with 256 parts, 512 sprites and 10 font groups of text.

#include <benchmark/benchmark.h>

#include <string>

#include "bench/headless_device.h"
#include "core/app.h"
#include "platform/gfx_device.h"
#include "render/font_group.h"
#include "render/matrix_stack.h"
#include "render/model_library.h"
#include "render/projection.h"
#include "render/render_device.h"
#include "render/render_frame.h"
#include "render/render_queue.h"
#include "render/sprite_queue.h"
#include "render/texture_archive.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;

struct Scene : bench::HeadlessDevice {
    Scene() : HeadlessDevice("frame bench", kWidth, kHeight) {
        if (!device) return;
        for (int model : {1, 12, 48, 92})
            if (!LoadModel(model)) error = "model " + std::to_string(model) + " does not load";
        for (int group : {0, 3})
            if (!LoadTextureArchive(group)) error = "group " + std::to_string(group) + " does not load";
        if (!CreateFontGroupRenderers()) error = "font groups";
        FrameCamera().view = MatrixLookAtRH({0, 1200, 2000}, {0, 0, 0}, {0, 1, 0});
        SetProjection(45, float(kWidth) / kHeight);
        device->SetTransform(gfx::TransformKind::View, ToDeviceMatrix(FrameCamera().view));
    }
    ~Scene() { ReleaseFontGroupRenderers(); }
};

// Text that stays in the groups from frame to frame, as screens keep it.
void PrintTenGroups() {
    CFontGroupSet& fonts = MainFontGroups();
    for (int i = 0; i < kStandardFontGroupCount; ++i) {
        fonts.Select(StandardFontGroup(i));
        fonts.ResetAttributes();
        fonts.SetEnabled(1);
        fonts.SetPos(20, float(20 + 60 * i));
        fonts.Printf("GROUP %d 0123456789", i);
    }
}

// Parts drawn round-robin: single glow quads, or a mix of stands and car bodies (boxes of several
// materials) with effect and glow quads.
constexpr uint32_t kQuadParts[] = {MakePartHandle(92, 1), MakePartHandle(92, 3), MakePartHandle(48, 0), MakePartHandle(48, 1)};
constexpr uint32_t kMixedParts[] = {MakePartHandle(1, 0), MakePartHandle(12, 0), MakePartHandle(48, 0), MakePartHandle(92, 0)};

void QueueFullScene(const uint32_t (&parts)[4]) {
    for (int bucket = 0; bucket < kDrawTypeCount; ++bucket)
        for (int i = 0; i < kBucketCapacity; ++i) {
            LoadIdentityMatrix();
            // A field of parts 120 units apart, as a course spreads its scenery and cars.
            TranslateTop(float(i % 16) * 120 - 900, 0, float(i / 16) * 120 - 900);
            const uint32_t part = parts[size_t(i) % 4];
            if (bucket == kBucketFlagged)
                QueueMeshWithFlags(part, 0x8002);
            else if (bucket == kBucketScrolling)
                QueueScrollingMesh(part, 0.1f, 0.2f);
            else if (bucket == kBucketGlare)
                QueueAlphaMesh(part, 0.5f);
            else
                QueueMeshInBucket(part, bucket);
        }
    for (int i = 0; i < kSpriteQueueCapacity; ++i)
        QueueSprite(MakeTextureHandle(0, 40 + i % 10), float(i % 32) * 30, float(i / 32) * 45, 1, 1, 0, 0, 0, 0xFFFFFFFF);
}

void FullFrame(benchmark::State& state, const uint32_t (&parts)[4]) {
    static Scene scene;
    if (!scene.device || !scene.error.empty()) {
        state.SkipWithError(scene.error.empty() ? "no device" : scene.error.c_str());
        return;
    }
    PrintTenGroups();
    // One frame before timing: programs and driver shader variants are built at their first use,
    // which belongs to loading, not to the frame time.
    QueueFullScene(parts);
    RenderFrame();
    for (auto _ : state) {
        QueueFullScene(parts);
        RenderFrame();
    }
}
void BM_FullFrameQuads(benchmark::State& state) { FullFrame(state, kQuadParts); }
void BM_FullFrameMixed(benchmark::State& state) { FullFrame(state, kMixedParts); }
BENCHMARK(BM_FullFrameQuads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullFrameMixed)->Unit(benchmark::kMillisecond);

}  // namespace
