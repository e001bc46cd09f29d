// Smoke trails: the emit cadence of each interval, segment lifetimes (and the faster ageing of a
// growing ring), the ring's wrap, the tube's texture coordinates and fade-in, leaving out sections
// off screen, restarts, a renewed vertex store, and the manager's slots, switches and drawing.

#include "render/smoke_trail.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "core/scene_state.h"
#include "render/projection.h"
#include "render/texture_archive.h"
#include "tests/render/render_test_scene.h"

namespace {

// Feeding fewer frames than this makes segments age eight times faster, as the lifetime test
// shows.
constexpr int kGrown = 20;  // frames after which the ring has its full size

// The viewport is 640x480 with depth 0 to 1; the view and projection keep the values the struct
// starts with.
CSmokeTrailView ScreenView() {
    CSmokeTrailView view;
    view.viewport = {0, 0, 640, 480, 0, 1};
    return view;  // identity view and projection: world x, y in -1..1 are on screen
}

// Counts the segments from tail to head. Adding kCapacity before the % keeps the result
// non-negative after head wraps below tail: for example, head 3 and tail kCapacity - 2 give 5.
int Live(const CSmokeTrail& t) { return (t.Head() - t.Tail() + CSmokeTrail::kCapacity) % CSmokeTrail::kCapacity; }

// Each test gets a fresh trail with 8 sides per ring, which the vertex counts below rely on.
class SmokeTrailTest : public ::testing::Test {
protected:
    void SetUp() override { trail->Create(8); }

    void Start(int preset, int intervalFactor = 1) {
        // The reset comes first so that the preset applied next starts a new trail. intervalFactor
        // multiplies the preset's emit interval; in the first test, a factor of 2 turns interval 2
        // into 4.
        trail->Reset();
        trail->ApplyPreset(SmokeTrailPreset(preset), intervalFactor);
    }
    // One frame of the game: the car drawing feeds, then the main loop advances.
    void Frame(const Matrix& emitter, int frames = kGrown, const CSmokeTrailView& view = ScreenView()) {
        trail->Feed(emitter, {}, frames);
        trail->Advance(view);
    }
    void Frames(int n, float step = 0.001f) {
        // x_ carries over between calls, so further frames continue the trail from where it
        // stopped instead of jumping back to 0.
        for (int i = 0; i < n; ++i) Frame(MatrixTranslation(x_ += step, 0, 0));
    }

