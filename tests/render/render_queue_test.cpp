// The render queue on the recording device: routing of draw items, the bucket limit, the presets
// of the draw types, technique choice, the flagged animation, fog stretch and the frame's order.

#include "render/render_queue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "core/effect_options.h"
#include "core/game_options.h"
#include "render/font_group.h"
#include "render/gamma_ramp.h"
#include "render/post_effects.h"
#include "render/projection.h"
#include "render/render_frame.h"
#include "render/screen_burst.h"
#include "render/sprite_queue.h"
#include "tests/render/render_test_scene.h"

namespace {

// Handles come from MakePartHandle(model, part) for models that SetUp loads; model 2 and part 99
// of model 1 are used further down as parts that are not loaded.
constexpr uint32_t kPlainPart = MakePartHandle(1, 0);     // draw type 6
constexpr uint32_t kCarPart = MakePartHandle(83, 0);      // draw type 2 (a passing airship)
constexpr uint32_t kEffectPart = MakePartHandle(48, 0);   // draw type 14
constexpr uint32_t kBoostTail = MakePartHandle(92, 10);   // draw type 4

// Collects every draw-type index whose bucket count is nonzero. Comparing whole sets lets a case
// check both that the item reached its buckets and that no other bucket got a copy.
std::set<int> FilledBuckets() {
    std::set<int> filled;
    for (int b = 0; b < kDrawTypeCount; ++b)
        if (DrawBucketCount(b) > 0) filled.insert(b);
    return filled;
}

class RenderQueueTest : public RenderScene {
protected:
    // The RenderScene constructor has already emptied the queues, reset the matrix stack and
    // zeroed the frame counter, so each test starts from these loaded models and nothing queued.
    void SetUp() override { LoadModels({1, 12, 48, 83, 92}); }
};

TEST_F(RenderQueueTest, DrawItemsAreRoutedByTheirFlags) {
    struct Case {
        uint32_t flags;
        std::set<int> buckets;
    };
    // Each case queues one plain part with the given flags and lists the buckets expected
    // afterwards. 0x8 and 0x8001 add bucket 17 beside their main bucket, 0x6 lands where 0x2 does
    // rather than where 0x4 does, and 0x20 behaves like 0.
    const Case kCases[] = {
        {0, {6}},          {0x10, {17}},      {0x18, {17}},   {0x8002, {7}},  {0x8001, {7, 17}},
        {0x1, {8}},        {0x2, {9}},        {0x4, {12}},    {0x6, {9}},     {0x8, {6, 17}},
        {0x9, {8, 17}},    {0xC, {12, 17}},   {0x20, {6}},
    };
    for (const Case& c : kCases) {
        ClearDrawQueues();
        // The last field is the alpha; 0.7 is looked for again in bucket 17's first stored alpha.
        QueueModelPart({kPlainPart, c.flags, 0.25f, 0.5f, 0.7f});
        EXPECT_EQ(FilledBuckets(), c.buckets) << std::hex << "flags 0x" << c.flags;
        if (c.buckets.count(17)) {
            EXPECT_FLOAT_EQ(DrawBucketAlpha(0), 0.7f) << std::hex << c.flags;
        }
        // Entries in bucket 7 keep the full flag word, so 0x8002 and 0x8001 stay distinguishable
        // there.
        if (c.buckets.count(7)) {
            EXPECT_EQ(DrawBucketFlags(0), c.flags);
        }
    }
    // Unloaded parts are ignored by every route.
    ClearDrawQueues();
    QueueModelPart({MakePartHandle(2, 0), 0, 0, 0, 1});
    QueueModelPart({MakePartHandle(1, 99), 0x8001, 0, 0, 1});
    EXPECT_TRUE(FilledBuckets().empty());
}

// Rates 0.25 and -0.35 at frame 10 give 2.5 and -3.5. Only the fractional part is stored, 0.5 and
// -0.5, so a negative rate keeps its negative sign instead of wrapping to 0.5.
TEST_F(RenderQueueTest, ScrollOffsetIsTheFractionOfFrameTimesRate) {
    SceneState().frameCounter = 10;
    QueueModelPart({kPlainPart, 0x1, 0.25f, -0.35f, 0});
    const Vec2 uv = DrawBucketOffset(0);
    EXPECT_FLOAT_EQ(uv.x, 0.5f);    // 2.5
    EXPECT_NEAR(uv.y, -0.5f, 1e-5);  // -3.5 keeps its sign
}

// Translations compose on the stack top: x becomes 1, then 11, while z stays 3. Each queued entry
// holds its own copy of the top as it was when queued, so the later translate does not change
// entry 0.
TEST_F(RenderQueueTest, QueuedEntriesKeepTheMatrixStackTop) {
    TranslateTop(1, 2, 3);
    QueueMesh(kPlainPart);
    TranslateTop(10, 0, 0);
    QueueMesh(kPlainPart);
    EXPECT_FLOAT_EQ(DrawBucketMatrix(6, 0).m[3][0], 1);
    EXPECT_FLOAT_EQ(DrawBucketMatrix(6, 1).m[3][0], 11);
    EXPECT_FLOAT_EQ(DrawBucketMatrix(6, 1).m[3][2], 3);
}

// 0x8002 alone does not set the mark; only the glare-source flag word does. A frame then clears
// the mark and leaves every bucket count at zero.
TEST_F(RenderQueueTest, GlareSourceMarkIsSetByFlags8003AndClearedAfterTheFrame) {
    RenderFrame();
    EXPECT_EQ(GlareSourceMark(), 0u);
    QueueMeshWithFlags(kPlainPart, 0x8002);
    EXPECT_EQ(GlareSourceMark(), 0u);
    QueueMeshWithFlags(kPlainPart, kFlagsGlareSource);
    EXPECT_EQ(GlareSourceMark(), 1u);
    RenderFrame();
    EXPECT_EQ(GlareSourceMark(), 0u);
    EXPECT_TRUE(FilledBuckets().empty()) << "every count is 0 after the present";
}

// A bucket holds at most 256 entries and the extra one is dropped. DrawsOfPart draws the part once
// and trims the log, so the frame should record exactly 256 times that many indexed draws.
TEST_F(RenderQueueTest, The257thEntryOfABucketIsDroppedAndTheFirst256Drawn) {
    const size_t perEntry = DrawsOfPart(kPlainPart);
    ASSERT_GT(perEntry, 0u);
    for (int i = 0; i < 257; ++i) QueueMesh(kPlainPart);
    EXPECT_EQ(DrawBucketCount(6), 256);
    device.ClearLog();
    RenderFrame();
    size_t meshDraws = 0;
    for (const auto& d : device.draws) meshDraws += d.kind == fake::RecordingDevice::DrawKind::Indexed;
    EXPECT_EQ(meshDraws, 256 * perEntry);
}

TEST_F(RenderQueueTest, BoostTailGlowIsDimmedUnlessItsSwitchIsOnAndGlareIsNot2) {
    // Game and effect options are global and outlive the test, so both are copied here and
    // restored after the loop.
    CGameOptions saved = GameOptions();
    CEffectOptionEx savedFx = GetEffectOptionEx();
    struct Case {
        bool boostTail;
        int glare;
        float stored;
    };
    // Preset 4 turns the boost-tail switch on and preset 0 turns it off. The stored alpha stays
    // 0.6 only when the switch is on and glare is not 2; otherwise it is 0.01.
    constexpr Case kCases[] = {{true, 0, 0.6f}, {false, 0, 0.01f}, {true, 2, 0.01f}};
    for (const Case& c : kCases) {
        ClearDrawQueues();
        GameOptions().SetQualityPreset(c.boostTail ? 4 : 0);
        ASSERT_EQ(GameOptions().IsFeatureOn(CGameOptions::kSwitchBoostTail), c.boostTail) << "preset table changed";
        GetEffectOptionEx().value[CEffectOptionEx::Glare] = c.glare;
        QueueAlphaMesh(kBoostTail, 0.6f);
        QueueAlphaMesh(kPlainPart, 0.6f);
        EXPECT_FLOAT_EQ(DrawBucketAlpha(0), c.stored);
        EXPECT_FLOAT_EQ(DrawBucketAlpha(1), 0.6f) << "other parts keep their value";
    }
    GameOptions() = saved;
    GetEffectOptionEx() = savedFx;
}

// The states each preset sets, and what its end leaves.
TEST_F(RenderQueueTest, PresetsSetAndUndoTheirStates) {
    using gfx::Blend;
    // With fog enabled in the fog state, ending a preset that turned fog off is expected to turn
    // it back on.
    FogState().enabled = 1;
    auto& s = device.States();

    BeginDrawType(0);
    EXPECT_TRUE(!s.lighting && s.zWrite && !s.fogEnable && !s.rangeFog);
    EndDrawType(0);
    EXPECT_TRUE(s.fogEnable && s.rangeFog) << "fog comes back from the fog state";

    // The translation by 0.5 must reach the Texture0 transform while type 3 is active. Ending type
    // 3 returns the stage to vertex coordinates with no texture transform.
    Matrix env = MatrixTranslation(0.5f, 0, 0);
    SetEnvironmentTextureMatrix(env);
    BeginDrawType(3);
    EXPECT_TRUE(s.lighting && !s.zWrite && device.Stage().textureTransform);
    EXPECT_EQ(device.Stage().texCoord, gfx::TexCoordSource::CameraSpaceReflection);
    EXPECT_EQ(device.Transform(gfx::TransformKind::Texture0), ToDeviceMatrix(env));
    EndDrawType(3);
    EXPECT_TRUE(!device.Stage().textureTransform && device.Stage().texCoord == gfx::TexCoordSource::Vertex);

    BeginDrawType(9);
    EXPECT_TRUE(s.alphaTest && s.alphaRef == 254);
    EndDrawType(9);
    EXPECT_EQ(s.alphaRef, 1);

    // Type 14 draws with destination blend One and no depth write. Its end restores InvSrcAlpha,
    // fog and the alpha test with reference 1.
    BeginDrawType(14);
    EXPECT_TRUE(s.destBlend == Blend::One && !s.zWrite && !s.fogEnable);
    EndDrawType(14);
    EXPECT_TRUE(s.destBlend == Blend::InvSrcAlpha && s.fogEnable && s.alphaTest && s.alphaRef == 1);

    BeginDrawType(15);
    EXPECT_EQ(s.fill, gfx::FillMode::Wireframe);
    EndDrawType(15);
    EXPECT_EQ(s.fill, gfx::FillMode::Solid);

    // Type 18 turns depth off and loads a perspective of pi/4, 640/480, near 5 and far 45000, the
    // same size the scene device is built with.
    BeginDrawType(18);
    EXPECT_TRUE(!s.zEnable && !s.zWrite);
    EXPECT_EQ(device.Transform(gfx::TransformKind::Projection),
              ToDeviceMatrix(MatrixPerspectiveFovRH(3.14159265f / 4, 640.0f / 480.0f, 5, 45000)));
    EndDrawType(18);

    // The plain state of types 6-9 is set once per pass; type 12 always sets it.
    DrawTechniquePasses(false);  // a pass over empty buckets clears the mark
    // Lighting is forced on before each Begin to see whether the preset writes it. Type 6 clears
    // it and sets the mark, type 7 then skips the write, and type 12 writes it regardless.
    s.lighting = true;
    BeginDrawType(6);
    EXPECT_FALSE(s.lighting);
    s.lighting = true;
    BeginDrawType(7);
    EXPECT_TRUE(s.lighting) << "the mark keeps type 7 from setting it again";
    BeginDrawType(12);
    EXPECT_FALSE(s.lighting);

    // The whole state block is compared, so any write by an out-of-range type, such as 19 or -1,
    // would fail the check.
    const gfx::RenderStates before = s;
    BeginDrawType(19);
    EndDrawType(-1);
    EXPECT_EQ(s, before) << "types outside 0-18 do nothing";
    FogState().enabled = 0;
}

TEST_F(RenderQueueTest, TechniqueIsChosenByDrawTypeWhenTheEffectIsLoaded) {
    std::string error;
    ASSERT_TRUE(LoadEffect(error));
    CGameOptions saved = GameOptions();
    GameOptions().SetShaderFlag(1);

    // With the effect loaded and the shader flag on, these four entries should between them use
    // all four techniques: None, PerPixel, Road and UvAnimation.
    QueueMesh(kCarPart);                         // type 2
    QueueScrollingMesh(kPlainPart, 0.25f, 0.75f);  // bucket 8
    QueueMeshInBucket(kPlainPart, 10);
    QueueMesh(kPlainPart);                       // type 6
    device.ClearLog();
    RenderFrame();

    std::set<gfx::Technique> seen;
    bool uvSeen = false;
    for (const auto& d : device.draws) {
        if (d.kind != fake::RecordingDevice::DrawKind::Indexed) continue;
        seen.insert(d.technique);
        if (d.technique == gfx::Technique::UvAnimation) {
            // The scrolling entry's offsets 0.25 and 0.75 are exact in float and pass to UV_add
            // unchanged, so plain equality is used.
            const gfx::Vec4 uv = d.effect.vectors[size_t(gfx::EffectParam::UvAdd)];
            uvSeen = uv.x == 0.25f && uv.y == 0.75f;
        }
    }
    const std::set<gfx::Technique> expected{gfx::Technique::None, gfx::Technique::PerPixel, gfx::Technique::Road,
                                            gfx::Technique::UvAnimation};
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(uvSeen) << "the scrolling entry's offset goes to UV_add";
    // After the frame the device and the queue are both back at technique None, index 0.
    EXPECT_EQ(device.CurrentTechnique(), gfx::Technique::None);
    EXPECT_EQ(CurrentTechniqueIndex(), 0);
    EXPECT_STREQ(TechniqueName(3), "TRoadShader");

    // Without the shader flag every bucket draws fixed-function.
    GameOptions().SetShaderFlag(0);
    QueueMesh(kCarPart);
    QueueScrollingMesh(kPlainPart, 0.25f, 0.75f);
    device.ClearLog();
    RenderFrame();
    for (const auto& d : device.draws) EXPECT_EQ(d.technique, gfx::Technique::None);
    GameOptions() = saved;
    ReleaseEffect();
}

TEST_F(RenderQueueTest, FlaggedSurfacesTakeTheTextureOfTheirPhase) {
    LoadGroups({3});
    CGameOptions saved = GameOptions();
    GameOptions().SetShaderFlag(1);
    // Returns the texture id of an entry in group 3, which the cases compare against the first
    // draw of each frame.
    auto textureOf = [](int entry) { return GetTextureByHandle(MakeTextureHandle(3, entry))->texture->Id(); };
    struct Case {
        uint32_t flags;
        int frame;
        int entry;  // -1: the part's own texture
    };
    // For 0x8002 the texture changes with the frame counter: its own at 0, entry 49 at 80, 51 at
    // 240 and its own again at 320.
    constexpr Case kCases[] = {
        {0x8002, 0, -1}, {0x8002, 80, 49}, {0x8002, 240, 51}, {0x8002, 320, -1}, {0x8005, 0, 39},
        {0x8005, 80, 38}, {0x8006, 60, 44}, {0x8003, 160, 53}, {0x8001, 160, 43},
    };
    const size_t perEntry = DrawsOfPart(kEffectPart);
    device.ClearLog();
    // Drawing the part directly, outside the queue, records its own texture, which is the expected
    // result for cases marked -1.
    GetModelPartByHandle(kEffectPart)->Draw(device);
    const gfx::TextureId own = device.draws[0].texture;
    for (const Case& c : kCases) {
        SceneState().frameCounter = c.frame;
        QueueMeshWithFlags(kEffectPart, c.flags);
        device.ClearLog();
        RenderFrame();
        ASSERT_GE(device.draws.size(), perEntry);
        EXPECT_EQ(device.draws[0].texture, c.entry < 0 ? own : textureOf(c.entry))
            << std::hex << c.flags << std::dec << " at frame " << c.frame;
    }
    // A flag word outside the cases queues without error but produces no draw at all.
    QueueMeshWithFlags(kEffectPart, 0x8009);
    device.ClearLog();
    RenderFrame();
    EXPECT_TRUE(device.draws.empty()) << "other flag words are not drawn";
    GameOptions() = saved;
}

// The camera is 3000 from its target and the fog is stored as 4000 to 10000. Stretched, start
// moves by 1000 to 5000 and end by 4000 to 14000. With the unstretched colour the stored values
// pass through unchanged.
TEST_F(RenderQueueTest, FogIsStretchedByCameraDistanceUnlessItsColourSaysNot) {
    FrameCamera().eye = {0, 0, 0};
    FrameCamera().target = {0, 0, 3000};  // 2000 beyond the first 1000
    FogState() = {1, 0xFF808080, 4000, 10000};
    UpdateFog();
    EXPECT_TRUE(device.States().fogEnable && device.States().rangeFog);
    EXPECT_FLOAT_EQ(device.States().fogStart, 5000);
    EXPECT_FLOAT_EQ(device.States().fogEnd, 14000);
    FogState().color = kUnstretchedFogColor;
    UpdateFog();
    EXPECT_FLOAT_EQ(device.States().fogStart, 4000);
    EXPECT_FLOAT_EQ(device.States().fogEnd, 10000);
    // Camera and fog are global; resetting both keeps later tests from seeing the stretch.
    FrameCamera() = {};
    ResetFogStates();
}

// One frame should clear once to opaque black and present once. The draws run in order: the
// scene's indexed draw first, the sprite from memory second to last, and the font group's buffer
// draw last with fog off. The sprite queue is empty afterwards.
TEST_F(RenderQueueTest, FrameDrawsSceneThenSpritesThenTextAndPresentsOnce) {
    LoadGroups({0});
    ASSERT_TRUE(CreateFontGroupRenderers());
    MainFontGroups().Select(StandardFontGroup(0));
    MainFontGroups().PrintString("GO");
    QueueMesh(kPlainPart);
    QueueSprite(MakeTextureHandle(0, 36), 0, 0, 1, 1, 0, 0, 0, 0xFFFFFFFF);
    device.ClearLog();
    RenderFrame();
    ASSERT_EQ(device.clears.size(), 1u);
    EXPECT_EQ(device.clears[0].color, 0xFF000000u);
    EXPECT_EQ(device.presents, 1);
    ASSERT_GE(device.draws.size(), 3u);
    using Kind = fake::RecordingDevice::DrawKind;
    EXPECT_EQ(device.draws.front().kind, Kind::Indexed) << "the scene first";
    EXPECT_EQ(device.draws[device.draws.size() - 2].kind, Kind::Memory) << "then the sprites";
    EXPECT_EQ(device.draws.back().kind, Kind::Buffer) << "then the font groups";
    EXPECT_FALSE(device.draws.back().states.fogEnable);
    EXPECT_EQ(SpriteQueueCount(), 0);
    ReleaseFontGroupRenderers();
}

TEST_F(RenderQueueTest, ScreenFlashSendsOneInvertedRampAFrameThenRestoresOnce) {
    ASSERT_TRUE(CreateGammaRamp());
    ASSERT_TRUE(CreateScreenBurst());
    CScreenBurst& burst = *ScreenBurst();
    burst.SetActive(true);
    // Seven spawns give red[255] = (1 - 0.35) * 65535, truncated to 42597, and one ramp is sent
    // per frame.
    for (int step = 0; step < 7; ++step) burst.Spawn();
    device.gammaRamps.clear();
    RenderFrame();
    ASSERT_EQ(device.gammaRamps.size(), 1u) << "once a frame while the counter runs";
    EXPECT_EQ(device.gammaRamps[0].red[255], uint16_t((1 - 7 * 0.05) * 65535));
    // After a reset request, two frames send only one ramp, the stored one, and the pending
    // restore is cleared.
    burst.RequestReset();
    device.gammaRamps.clear();
    RenderFrame();
    RenderFrame();
    ASSERT_EQ(device.gammaRamps.size(), 1u) << "the stored ramp comes back once";
    EXPECT_EQ(device.gammaRamps[0], GammaRamp()->Ramp());
    EXPECT_FALSE(burst.RestorePending());
    ReleaseScreenBurst();
    ReleaseGammaRamp();
}

// With no post-processing object, the projected point is put beyond the far plane (z > 1) so
// callers skip it.
TEST(ProjectToScreenPost, ParksTheLabelWithoutPostProcessing) {
    ASSERT_EQ(PostEffects(), nullptr);
    const Vec3 at = ProjectToScreenPost(MatrixIdentity());
    EXPECT_GT(at.z, 1.0f) << "beyond the far plane: callers do not draw it";
}

}  // namespace
