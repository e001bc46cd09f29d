// The screen burst: quad size by screen width, the switch by quality, spawning and its cap, the
// alpha ramp and lifetime of a quad, the ring's wrap, the vertices, the reset, and the frame's
// gamma flash with the glare request around it.

#include "render/screen_burst.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>

#include "core/app.h"
#include "core/game_options.h"
#include "render/gamma_ramp.h"
#include "render/post_effects.h"
#include "render/render_device.h"
#include "render/render_frame.h"
#include "tests/support/recording_device.h"

namespace {

// Each test starts from an enabled burst at the default quality preset 4, with quads allowed. The
// positions below assume the 640x480 screen that TearDown restores, whose middle is 320, 240.
class ScreenBurstTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameOptions().SetDefaults();  // quality preset 4
        ASSERT_TRUE(burst->Create(true));
        burst->UpdateEnabled();
        ASSERT_TRUE(burst->Active());
    }
    void TearDown() override {
        // Quad sizes depend on ScreenWidth, and one test here changes it.
        ScreenWidth = 640;
        ScreenHeight = 480;
        GameOptions().SetDefaults();
    }

    std::unique_ptr<CScreenBurst> burst = std::make_unique<CScreenBurst>();
};

// The half size is width / 320, since a full quad is width / 160: 640 gives 2, 1024 gives 3.2 and
// 1600 gives 5. The height plays no part. Create runs again for each case after the size is set.
TEST_F(ScreenBurstTest, QuadsAreScreenWidthOver160PixelsWide) {
    struct Case {
        int width, height;
        float half;
    };
    for (const Case& c : {Case{640, 480, 2}, Case{1024, 768, 3.2f}, Case{1600, 1200, 5}}) {
        ScreenWidth = c.width;
        ScreenHeight = c.height;
        ASSERT_TRUE(burst->Create(true));
        EXPECT_FLOAT_EQ(burst->HalfSize(), c.half) << c.width;
    }
}

TEST_F(ScreenBurstTest, OnlyAllowedAtQualityAboveTwoDoesItSpawn) {
    struct Case {
        bool allowed;
        int preset;
        bool active;
    };
    // Spawning needs both the allowed flag passed to Create and a quality preset above 2. When
    // active, one spawn adds 6 quads and counts 1; when inactive, it adds and counts nothing.
    for (const Case& c : {Case{true, 3, true}, Case{true, 2, false}, Case{false, 4, false}}) {
        ASSERT_TRUE(burst->Create(c.allowed));
        GameOptions().SetQualityPreset(c.preset);
        burst->UpdateEnabled();
        burst->Spawn();
        EXPECT_EQ(burst->Active(), c.active) << "allowed " << c.allowed << ", preset " << c.preset;
        EXPECT_EQ(burst->Counter(), c.active ? 1 : 0);
        EXPECT_EQ(burst->QuadCount(), c.active ? 6 : 0);
    }
}

// 50 spawns of 6 would be 300 quads. The ring stops at kRingSize - 1, keeping one slot free, while
// the counter still counts all 50 calls.
TEST_F(ScreenBurstTest, SpawningStopsAtAFullRingWhileTheCounterGoesOn) {
    for (int step = 0; step < 50; ++step) burst->Spawn();
    EXPECT_EQ(burst->QuadCount(), CScreenBurst::kRingSize - 1);
    EXPECT_EQ(burst->Counter(), 50);
}

