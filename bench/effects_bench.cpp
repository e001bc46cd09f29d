// The effects' cost per frame with every pool full: the simulation cores alone (three particle pools
// of 2048, 127 sparks, 32 smoke trails, 247 burst quads; heap allocations counted), and whole frames
// on the real device (llvmpipe when headless) with every effect drawing against the same scene
// without them.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <string>

#include "bench/allocation_count.h"
#include "bench/headless_device.h"
#include "core/app.h"
#include "core/game_options.h"
#include "core/game_random.h"
#include "core/scene_state.h"
#include "platform/gfx_device.h"
#include "render/gamma_ramp.h"
#include "render/matrix_stack.h"
#include "render/model_library.h"
#include "render/particle_pool.h"
#include "render/post_effects.h"
#include "render/projection.h"
#include "render/render_device.h"
#include "render/render_frame.h"
#include "render/render_queue.h"
#include "render/screen_burst.h"
#include "render/smoke_trail.h"
#include "render/spark_trails.h"
#include "render/texture_archive.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr int kTrailPreset = 1;  // a new segment every other frame, 80 frames each: 40 live segments

class FlatGround : public CGroundQuery {
public:
    bool GroundHeight(const Vec3&, float& height) const override {
        height = 0;
        return true;
    }
};

// Every effect kept full from step to step, the way a long boost with sparks would keep them.
struct FullEffects {
    std::array<Matrix, 64> parents;  // the cars' nozzles the flames and puffs follow
    FlatGround ground;
    CSmokeTrailView view;
    int frame = 0;

    bool Start() {
        GameOptions().SetDefaults();
        GameSrand(1);
        for (size_t i = 0; i < parents.size(); ++i) parents[i] = MatrixTranslation(float(i) * 30, 5, -200);
        if (!SparkTrails() && !CreateSparkTrails()) return false;
        SparkTrails()->SetArmed(true);
        SparkTrails()->SetGroundQuery(&ground);
        if (!ScreenBurst() && !CreateScreenBurst()) return false;
        ScreenBurst()->SetActive(true);
        if (!GetSmokeTrailManager().Create(true, 2)) return false;
        for (int i = 0; i < CSmokeTrailManager::kSlots; ++i) GetSmokeTrailManager().Start(kTrailPreset);
        view.viewport = {0, 0, float(kWidth), float(kHeight), 0, 1};
        view.view = MatrixLookAtRH({0, 300, 600}, {0, 0, 0}, {0, 1, 0});
        view.projection = MatrixPerspectiveFovRH(0.785f, float(kWidth) / kHeight, 5, 45000);
        view.screenWidth = kWidth;
        view.screenHeight = kHeight;
        for (int i = 0; i < 200; ++i) Step(true);  // past every lifetime: the pools are in their steady state
        return true;
    }

    void Refill() {
        while (BurstParticles().LiveCount() < CParticlePool::kCapacity)
            BurstParticles().SpawnBurst(&parents[size_t(GameRand()) % parents.size()], 4);
        while (DebrisParticles().LiveCount() < CParticlePool::kCapacity)
            DebrisParticles().SpawnDebris(&parents[size_t(GameRand()) % parents.size()], {0, 0, 1});
        while (FlashParticles().LiveCount() < CParticlePool::kCapacity)
            FlashParticles().SpawnFlash(parents[size_t(GameRand()) % parents.size()], 0.45f);
        for (int i = 0; i < CSparkTrails::kRingSize; ++i)
            SparkTrails()->Emit({float(i), 20, -100}, {0.5f, 1.5f, float(i % 7) - 3});
    }

    // One frame's feeding and ageing of the trails, then one fixed step of everything else.
    void Step(bool advanceTrails) {
        ++frame;
        for (int slot = 0; slot < CSmokeTrailManager::kSlots; ++slot) {
            const Matrix emitter = MatrixTranslation(float(slot) * 20 - 320, 10, float(frame % 600) - 300);
            GetSmokeTrailManager().UpdateSlot(slot, emitter, {}, frame);
        }
        if (advanceTrails) GetSmokeTrailManager().Advance(view);
        Refill();
        SparkTrailsBeginStep();
        for (CParticlePool* pool : {&BurstParticles(), &DebrisParticles(), &FlashParticles()}) pool->Update();
        ScreenBurst()->Update();
        ScreenBurst()->Spawn();
        ++SceneState().frameCounter;
        SparkTrailsUpdate();
        SparkTrailsEndStep();
    }

    void Stop() {
        for (CParticlePool* pool : {&BurstParticles(), &DebrisParticles(), &FlashParticles()}) pool->Clear();
        GetSmokeTrailManager().DestroyAll();
        ReleaseSparkTrails();
        ReleaseScreenBurst();
    }
};

