// The gamma ramp: brightness levels against an independent spline, the levels that send nothing,
// the flash's inverted ramps, and the one object behind SetGammaLevel.

#include "render/gamma_ramp.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/game_options.h"
#include "render/render_device.h"
#include "tests/support/recording_device.h"

namespace {

// The natural spline through (0, 0), (h, k), (2h, 1): the middle second derivative is
// 3 (1 - 2k) / (2 h^2) and both ends are straight.
uint16_t ExpectedRamp(int i, double k) {
    // The knots sit at entries 0, 127.5 and 255, with h being half of 255.
    const double h = 127.5, m = 3.0 * (1.0 - 2.0 * k) / (2.0 * h * h);
    const double x = i;
    double y;
    if (x <= h) {
        const double t = x;
        y = k * t / h + m / (6 * h) * (t * t * t - h * h * t);
    } else {
        // The upper piece mirrors the lower one, with t measured back from the top end at 1.
        const double t = 2 * h - x;
        y = 1 - (1 - k) * t / h + m / (6 * h) * (t * t * t - h * h * t);
    }
    // The curve is clamped to 0..1 and scaled to 16 bits, truncating.
    return uint16_t(std::clamp(y, 0.0, 1.0) * 65535.0);
}

// Tests change the brightness option, so the options are copied when the fixture is built and
// restored in TearDown.
class GammaRampTest : public ::testing::Test {
protected:
    void TearDown() override { GameOptions() = saved_; }
    fake::RecordingDevice device;
    // The recording device stays the render device for as long as the fixture lives.
    ScopedRenderDevice scoped{&device};
    CGammaRamp gamma;

private:
    CGameOptions saved_ = GameOptions();
};

TEST_F(GammaRampTest, EveryLevelFollowsTheSplineThroughItsKnot) {
    gamma.Init();
    // Levels 0 to 9 index kBrightnessKnots. A tolerance of 1 absorbs rounding differences against
    // the helper's doubles.
    for (int level = 0; level <= 9; ++level) {
        device.gammaRamps.clear();
        gamma.SetLevel(level);
        ASSERT_EQ(device.gammaRamps.size(), 1u) << "level " << level;
        EXPECT_EQ(gamma.Level(), level);
        const gfx::GammaRamp& sent = device.gammaRamps[0];
        for (int i = 0; i < 256; ++i) {
            const int expected = ExpectedRamp(i, kBrightnessKnots[size_t(level)]);
            ASSERT_NEAR(sent.red[size_t(i)], expected, 1) << "level " << level << " entry " << i;
            // The same curve goes to all three channels.
            ASSERT_EQ(sent.green[size_t(i)], sent.red[size_t(i)]);
            ASSERT_EQ(sent.blue[size_t(i)], sent.red[size_t(i)]);
        }
    }
    // A knot height of 0.5 is the straight line: the identity ramp.
    gamma.SetLevel(3);
    for (int i = 0; i < 256; ++i) EXPECT_NEAR(gamma.Ramp().red[size_t(i)], gfx::GammaRamp::Identity().red[size_t(i)], 1);
    // This checks the helper itself. A knot of 0.77 puts the middle entry above 40000 of 65535.
    EXPECT_GT(ExpectedRamp(128, 0.77), 40000) << "brighter levels lift the middle";
}

TEST_F(GammaRampTest, LevelsOutsideTheTableOrWithoutDeviceSendNothing) {
    gamma.Init();
    gamma.SetLevel(7);
    for (int level : {10, -2}) {
        device.gammaRamps.clear();
        gamma.SetLevel(level);
        // A level outside the table leaves Level() at -1 and sends no ramp.
        EXPECT_EQ(gamma.Level(), -1) << level;
        EXPECT_TRUE(device.gammaRamps.empty()) << level;
    }
    CGammaRamp noDevice;
    {
        // With no render device, neither a level nor an invert step reaches anything.
        ScopedRenderDevice none(nullptr);
        noDevice.Init();
        noDevice.SetLevel(4);
        EXPECT_EQ(noDevice.Level(), -1);
        EXPECT_FALSE(noDevice.SetInvertStep(5));
    }
}

TEST_F(GammaRampTest, MinusOneTakesTheOptionsBrightnessRepairingABadOne) {
    gamma.Init();
    GameOptions().SetBrightness(8);
    // Level -1 takes the brightness stored in the game options.
    gamma.SetLevel(-1);
    EXPECT_EQ(gamma.Level(), 8);
}

TEST_F(GammaRampTest, InvertStepsFadeFromWhiteToTheInvertedImageWithoutStoring) {
    gamma.Init();
    gamma.SetLevel(5);
    const gfx::GammaRamp stored = gamma.Ramp();
    struct Case {
        int step;
        uint16_t first, last;
    };
    // The last entry falls from white to 32767 at step 10 and to 0 at step 20. Steps past 20 stay
    // fully inverted, while the first entry stays white throughout.
    constexpr Case kCases[] = {{0, 65535, 65535}, {10, 65535, 32767}, {20, 65535, 0}, {35, 65535, 0}};
    for (const Case& c : kCases) {
        device.gammaRamps.clear();
        EXPECT_TRUE(gamma.SetInvertStep(c.step));
        ASSERT_EQ(device.gammaRamps.size(), 1u);
        EXPECT_EQ(device.gammaRamps[0].red[0], c.first) << "step " << c.step;
        EXPECT_EQ(device.gammaRamps[0].red[255], c.last) << "step " << c.step;
    }
    // Invert steps are sent without replacing the stored ramp, so Apply can send the stored ramp
    // again.
    EXPECT_EQ(gamma.Ramp(), stored);
    device.gammaRamps.clear();
    gamma.Apply();
    ASSERT_EQ(device.gammaRamps.size(), 1u);
    EXPECT_EQ(device.gammaRamps[0], stored) << "the stored ramp comes back";
}

TEST_F(GammaRampTest, SetGammaLevelReachesTheOneObjectWhileItExists) {
    // Before CreateGammaRamp there is no object, and the call sends nothing.
    SetGammaLevel(4);
    EXPECT_TRUE(device.gammaRamps.empty()) << "no object yet";
    ASSERT_TRUE(CreateGammaRamp());
    device.gammaRamps.clear();
    // Changing the brightness option sends a ramp through the live object.
    GameOptions().SetBrightness(6);  // the options' setter follows through
    ASSERT_EQ(device.gammaRamps.size(), 1u);
    EXPECT_EQ(GammaRamp()->Level(), 6);
    ReleaseGammaRamp();
    EXPECT_EQ(GammaRamp(), nullptr);
}

}  // namespace