TEST_F(ScreenBurstTest, AQuadFlowsOutwardReachesFullAlphaOnItsTenthUpdateAndRetiresAfterForty) {
    burst->Spawn();
    const CScreenBurstQuad start = burst->Quad(0);
    // These are offsets from the middle of the screen. The square root of (cx / 160)^2 + (cy /
    // 120)^2 equal to 1 puts the quad on an ellipse a quarter of the width and height out.
    const float cx = start.x - 320, cy = start.y - 240;
    EXPECT_NEAR(std::sqrt(cx * cx * 16 / (640.f * 640) + cy * cy * 16 / (480.f * 480)), 1, 1e-4f)
        << "a quarter of the screen out from the middle";
    EXPECT_EQ(start.alpha, 20);
    // Alpha starts at 20 and gains 24 per update: 20 + 24 x 9 = 236 after nine updates. The tenth
    // would give 260, which is held at 255.
    const int kAlphaAfter[] = {44, 68, 92, 116, 140, 164, 188, 212, 236, 255, 255};
    for (int update = 1; update <= 11; ++update) {
        burst->Update();
        EXPECT_EQ(burst->Quad(0).alpha, kAlphaAfter[update - 1]) << "update " << update;
    }
    const CScreenBurstQuad& q = burst->Quad(0);
    // The dot product of the new offset with the start offset exceeds the start's squared length
    // only when the quad has moved outward along its start direction.
    EXPECT_GT((q.x - 320) * cx + (q.y - 240) * cy, cx * cx + cy * cy) << "further out than it started";
    // Updates 12 to 39 bring the total to 39, so the 6 quads are still there; the 40th update
    // retires them.
    for (int update = 12; update < 40; ++update) burst->Update();
    EXPECT_EQ(burst->QuadCount(), 6);
    burst->Update();
    EXPECT_EQ(burst->QuadCount(), 0) << "retired after 40 updates";
}

TEST_F(ScreenBurstTest, TheRingWrapsAndOnlyQuadsBeforeTheWriteIndexMoveOrDraw) {
    // Each round spawns 6 quads and ages them all by one update. At most 40 rounds live at once,
    // which is 240 quads, below the cap. The write index therefore reaches 42 x 6 = 252, which
    // wraps to 4 in the 248-slot ring, while the read index has moved past the retired first
    // rounds.
    for (int step = 0; step < 42; ++step) {
        burst->Spawn();
        burst->Update();
    }
    // 42 spawns of 6 pass the end of the 248-slot ring; the oldest have retired.
    EXPECT_LT(burst->WriteIndex(), burst->ReadIndex());
    const int written = burst->WriteIndex();
    const CScreenBurstQuad beyond = burst->Quad(written);  // stale, never spawned into this round
    burst->Update();
    // The slot at the write index lies outside the live range after the wrap, so the update leaves
    // its life unchanged.
    EXPECT_EQ(burst->Quad(written).life, beyond.life) << "the slot at the write index is not moved";
    // The array has room for six vertices per slot of the whole ring. BuildVertices returns the
    // number of quads it built, which must equal QuadCount.
    std::array<gfx::VertexScreen, size_t(CScreenBurst::kRingSize) * 6> vertices{};
    EXPECT_EQ(burst->BuildVertices(vertices), burst->QuadCount());
}

TEST_F(ScreenBurstTest, VerticesAreBlackSquaresWithTheQuadsAlpha) {
    // After one update the alpha is 20 + 24 = 44, so the vertex colour is black with 44 in its top
    // byte.
    burst->Spawn();
    burst->Update();
    std::array<gfx::VertexScreen, 36> v{};
    ASSERT_EQ(burst->BuildVertices(v), 6);
    const CScreenBurstQuad& q = burst->Quad(0);
    EXPECT_EQ(v[0].diffuse, 44u << 24);
    // At 640 wide the half size is 2. Vertex 0 is the top-left corner, and vertex 4 is the
    // bottom-right corner, where u and v are 1.
    EXPECT_FLOAT_EQ(v[0].x, q.x - 2);
    EXPECT_FLOAT_EQ(v[0].y, q.y - 2);
    EXPECT_FLOAT_EQ(v[4].x, q.x + 2);
    EXPECT_FLOAT_EQ(v[4].y, q.y + 2);
    EXPECT_FLOAT_EQ(v[4].u, 1);
    EXPECT_FLOAT_EQ(v[4].v, 1);
    EXPECT_FLOAT_EQ(v[0].rhw, 0.02f);
}

TEST_F(ScreenBurstTest, AResetDropsEverythingAndAsksForTheGammaBackOnlyWhenSomethingRan) {
    // A reset with nothing spawned asks for no gamma restore. After a spawn it does ask, and it
    // empties the counter and the quads at once; Clear then drops the pending restore.
    burst->RequestReset();
    EXPECT_FALSE(burst->RestorePending()) << "nothing ran";
    burst->Spawn();
    burst->RequestReset();
    EXPECT_TRUE(burst->RestorePending());
    EXPECT_EQ(burst->Counter(), 0);
    EXPECT_EQ(burst->QuadCount(), 0);
    burst->Clear();
    EXPECT_FALSE(burst->RestorePending());
}

