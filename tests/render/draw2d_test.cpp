// 2D helpers: fades, sprite digits, full-screen pictures and bars, digit meshes and the resource
// switches.

#include "render/draw2d.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/frame_timer.h"
#include "render/projection.h"
#include "render/sprite_queue.h"
#include "tests/render/render_test_scene.h"
#include "tests/support/fake_platform.h"

namespace {

// StepFade adds the step to the alpha byte and clamps it to 0..255. On reaching either limit the
// whole colour becomes white with that alpha. Stopping short of a limit keeps the RGB, so
// 0xFF000000 stepped by -16 stays black with alpha 0xEF. 0xF0 plus 32 is 0x110, clamped to 0xFF.
TEST(StepFade, MovesAlphaAndSaturatesToWhite) {
    struct Case {
        uint32_t colour;
        int step;
        uint32_t expected;
    };
    constexpr Case kCases[] = {
        {0xF0FFFFFF, 32, 0xFFFFFFFF},    // past opaque: opaque white
        {0x10FFFFFF, -32, 0x00FFFFFF},   // past clear: transparent white
        {0xFF000000, -16, 0xEF000000},   // alpha 239 black
        {0x00FFFFFF, 16, 0x10FFFFFF},
        {0x12345678, 0, 0x12345678},
        {0x00FFFFFF, 1000, 0xFFFFFFFF},  // steps beyond a byte are clamped, no overflow
        {0xFFFFFFFF, -1000, 0x00FFFFFF},
        {0x00FFFFFF, 255, 0xFFFFFFFF},
        {0xFF123456, -255, 0x00FFFFFF},  // the whole word is compared: saturates to white
    };
    for (const Case& c : kCases) {
        uint32_t colour = c.colour;
        StepFade(colour, c.step);
        // The input colour prints in hex and the step in decimal, naming the failing case.
        EXPECT_EQ(colour, c.expected) << std::hex << c.colour << " step " << std::dec << c.step;
    }
}

// Every test draws at 1024x768. TearDown flushes the sprite queue so that queued entries do not
// carry over into the next test.
class Draw2dTest : public RenderScene {
protected:
    Draw2dTest() : RenderScene(1024, 768) {}
    void TearDown() override { DrawSpriteQueue(); }
};

// Three entries are queued for -12, ten pixels apart, ending ten pixels left of the given x. Entry
// i sits at 100 - 10 * (3 - i), giving 70, 80 and 90, each at half width and full height.
TEST_F(Draw2dTest, SpriteDigitsAreRightAlignedTenPixelsApart) {
    DrawSpriteDigits(100, 50, -12);
    ASSERT_EQ(SpriteQueueCount(), 3);
    const uint32_t expected[] = {MakeTextureHandle(0, 52), MakeTextureHandle(0, 41), MakeTextureHandle(0, 42)};
    for (int i = 0; i < 3; ++i) {
        const CSpriteEntry& e = SpriteQueueEntry(i);
        EXPECT_EQ(e.texture, expected[i]) << i;
        EXPECT_FLOAT_EQ(e.x, float(100 - 10 * (3 - i)));
        EXPECT_FLOAT_EQ(e.y, 50);
        EXPECT_FLOAT_EQ(e.scaleX, 0.5f);
        EXPECT_FLOAT_EQ(e.scaleY, 1.0f);
    }
}

TEST_F(Draw2dTest, FullScreenPicturesTintsAndBarsAreStretchedToTheScreen) {
    DrawFullscreenOverlay(MakeTextureHandle(2, 41), MakeTextureHandle(2, 42), 0x80FFFFFF);
    DrawScreenTint(0x40FF0000);
    DrawLetterboxBars();
    ASSERT_EQ(SpriteQueueCount(), 5);
    EXPECT_FLOAT_EQ(SpriteQueueEntry(1).x, 0.8f * 1024);
    EXPECT_FLOAT_EQ(SpriteQueueEntry(1).scaleX, 1.6f);
    EXPECT_FLOAT_EQ(SpriteQueueEntry(1).scaleY, 1.6f);
    EXPECT_FLOAT_EQ(SpriteQueueEntry(2).scaleX, 32);
    EXPECT_FLOAT_EQ(SpriteQueueEntry(2).scaleY, 24);
    EXPECT_EQ(SpriteQueueEntry(3).colour, 0xFF000000u);
    EXPECT_FLOAT_EQ(SpriteQueueEntry(3).scaleY * 32, 128) << "a sixth of the screen high";
    EXPECT_FLOAT_EQ(SpriteQueueEntry(4).y, 640);
}

// With stepPerRead at 0 the fake clock moves only when the test advances now. The frame must be
// begun and ended, with the step count and warning updated, before the warning draws. The sprite
// is 256 by 32, centred at x = (1024 - 256) / 2 = 384 and placed at y = 768 - 32 = 736.
TEST_F(Draw2dTest, LowFrameRateWarningIsCentredAtTheBottomWhileTheRateIsLow) {
    fake::Clock clock;
    clock.stepPerRead = 0;
    CreateFrameTimer(clock);
    DrawLowFrameRateWarning();
    EXPECT_EQ(SpriteQueueCount(), 0) << "no warning at full rate";
    FrameTimer()->BeginFrame();
    clock.now += 100'000;  // a frame at 10 fps
    FrameTimer()->EndFrame();
    FrameTimer()->UpdateStepCount(0);
    FrameTimer()->UpdateLowRateWarning();
    DrawLowFrameRateWarning();
    ReleaseFrameTimer();
    ASSERT_EQ(SpriteQueueCount(), 1);
    const CSpriteEntry& e = SpriteQueueEntry(0);
    EXPECT_EQ(e.texture, MakeTextureHandle(3, 132));
    EXPECT_FLOAT_EQ(e.x, (1024 - 256) / 2);
    EXPECT_FLOAT_EQ(e.y, 768 - 32);
    EXPECT_FLOAT_EQ(e.scaleX, 1);
    EXPECT_EQ(e.colour, 0xFFFFFFFFu);
}

// Digits are placed at the camera-space x (100 from inverseView) plus the given x of 1, then 0, 2
// and 4 more, right-aligned. Values are clamped to 0..999: 1234 shows 999, -5 shows 0, and 7 takes
// only the rightmost slot.
TEST_F(Draw2dTest, MeshNumbersAreClampedAndRightAlignedInCameraSpace) {
    LoadModels({0});
    FrameCamera().inverseView = MatrixTranslation(100, 0, 0);
    struct Case {
        int value;
        std::vector<std::pair<int, float>> digits;  // digit, x offset from the camera-space x
    };
    const Case kCases[] = {
        {7, {{7, 4}}},
        {1234, {{9, 0}, {9, 2}, {9, 4}}},
        {-5, {{0, 4}}},
        {305, {{3, 0}, {0, 2}, {5, 4}}},
    };
    for (const Case& c : kCases) {
        ClearDrawQueues();
        DrawMeshNumberA(1, 2, 3, c.value);
        ASSERT_EQ(DrawBucketCount(kBucketOverlay), int(c.digits.size())) << c.value;
        for (size_t i = 0; i < c.digits.size(); ++i) {
            EXPECT_EQ(DrawBucketPart(kBucketOverlay, int(i)), DigitMesh(DigitTable::A, c.digits[i].first)) << c.value;
            const Matrix& m = DrawBucketMatrix(kBucketOverlay, int(i));
            EXPECT_FLOAT_EQ(m.m[3][0], 100 + 1 + c.digits[i].second) << c.value;
            EXPECT_FLOAT_EQ(m.m[3][1], 2);
            EXPECT_FLOAT_EQ(m.m[3][2], 3);
        }
    }
    EXPECT_EQ(DigitMesh(DigitTable::B, 3), MakePartHandle(10, 49));
    EXPECT_EQ(DigitMesh(DigitTable::C, 3), MakePartHandle(10, 59));
    // Resets the shared camera so the translation set above does not leak into other tests.
    FrameCamera() = {};
}

// Switching to race resources loads groups 3 and 107 and models 81 and 120, unloads the menu
// groups, and presents nothing. The first menu switch presents the banner once before loading. The
// second, with everything already loaded, presents no banner.
TEST_F(Draw2dTest, ResourceSwitchesSwapGroupsAndModelsAndShowTheBannerOnlyWhenLoading) {
    ASSERT_EQ(CreateSpriteLayer(), 0);
    SwitchToRaceResources();
    for (int g : {3, 107}) EXPECT_TRUE(IsTextureGroupLoaded(g)) << g;
    for (int m : {81, 120}) EXPECT_TRUE(IsModelLoaded(m)) << m;
    for (int g : {1, 2, 112}) EXPECT_FALSE(IsTextureGroupLoaded(g)) << g;
    EXPECT_EQ(device.presents, 0) << "no banner on the way to the race";

    SwitchToMenuResources();
    EXPECT_EQ(device.presents, 1) << "the banner once, before the first load";
    for (int g : {1, 2, 112}) EXPECT_TRUE(IsTextureGroupLoaded(g)) << g;
    EXPECT_TRUE(IsModelLoaded(1));
    for (int g : {3, 107}) EXPECT_FALSE(IsTextureGroupLoaded(g)) << g;
    EXPECT_FALSE(IsModelLoaded(81));

    SwitchToMenuResources();
    EXPECT_EQ(device.presents, 1) << "everything loaded: no banner";
    ReleaseSpriteLayer();
}

}  // namespace
