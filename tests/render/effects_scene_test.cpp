// Every effect together on the real OpenGL device, driven the way the main loop and a race drive
// them: a car boosting round the first course with its smoke trail, flames and after-image, sparks
// off a wall, the glare of its glows, and the screen burst with the inverted picture. Each shot checks
// what a player would see; with ZBVN_GFX_PNG_DIR set, the presented pictures are written there.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/game_random.h"
#include "render/gamma_ramp.h"
#include "render/matrix_stack.h"
#include "render/particle_pool.h"
#include "render/post_effects.h"
#include "render/projection.h"
#include "render/screen_burst.h"
#include "render/smoke_trail.h"
#include "render/spark_trails.h"
#include "tests/render/gl_render_test.h"

namespace {

constexpr uint32_t kCourse = MakePartHandle(2, 0);
constexpr uint32_t kCar = MakePartHandle(12, 0);
constexpr uint32_t kTailGlow = MakePartHandle(92, 10);
constexpr Vec3 kNozzles[2] = {{-4, 5, 21}, {4, 5, 21}};  // the car's exhausts, in its own frame

class FlatGround : public CGroundQuery {
public:
    bool GroundHeight(const Vec3&, float& height) const override {
        height = 0;
        return true;
    }
};

struct Rgb {
    int r, g, b;
};

// What one shot does in each frame and step.
struct Shot {
    const char* name;
    int frames;
    bool glow;       // the glowing tails of the exhausts
    bool boost;      // flames, smoke trail and after-image
    bool sparks;     // scraping the wall on its right
    bool stageTwo;   // the boost's second stage: the screen burst
    float speed;     // units a step
    bool glare = true;  // the glare pass over the glows
};

class EffectsSceneTest : public GlRenderTest<640, 480> {
protected:
    void SetUp() override {
        GlRenderTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        device_->KeepPresentedImage(true);
        GameSrand(3);
        for (int model : {2, 12, 48, 92}) ASSERT_TRUE(LoadModel(model)) << model;
        ASSERT_TRUE(LoadTextureArchive(0));
        ASSERT_TRUE(CreateGammaRamp());
        ASSERT_TRUE(CreateScreenBurst());
        ASSERT_TRUE(CreateSparkTrails());
        SparkTrails()->SetArmed(true);
        SparkTrails()->SetGroundQuery(&ground_);
        ASSERT_TRUE(GetSmokeTrailManager().Create(true, 2));
        CreatePostEffects();
        ApplyPostEffectOptions();
        for (CParticlePool* pool : {&BurstParticles(), &DebrisParticles(), &FlashParticles()}) pool->Clear();
    }

    void TearDown() override {
        for (CParticlePool* pool : {&BurstParticles(), &DebrisParticles(), &FlashParticles()}) pool->Clear();
        ReleasePostEffects();
        GetSmokeTrailManager().DestroyAll();
        ReleaseSparkTrails();
        ReleaseScreenBurst();
        ReleaseGammaRamp();
        GlRenderTest::TearDown();
    }

    // The car drives along the road from the course's start, its nose at -z of its own frame.
    void PlaceCar(float distance) {
        const Vec3 forward = Normalized({750, 0, 1050});  // the road's direction there
        forward_ = forward;
        right_ = {-forward.z, 0, forward.x};
        position_ = Vec3{1420, 0, 0} + forward * distance;
        car_ = MatrixRotationY(std::atan2(-forward.x, -forward.z)) * MatrixTranslation(position_.x, 0, position_.z);
        for (int i = 0; i < 2; ++i) nozzles_[i] = MatrixTranslation(kNozzles[i].x, kNozzles[i].y, kNozzles[i].z) * car_;
        CFrameCamera& camera = FrameCamera();
        camera.eye = position_ - forward * 110 + Vec3{0, 38, 0} - right_ * 20;
        camera.target = position_ + forward * 60 + Vec3{0, 8, 0};
        camera.view = MatrixLookAtRH(camera.eye, camera.target, {0, 1, 0});
        camera.inverseView = MatrixInverse(camera.view);
        camera.billboard = camera.inverseView;
        for (int i = 0; i < 3; ++i) camera.billboard.m[3][i] = camera.billboard.m[i][3] = 0;
        camera.secondaryView = camera.view;
        SetProjection(45, float(kWidth) / float(kHeight));
        device_->SetTransform(gfx::TransformKind::View, ToDeviceMatrix(camera.view));
    }