TEST(ScreenBurstFrame, DrawsItsQuadsAndLeavesTheDeviceAsItWas) {
    // ScopedRenderDevice puts the recording device in place for this scope, so Draw's calls land
    // in device.draws.
    fake::RecordingDevice device;
    ScopedRenderDevice scoped(&device);
    GameOptions().SetDefaults();
    CScreenBurst burst;
    ASSERT_TRUE(burst.Create(true));
    // Before UpdateEnabled the burst is inactive, and after it the ring is still empty; neither
    // case draws.
    burst.Draw();
    EXPECT_TRUE(device.draws.empty()) << "inactive";
    burst.UpdateEnabled();
    burst.Draw();
    EXPECT_TRUE(device.draws.empty()) << "empty";
    burst.Spawn();
    // Fog is switched on first so the test can see the draw turn it off and then put it back.
    device.States().fogEnable = true;
    const gfx::RenderStates states = device.States();
    const gfx::TextureStage stage = device.Stage();
    burst.Draw();
    ASSERT_EQ(device.draws.size(), 1u);
    // One spawn's 6 quads make 12 triangles in a single draw, with fog off, no culling,
    // inverse-source-alpha blending and modulated texture alpha. The states and stage afterwards
    // must equal those taken before.
    EXPECT_EQ(device.draws[0].primitiveCount, 12);
    EXPECT_EQ(device.draws[0].format, gfx::VertexFormat::ScreenColorTex);
    EXPECT_FALSE(device.draws[0].states.fogEnable);
    EXPECT_EQ(device.draws[0].states.cull, gfx::CullMode::None) << "its quads run counter-clockwise";
    EXPECT_EQ(device.draws[0].states.destBlend, gfx::Blend::InvSrcAlpha);
    EXPECT_EQ(device.draws[0].stage.alphaOp, gfx::TextureOp::Modulate);
    EXPECT_EQ(device.States(), states);
    EXPECT_EQ(device.Stage(), stage);
}

// The frame inverts the gamma lookup from the burst's counter, and the glare is asked for in every
// frame the inversion does not run, so a frame without glare (the inset view's) never ends it.
TEST(ScreenBurstFrame, GammaInversionSuspendsTheGlareOnlyWhileItRuns) {
    fake::RecordingDevice device;
    ScopedRenderDevice scoped(&device);
    GameOptions().SetDefaults();
    // The globals are created in the order gamma ramp, burst, post effects, and released in the
    // reverse order at the end.
    ASSERT_TRUE(CreateGammaRamp());
    ASSERT_TRUE(CreateScreenBurst());
    CreatePostEffects();
    CScreenBurst& burst = *ScreenBurst();
    CPostEffects& post = *PostEffects();
    burst.UpdateEnabled();

    post.CancelGlare();  // as a frame with the inset view leaves it
    RenderFrame();
    // A frame in which no inversion runs asks for the glare again after CancelGlare.
    EXPECT_TRUE(post.IsGlareRequested()) << "asked for again in the next frame";

    // 25 spawns put the counter past 20, where the inversion is complete: entry 0 maps to 65535
    // and entry 255 to 0. Exactly one ramp is set, and the glare is not asked for.
    for (int step = 0; step < 25; ++step) burst.Spawn();
    device.gammaRamps.clear();
    RenderFrame();
    ASSERT_EQ(device.gammaRamps.size(), 1u);
    EXPECT_EQ(device.gammaRamps[0].red[0], 65535u) << "fully inverted from step 20 on";
    EXPECT_EQ(device.gammaRamps[0].red[255], 0u);
    EXPECT_FALSE(post.IsGlareRequested());

    // After a reset the next frame sets the stored ramp once and asks for the glare again.
    burst.RequestReset();
    device.gammaRamps.clear();
    RenderFrame();
    ASSERT_EQ(device.gammaRamps.size(), 1u);
    EXPECT_EQ(device.gammaRamps[0], GammaRamp()->Ramp()) << "the stored ramp once the boost stops";
    EXPECT_TRUE(post.IsGlareRequested());

    ReleasePostEffects();
    ReleaseScreenBurst();
    ReleaseGammaRamp();
}

}  // namespace