    std::unique_ptr<CSmokeTrail> trail = std::make_unique<CSmokeTrail>();
    float x_ = 0;
};

// Segments start on frames 1 and 2, then once per interval. Interval 2 adds segments on frames 4,
// 6 and 8; interval 3 on frames 5 and 8; the doubled interval of 4 only on frame 6 within eight
// frames.
TEST_F(SmokeTrailTest, FirstTwoFeedsStartSegmentsThenOneEveryInterval) {
    struct Case {
        int preset, factor;
        int live[8];  // segments after frames 1-8
    };
    const Case kCases[] = {
        {9, 1, {1, 2, 3, 4, 5, 6, 7, 8}},  // interval 1
        {1, 1, {1, 2, 2, 3, 3, 4, 4, 5}},  // interval 2
        {0, 1, {1, 2, 2, 2, 3, 3, 3, 4}},  // interval 3
        {1, 2, {1, 2, 2, 2, 2, 3, 3, 3}},  // interval 2 doubled at the lowest quality
    };
    for (const Case& c : kCases) {
        Start(c.preset, c.factor);
        for (int f = 0; f < 8; ++f) {
            Frames(1);
            EXPECT_EQ(Live(*trail), c.live[f]) << "preset " << c.preset << " x" << c.factor << ", frame " << f + 1;
        }
    }
}

TEST_F(SmokeTrailTest, SegmentsLiveTheirLifeAndAgeEightTimesFasterWhileTheRingGrows) {
    // Preset 9 emits every frame and gives each segment 30 frames of life, so 30 segments remain
    // after 100 frames.
    Start(9);  // a new segment every frame, 30 frames each
    Frames(100);
    EXPECT_EQ(Live(*trail), 30);
    Start(9);
    // Feeding kGrown / 2 = 10 frames keeps the ring growing, so segments age 8 per frame. Thirty
    // frames of life then last 4 frames, which leaves 4 live after 10.
    for (int i = 0; i < 10; ++i) Frame(MatrixTranslation(x_ += 0.001f, 0, 0), kGrown / 2);
    EXPECT_EQ(Live(*trail), 4) << "30 frames of life at 8 a frame";
    // The fade halfway through the growth is 0.5.
    EXPECT_FLOAT_EQ(trail->Fade(), 0.5f);
}

TEST_F(SmokeTrailTest, RingWrapsAndKeepsItsLengthAndSections) {
    // Start(5) serves only to reset. The preset applied after it gives the look the counts below
    // rely on: one segment per frame, and 80 live once the trail is full.
    Start(5);
    trail->ApplyPreset({1, 80, 1.8f, 0, 0xFFFFFFFF, 0}, 1);
    Frames(300);
    // 300 frames add 300 segments, so the head sits at 300 modulo the capacity.
    EXPECT_EQ(trail->Head(), 300 % CSmokeTrail::kCapacity);
    EXPECT_EQ(Live(*trail), 80);
    // 80 segments bound 79 sections. All of them are on screen because x never goes beyond 0.3.
    EXPECT_EQ(trail->RingCount(), 79) << "every section on screen";
    float sum = 0;
    // This walks from tail to head with the same wrap as Live. TotalLength must equal the sum, and
    // each length is the 0.001 the emitter moves per frame.
    for (int i = trail->Tail(); i != trail->Head(); i = (i + 1) % CSmokeTrail::kCapacity) sum += trail->Segment(i).length;
    EXPECT_NEAR(trail->TotalLength(), sum, 1e-4f);
    EXPECT_NEAR(sum, 79 * 0.001f, 1e-4f);
}

TEST_F(SmokeTrailTest, TubeFadesInFromTheOldEndAndWrapsItsTextureFourTimes) {
    Start(9);
    Frames(30, 0.01f);
    const auto v = trail->Vertices();
    // Each section draws 8 sides, each a pair of triangles with 6 vertices.
    ASSERT_EQ(v.size(), size_t(trail->RingCount()) * 8 * 6);
    const float length = trail->TotalLength();
    // va is the v coordinate at the old end: one 256th, scaled by 0.9921875 and divided by the
    // trail's length.
    const float va = (1.0f / 256) * 0.9921875f / length;
    EXPECT_FLOAT_EQ(v[0].v, va);
    // The old end's alpha is 510 x va truncated, that is twice 255 times v, so it is nearly zero
    // there.
    EXPECT_EQ(v[0].diffuse >> 24, uint32_t(510 * va)) << "the old end is nearly transparent";
    EXPECT_EQ(v.back().diffuse >> 24, 0xFFu) << "the new half keeps the colour's alpha";
    // Side k runs from u = k / 8 x 4 to (k + 1) / 8 x 4.
    EXPECT_FLOAT_EQ(v[6 * 7 + 0].u, 3.5f);
    // Side 7 is the last side, running from u 3.5 to 4.0, so the texture repeats four times around
    // the tube.
    EXPECT_FLOAT_EQ(v[6 * 7 + 2].u, 4.0f);
}

TEST_F(SmokeTrailTest, ARenewedStoreDrawsNothingUntilTheNextAdvanceBuildsWhatTheOldWouldHave) {
    // The twin gets the same 30 feeds and advances, so its vertices are what the trail's would be
    // without the renewal.
    CSmokeTrail twin;
    twin.Create(8);
    for (CSmokeTrail* t : {trail.get(), &twin}) {
        t->Reset();
        t->ApplyPreset(SmokeTrailPreset(9), 1);
        for (int i = 1; i <= 30; ++i) {
            t->Feed(MatrixTranslation(0.01f * float(i), 0, 0), {}, kGrown);
            t->Advance(ScreenView());
        }
    }
    ASSERT_GT(trail->RingCount(), 0);
    // Renewing the store throws away the sections already built.
    trail->RenewVertexStore();
    EXPECT_TRUE(trail->Vertices().empty()) << "the sections went with the old store";
    // One more Advance on each keeps the two in step, and the rebuilt bytes must match the twin's
    // exactly.
    trail->Advance(ScreenView());
    twin.Advance(ScreenView());
    const auto rebuilt = trail->Vertices(), expected = twin.Vertices();
    ASSERT_FALSE(rebuilt.empty());
    ASSERT_EQ(rebuilt.size(), expected.size());
    EXPECT_EQ(std::memcmp(rebuilt.data(), expected.data(), expected.size() * sizeof(gfx::VertexPct)), 0);
}

TEST_F(SmokeTrailTest, SectionsWhoseFarEndIsOffScreenAreLeftOut) {
    Start(9);
    const float xs[] = {0, 0.1f, 0.2f, 10, 20, 30};  // world x 10 is far right of a 640-wide screen
    for (float x : xs) Frame(MatrixTranslation(x, 0, 0));
    // Six feeds give six segments and five sections. Three of the sections are drawn: the two on
    // screen and the first one leaving it.
    EXPECT_EQ(Live(*trail), 6);
    EXPECT_EQ(trail->RingCount(), 3) << "the first section leaving the screen still closes the tube";
}

TEST_F(SmokeTrailTest, ASingleSegmentDrawsNothingAndARestartStartsAheadOfTheEmitter) {
    Start(9);
    // A quarter turn about y, applied before the move to x 100, points the emitter's z axis along
    // world x. Twenty units along that axis is therefore x 120, z 0.
    const Matrix emitter = MatrixRotationY(kPiF / 2) * MatrixTranslation(100, 0, 0);
    Frame(emitter);
    // A single segment has no section to draw.
    EXPECT_EQ(Live(*trail), 1);
    EXPECT_EQ(trail->RingCount(), 0);
    Frames(5);
    // Frames(5) moves the emitter elsewhere; the restart then makes the next feed drop every older
    // segment and start again.
    trail->RequestRestart();
    trail->Feed(emitter, {}, kGrown);
    EXPECT_EQ(Live(*trail), 1) << "every older segment discarded";
    // The first segment's ring is centred 20 units along the emitter's own z axis.
    Vec3 centre{};
    // The centre is the mean of the ring's 8 points.
    for (const Vec3& p : trail->Segment(trail->Tail()).ring) centre = centre + p * (1.0f / 8);
    EXPECT_NEAR(centre.x, 120, 1e-3f);
    EXPECT_NEAR(centre.z, 0, 1e-3f);
}

TEST_F(SmokeTrailTest, TheFirstFeedOfANewTrailStartsASegmentAndLaterOnesMoveIt) {
    Start(9);
    // With no Advance between them, the second feed moves the segment the first one started. After
    // an Advance, the next feed starts another segment.
    trail->Feed(MatrixTranslation(0, 0, 0), {}, kGrown);
    trail->Feed(MatrixTranslation(0.5f, 0, 0), {}, kGrown);
    EXPECT_EQ(Live(*trail), 1);
    trail->Advance(ScreenView());
    trail->Feed(MatrixTranslation(0.6f, 0, 0), {}, kGrown);
    EXPECT_EQ(Live(*trail), 2);
}

// ---- the manager, on the recording device with the game's data ----

class SmokeTrailManagerTest : public RenderScene {
protected:
    // The manager is a global shared by every test. It is enabled at quality 2 here and destroyed
    // in TearDown, and the pause-menu flag is cleared at both ends so that no test inherits it.
    void SetUp() override {
        SceneState().raceInPauseMenu = 0;
        ASSERT_TRUE(manager().Create(true, 2));
    }
    void TearDown() override {
        manager().DestroyAll();
        SceneState().raceInPauseMenu = 0;
    }
    static CSmokeTrailManager& manager() { return GetSmokeTrailManager(); }