    // The race screen's drawing of one frame, then the main loop's render.
    void DrawFrame(const Shot& shot, int frame) {
        ResetMatrixStack();
        QueueMesh(kCourse);
        LoadTopMatrix(car_);
        QueueMesh(kCar);
        LoadIdentityMatrix();
        if (shot.glow)
            for (const Matrix& nozzle : nozzles_) {
                PushMatrix();
                LoadTopMatrix(nozzle);
                QueueMesh(kTailGlow);
                QueueAlphaMesh(kTailGlow, 0.9f);
                PopMatrix();
            }
        // The exhaust trail starts 5 units behind the nozzle, along the car's own z.
        if (shot.boost) GetSmokeTrailManager().UpdateSlot(trail_, MatrixTranslation(0, 0, 5) * nozzles_[0], {}, frame);
        BurstParticles().Draw();
        DebrisParticles().Draw();
        FlashParticles().Draw();
        GetSmokeTrailManager().AdvanceAll();
        RenderFrame();
    }

    // One fixed step of the race, bracketed as the main loop brackets it.
    void Step(const Shot& shot) {
        SparkTrailsBeginStep();
        PlaceCar(distance_ += shot.speed);
        if (shot.boost)
            for (const Matrix& nozzle : nozzles_) {
                BurstParticles().SpawnBurst(&nozzle, 1);
                BurstParticles().SpawnBurst(&nozzle, 4);
            }
        if (shot.sparks) {
            // The car's right rear corner against the wall: sparks thrown off it across the road
            // behind the car, a little slower than the car they came off.
            const Vec3 contact = position_ + right_ * 11 - forward_ * 22 + Vec3{0, 3, 0};
            for (int i = 0; i < 8; ++i) {
                const float side = float(GameRand()) / kGameRandMax, up = float(GameRand()) / kGameRandMax;
                const float along = float(GameRand()) / kGameRandMax;
                SparkTrails()->Emit(contact, right_ * (-1 - 2.5f * side) + Vec3{0, 0.3f + 0.9f * up, 0} +
                                                 forward_ * (shot.speed * (0.2f + 0.6f * along)));
            }
            Matrix flash = FrameCamera().billboard;  // facing the camera, as the car drawing's top does
            flash.m[3][0] = contact.x;
            flash.m[3][1] = contact.y;
            flash.m[3][2] = contact.z;
            FlashParticles().SpawnFlash(flash, 0.45f);
            DebrisParticles().SpawnDebris(&car_, right_);
        }
        for (CParticlePool* pool : {&BurstParticles(), &DebrisParticles(), &FlashParticles()}) pool->Update();
        CScreenBurst& burst = *ScreenBurst();
        burst.Update();
        if (shot.stageTwo)
            burst.Spawn();
        else
            burst.RequestReset();
        if (shot.boost)
            PostEffects()->StartBlur(shot.stageTwo ? 224 : 180);
        else
            PostEffects()->TickBlur();
        SparkTrailsUpdate();
        SparkTrailsEndStep();
        ++SceneState().frameCounter;
    }

    std::vector<uint8_t> Run(const Shot& shot) {
        if (shot.glare)
            PostEffects()->BeginGlare();
        else
            PostEffects()->EndGlare();
        ScreenBurst()->SetActive(shot.stageTwo);
        trail_ = shot.boost ? GetSmokeTrailManager().Start(0) : -1;
        PlaceCar(distance_);
        for (int frame = 0; frame < shot.frames; ++frame) {
            DrawFrame(shot, frame);
            Step(shot);
        }
        int w = 0, h = 0;
        std::vector<uint8_t> shown = device_->PresentedImage(w, h);
        EXPECT_EQ(w, kWidth);
        EXPECT_EQ(h, kHeight);
        WritePng(shot.name, shown);
        return shown;
    }

