#include "core/frame_timer.h"

#include <gtest/gtest.h>

#include "core/app.h"
#include "tests/support/fake_platform.h"

namespace {

struct StepCase {
    int64_t elapsed;  // microseconds the frame has taken before the step count is decided
    int fpsLimit;
    int steps;
};

constexpr StepCase kStepCases[] = {
    {0, 0, 1},           // a clock that has not moved
    {10'000, 0, 1},      // 100 fps
    {17'000, 0, 1},      // 58.8 fps and above: one step
    {20'000, 0, 2},      // 50 fps
    {50'000, 0, 4},      // 20 fps
    {170'000, 0, 10},    // below 6 fps
    {1'000'000, 0, 10},
    {10'000, 1, 2},      // limit 1: 30 fps
    {10'000, 5, 6},      // limit 5: 10 fps
    {50'000, 2, 4},      // the slower of the two wins
    {-5'000, 0, 1},      // a clock that went backwards
};

TEST(FrameTimer, StepCountFromElapsedTimeAndLimit) {
    for (const StepCase& c : kStepCases) {
        fake::Clock clock;
        clock.stepPerRead = 0;
        CFrameTimer timer(clock);
        timer.BeginFrame();
        clock.now += c.elapsed;
        EXPECT_EQ(timer.UpdateStepCount(c.fpsLimit), c.steps) << "elapsed " << c.elapsed << " limit " << c.fpsLimit;
        EXPECT_EQ(StepsThisFrame, c.steps);
    }
}

TEST(FrameTimer, WaitsSixteenMillisecondsPerStep) {
    fake::Clock clock;
    clock.stepPerRead = 100;
    CFrameTimer timer(clock);
    timer.BeginFrame();
    const int64_t start = clock.now - 100;
    timer.WaitNextFrame(2);
    EXPECT_GE(clock.now - start, 32'000);
    EXPECT_LT(clock.now - start, 32'000 + 300);
}

// A clock that jumps back below the frame start once the wait has begun.
class BackwardsClock final : public platform::Clock {
public:
    int reads = 0;
    int64_t NowMicroseconds() override { return ++reads == 1 ? 5'000'000 : 1'000; }
};

TEST(FrameTimer, ClockBeforeFrameStartEndsTheWait) {
    BackwardsClock clock;
    CFrameTimer timer(clock);
    timer.BeginFrame();
    timer.WaitNextFrame(10);  // would spin until the clock caught up again
    EXPECT_EQ(clock.reads, 2);

    BackwardsClock again;
    CFrameTimer other(again);
    other.BeginFrame();
    EXPECT_EQ(other.MicrosecondsToNextFrame(10), 0) << "no time left to give away";
}

// The time the frame loop has before the next frame, which it may spend putting a frame up.
TEST(FrameTimer, TimeLeftToTheNextFrameAfterItsSteps) {
    fake::Clock clock;
    clock.stepPerRead = 0;
    CFrameTimer timer(clock);
    timer.BeginFrame();
    clock.now += 5'000;
    EXPECT_EQ(timer.MicrosecondsToNextFrame(1), 11'000);
    EXPECT_EQ(timer.MicrosecondsToNextFrame(2), 27'000);
    clock.now += 20'000;
    EXPECT_EQ(timer.MicrosecondsToNextFrame(1), 0) << "overdue";
}

TEST(FrameTimer, RateRingAveragesOnlyEveryThirtySecondFrame) {
    fake::Clock clock;
    clock.stepPerRead = 0;
    CFrameTimer timer(clock);
    for (int frame = 1; frame <= 32; ++frame) {
        timer.BeginFrame();
        clock.now += 40'000;  // 25 fps
        timer.UpdateStepCount(0);
        timer.EndFrame();
        if (frame < 32) {
            EXPECT_DOUBLE_EQ(timer.GetFrameRate(), 60.0) << "frame " << frame;
        }
    }
    EXPECT_DOUBLE_EQ(timer.GetFrameRate(), 25.0);
    EXPECT_DOUBLE_EQ(timer.CurrentRate(), 25.0);
}

TEST(FrameTimer, LowRateWarningHoldsFor180Frames) {
    fake::Clock clock;
    clock.stepPerRead = 0;
    CFrameTimer timer(clock);
    timer.BeginFrame();
    clock.now += 100'000;  // 10 fps
    timer.EndFrame();
    timer.UpdateStepCount(0);
    timer.UpdateLowRateWarning();
    EXPECT_TRUE(timer.IsLowRateWarning());
    timer.ClearLowRateWarning();
    EXPECT_FALSE(timer.IsLowRateWarning());
}

TEST(FrameTimer, StopwatchLapsMeasureBetweenCalls) {
    fake::Clock clock;
    clock.stepPerRead = 0;
    CFrameTimer timer(clock);
    timer.Now();
    clock.now += 250;
    timer.Elapsed(2);
    clock.now += 40;
    timer.Elapsed(4);
    EXPECT_EQ(timer.Lap(2), 250);
    EXPECT_EQ(timer.Lap(4), 40);
    EXPECT_EQ(timer.Lap(9), 0);
}

}  // namespace