    // A trail of a few sections in front of the camera.
    int Grow(int preset) {
        // Five updates, each followed by an Advance. Preset 9 adds a segment per frame, which
        // gives the 5 live segments a later test asserts.
        const int slot = manager().Start(preset);
        for (int f = 0; f < 5; ++f) {
            manager().UpdateSlot(slot, MatrixTranslation(0.01f * float(f), 0, 0), {}, kGrown);
            manager().Advance(ScreenView());
        }
        return slot;
    }
};

TEST_F(SmokeTrailManagerTest, SlotsStartFromTheFirstIdleOneAndClearAllFreesThem) {
    // Start hands out the first idle slot, from 0 to kSlots - 1, and returns -1 once none is idle.
    // UpdateSlot rejects indices outside that range.
    for (int i = 0; i < CSmokeTrailManager::kSlots; ++i) ASSERT_EQ(manager().Start(0), i);
    EXPECT_EQ(manager().Start(0), -1) << "no idle slot";
    EXPECT_FALSE(manager().UpdateSlot(CSmokeTrailManager::kSlots, MatrixIdentity(), {}, 0));
    EXPECT_FALSE(manager().UpdateSlot(-1, MatrixIdentity(), {}, 0));
    // ResetAll keeps the slots active, while ClearAll makes them idle. The next Start therefore
    // takes slot 0 again, with 8 sides at quality 2.
    manager().ResetAll();
    EXPECT_EQ(manager().StateOf(3), CSmokeTrailManager::kActive);
    manager().ClearAll();
    EXPECT_EQ(manager().StateOf(3), CSmokeTrailManager::kIdle);
    EXPECT_EQ(manager().Start(4), 0);
    EXPECT_EQ(manager().Trail(0)->Sides(), 8);
}

TEST_F(SmokeTrailManagerTest, QualityChoosesSidesAndIntervalsAndOtherPresetsAreWhiteAndPlain) {
    struct Case {
        int quality, sides, interval;  // of preset 0 (interval 3)
    };
    // Quality 0 gives 4 sides and doubles preset 0's interval to 6; quality 1 gives 4 sides at
    // interval 3; quality 2 gives 8 sides. Create runs again for each case with the new quality.
    for (const Case& c : {Case{0, 4, 6}, Case{1, 4, 3}, Case{2, 8, 3}}) {
        ASSERT_TRUE(manager().Create(true, c.quality));
        const int slot = manager().Start(0);
        EXPECT_EQ(manager().Trail(slot)->Sides(), c.sides) << "quality " << c.quality;
        EXPECT_EQ(manager().Trail(slot)->Look().interval, c.interval) << "quality " << c.quality;
    }
    // A preset number with no entry of its own, here 99, gets white, texture 0 and a life of 40.
    const CSmokeTrailPreset& other = manager().Trail(manager().Start(99))->Look();
    EXPECT_EQ(other.colour, 0xFFFFFFFFu);
    EXPECT_EQ(other.texture, 0u);
    EXPECT_EQ(other.life, 40);
}

TEST_F(SmokeTrailManagerTest, ADisabledManagerStartsNothingAndDrawsNothing) {
    // Create(false) returns false and leaves the manager disabled: no slot starts, updates fail
    // and DrawAll draws nothing. ClearLog drops the earlier draws so that only DrawAll's would
    // count.
    EXPECT_FALSE(manager().Create(false, 2));
    EXPECT_FALSE(manager().IsEnabled());
    EXPECT_EQ(manager().Start(0), -1);
    EXPECT_FALSE(manager().UpdateSlot(0, MatrixIdentity(), {}, kGrown));
    device.ClearLog();
    manager().DrawAll(false);
    EXPECT_TRUE(device.draws.empty());
}

TEST_F(SmokeTrailManagerTest, TrailsHoldStillInThePauseMenuAndAStopRestartsTheNextFeed) {
    const int slot = Grow(9);
    const int live = Live(*manager().Trail(slot));
    ASSERT_EQ(live, 5);
    // With the pause-menu flag set, AdvanceAll ages nothing. The flag is cleared again before the
    // stop.
    SceneState().raceInPauseMenu = 1;
    for (int i = 0; i < 50; ++i) manager().AdvanceAll();
    EXPECT_EQ(Live(*manager().Trail(slot)), live) << "nothing ages in the pause menu";
    SceneState().raceInPauseMenu = 0;

    // StopSlot makes the next update restart the trail with a single segment.
    manager().StopSlot(slot);
    manager().UpdateSlot(slot, MatrixIdentity(), {}, kGrown);
    EXPECT_EQ(Live(*manager().Trail(slot)), 1);
}

TEST_F(SmokeTrailManagerTest, DrawsUnlitAdditiveAndDimAtAFractionOfItsColourLeavingTheDeviceAsItWas) {
    // Group kTextureGroup holds the texture that preset 0 draws with.
    LoadGroups({CSmokeTrailManager::kTextureGroup});
    const int slot = Grow(0);  // textured with group 55 entry 3
    const int sections = manager().Trail(slot)->RingCount();
    ASSERT_GT(sections, 0);
    // Lighting, depth writes and inverse-source-alpha blending are set first so the test can see
    // the draw change them and then put them back.
    device.States().lighting = true;
    device.States().zWrite = true;
    device.States().destBlend = gfx::Blend::InvSrcAlpha;
    const gfx::RenderStates states = device.States();
    const gfx::TextureStage stage = device.Stage();
    device.ClearLog();

    gfx::TextureId loaded{};
    // Both passes must give one draw of sections x 8 sides x 2 triangles, taken from memory,
    // unlit, with no depth writes and additive blending. ClearLog after each pass keeps the count
    // at one.
    for (bool dim : {false, true}) {
        manager().DrawAll(dim);
        ASSERT_EQ(device.draws.size(), 1u) << "dim " << dim;
        const auto& d = device.draws.back();
        EXPECT_EQ(d.primitiveCount, sections * 8 * 2);
        EXPECT_FALSE(d.states.lighting);
        EXPECT_FALSE(d.states.zWrite);
        EXPECT_EQ(d.states.destBlend, gfx::Blend::One);
        EXPECT_TRUE(d.texture) << "the smoke texture";
        loaded = d.texture;
        EXPECT_EQ(d.kind, fake::RecordingDevice::DrawKind::Memory) << "drawn from memory, with no buffer of its own";
        const auto& bytes = d.vertices;
        ASSERT_EQ(bytes.size(), size_t(sections) * 8 * 6 * sizeof(gfx::VertexPct));
        gfx::VertexPct last{};
        std::memcpy(&last, bytes.data() + (size_t(sections) * 8 * 6 - 1) * sizeof(gfx::VertexPct), sizeof last);
        // Dimmed, each colour channel becomes 0x0C, that is 255 / 20 = 12.75 truncated to 12,
        // while the alpha stays FF.
        EXPECT_EQ(last.diffuse, dim ? 0xFF0C0C0Cu : 0xFFFFFFFFu) << "white, or a twentieth of it with its alpha kept";
        EXPECT_EQ(device.States(), states);
        EXPECT_EQ(device.Stage(), stage);
        device.ClearLog();
    }

    // The trail keeps the texture's handle: a released group draws untextured, never a dead
    // texture, and a reloaded one draws with its new texture.
    ReleaseTextureGroup(CSmokeTrailManager::kTextureGroup);
    // The handle stored earlier no longer names a texture the device holds.
    ASSERT_FALSE(device.textures.contains(loaded.value));
    manager().DrawAll(false);
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_FALSE(device.draws[0].texture);
    LoadGroups({CSmokeTrailManager::kTextureGroup});
    device.ClearLog();
    // After the group is reloaded, the draw picks up the new texture's handle.
    manager().DrawAll(false);
    ASSERT_EQ(device.draws.size(), 1u);
    const gfx::TextureId reloaded = device.draws[0].texture;
    EXPECT_TRUE(reloaded);
    EXPECT_NE(reloaded.value, loaded.value) << "not the released texture";
    EXPECT_TRUE(device.textures.contains(reloaded.value)) << "a texture the device holds";
}

}  // namespace