    static Rgb At(const std::vector<uint8_t>& px, int x, int y) {
        const size_t i = (size_t(y) * kWidth + size_t(x)) * 4;
        return {px[i], px[i + 1], px[i + 2]};
    }
    template <class Test>
    static int Count(const std::vector<uint8_t>& px, Test test) {
        int n = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) n += test(At(px, x, y)) ? 1 : 0;
        return n;
    }

    FlatGround ground_;
    Matrix car_ = MatrixIdentity();
    Matrix nozzles_[2] = {MatrixIdentity(), MatrixIdentity()};
    Vec3 position_, forward_, right_;
    float distance_ = 0;
    int trail_ = -1;
};

TEST_F(EffectsSceneTest, BoostSmokeSparksGlareAndBurst) {
    // name, frames, glow, boost, sparks, stage two, speed (glare pass on unless told)
    const Shot kBoost{"boost_smoke", 50, true, true, false, false, 6};
    const Shot kSparks{"wall_sparks", 24, false, false, true, false, 3};
    const Shot kBurst{"burst", 30, true, true, false, true, 6};

    // The glare first, while the road is clear of smoke and sparks: the same still frames with
    // and without the glare pass.
    ASSERT_TRUE(PostEffects()->Flags() & CPostEffects::kGlareReady);
    const Shot kNoGlare{"no_glare", 12, true, false, false, false, 0, false};
    const Shot kGlare{"glare", 12, true, false, false, false, 0};
    constexpr float kGlowReach = 60;  // pixels from an exhaust's point to the edge of its glare
    const std::vector<uint8_t> plain = Run(kNoGlare);
    const std::vector<uint8_t> glare = Run(kGlare);
    // The glare lights the exhausts' glows up: pixels brightened round each of them, and none
    // further than a glow's size from an exhaust.
    Vec3 exhausts[2];
    for (int i = 0; i < 2; ++i) exhausts[i] = ProjectToScreen(nozzles_[i]);
    int brightened[2] = {0, 0}, astray = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const Rgb a = At(glare, x, y), b = At(plain, x, y);
            if (a.r + a.g + a.b - b.r - b.g - b.b <= 3 * 8) continue;
            const float d0 = std::hypot(float(x) - exhausts[0].x, float(y) - exhausts[0].y);
            const float d1 = std::hypot(float(x) - exhausts[1].x, float(y) - exhausts[1].y);
            if (std::min(d0, d1) > kGlowReach)
                ++astray;
            else
                ++brightened[d0 < d1 ? 0 : 1];
        }
    EXPECT_GT(brightened[0], 100) << "round the left exhaust";
    EXPECT_GT(brightened[1], 100) << "round the right exhaust";
    EXPECT_EQ(astray, 0) << "the glare brightens only round its sources";

    const std::vector<uint8_t> boost = Run(kBoost);
    // The trail and the flames behind the car: light grey and orange over the dark road.
    const int smoky = Count(boost, [](Rgb c) { return c.r > 150 && c.g > 150 && c.b > 150; });
    EXPECT_GT(smoky, 800) << "a smoke trail streams behind the car";

    const std::vector<uint8_t> sparks = Run(kSparks);
    const int yellow = Count(sparks, [](Rgb c) { return c.r > 180 && c.g > 180 && c.b < 120; });
    EXPECT_GT(yellow, 30) << "yellow streaks of sparks";

    const std::vector<uint8_t> burst = Run(kBurst);
    // The inverted picture: the sky, black as drawn, shows white.
    const Rgb sky = At(burst, kWidth / 2, 5);
    EXPECT_GT(sky.r + sky.g + sky.b, 3 * 240) << "the gamma lookup inverts the picture";
    EXPECT_EQ(ScreenBurst()->QuadCount() > 0, true);
}

}  // namespace