// The simulation cores and the particles' queueing, without a device: what a frame and its step cost
// the processor with every pool full.
void BM_EffectCoresFullPools(benchmark::State& state) {
    bench::EnterGameDirectory();
    if (!LoadModel(48)) {
        state.SkipWithError("model 48 does not load: run from the build directory");
        return;
    }
    FullEffects effects;
    if (!effects.Start()) {
        state.SkipWithError("the effects cannot be made");
        return;
    }
    std::array<gfx::VertexScreen, size_t(CScreenBurst::kRingSize) * CScreenBurst::kVerticesPerQuad> quads{};
    long allocations = 0, frames = 0, sparks = 0;
    const bool counting = bench::AllocationCounterWorks();
    for (auto _ : state) {
        bench::CountingWindow window;
        effects.Step(true);
        for (CParticlePool* pool : {&BurstParticles(), &DebrisParticles(), &FlashParticles()}) pool->Draw();
        benchmark::DoNotOptimize(ScreenBurst()->BuildVertices(quads));
        EndFrameQueues();
        ResetMatrixStack();
        allocations += window.Count();
        sparks += (SparkTrails()->WriteIndex() - SparkTrails()->ReadIndex() + 128) % 128;
        ++frames;
    }
    state.counters["particles"] = 3 * CParticlePool::kCapacity;
    state.counters["sparks"] = double(sparks) / double(std::max(1L, frames));  // all die together every 40th step
    state.counters["burst_quads"] = ScreenBurst()->QuadCount();
    state.counters["trail_sections"] = GetSmokeTrailManager().Trail(0)->RingCount() * CSmokeTrailManager::kSlots;
    if (counting) state.counters["allocs_per_frame"] = double(allocations) / double(std::max(1L, frames));
    effects.Stop();
    UnloadAllModels();
}
BENCHMARK(BM_EffectCoresFullPools)->Unit(benchmark::kMicrosecond);

// A course and a car, drawn by the real device with the effects of the highest preset, or without.
struct DeviceScene : bench::HeadlessDevice {
    FullEffects effects;

    DeviceScene() : HeadlessDevice("effects bench", kWidth, kHeight) {
        if (!device) return;
        GameOptions().SetDefaults();
        GameOptions().SetShaderFlag(1);
        if (!LoadEffect(error)) return;
        for (int model : {2, 12, 48, 92})
            if (!LoadModel(model)) error = "model " + std::to_string(model) + " does not load";
        if (!LoadTextureArchive(0)) error = "group 0 does not load";
        CreateGammaRamp();
        CFrameCamera& camera = FrameCamera();
        camera.eye = {0, 300, 600};
        camera.target = {};
        camera.view = effects.view.view = MatrixLookAtRH(camera.eye, camera.target, {0, 1, 0});
        camera.inverseView = camera.secondaryView = camera.view;
        SetProjection(45, float(kWidth) / kHeight);
        device->SetTransform(gfx::TransformKind::View, ToDeviceMatrix(camera.view));
    }
    ~DeviceScene() {
        Stop();
        ReleaseGammaRamp();
        ReleaseEffect();
    }
    void StartEffects() {
        if (!effects.Start()) error = "the effects cannot be made";
        CreatePostEffects();
        ApplyPostEffectOptions();
        GameOptions().CycleValue(1);  // with the inset view every other frame
        SceneState().current = kSceneRace;
    }
    void Stop() {
        effects.Stop();
        ReleasePostEffects();
        SceneState().current = 0;
    }
    void QueueScene() {
        ResetMatrixStack();
        QueueMesh(MakePartHandle(2, 0));
        for (int i = 0; i < 8; ++i) {
            LoadTopMatrix(MatrixTranslation(float(i) * 40 - 160, 0, 0));
            QueueMesh(MakePartHandle(12, 0));
            QueueAlphaMesh(MakePartHandle(92, 10), 0.9f);
        }
        LoadIdentityMatrix();
    }
};

void EffectsFrame(benchmark::State& state, bool withEffects) {
    static DeviceScene scene;
    if (!scene.device || !scene.error.empty()) {
        state.SkipWithError(scene.error.empty() ? "no device" : scene.error.c_str());
        return;
    }
    if (withEffects) scene.StartEffects();
    long frames = 0;
    for (auto _ : state) {
        scene.QueueScene();
        if (withEffects) {
            RaceWantsInsetView() = uint8_t(frames % 2);
            for (CParticlePool* pool : {&BurstParticles(), &DebrisParticles(), &FlashParticles()}) pool->Draw();
            GetSmokeTrailManager().AdvanceAll();
            PostEffects()->StartBlur(224);
        }
        RenderFrame();
        if (withEffects) scene.effects.Step(false);
        ++frames;
    }
    if (withEffects) scene.Stop();
}
void BM_FrameWithoutEffects(benchmark::State& state) { EffectsFrame(state, false); }
void BM_FrameWithEveryEffectFull(benchmark::State& state) { EffectsFrame(state, true); }
BENCHMARK(BM_FrameWithoutEffects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameWithEveryEffectFull)->Unit(benchmark::kMillisecond);

}  // namespace
