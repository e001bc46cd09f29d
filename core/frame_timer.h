#pragma once
// The frame clock of the main loop: steps per frame from the time the frame took, the busy wait to
// the next frame, the measured frame rate, the low-frame-rate warning and a lap stopwatch.
// Times are microseconds on a 64-bit monotonic clock.

#include <cstdint>

#include "platform/clock.h"

class CFrameTimer {
public:
    static constexpr int kMarks = 8;
    static constexpr int kLaps = 5;
    static constexpr int kRing = 16;
    static constexpr int64_t kStepMicroseconds = 16'000;  // wall time given to one fixed step

    explicit CFrameTimer(platform::Clock& clock);

    void ResetClock();
    void BeginFrame();
    void MarkPhase(int i);
    // Returns the step count for this frame and stores it in StepsThisFrame.
    int UpdateStepCount(int fpsLimitIndex);
    void EndFrame();
    // Time left until the frame after `steps` steps starts (0 when it is due or the clock went back).
    int64_t MicrosecondsToNextFrame(int steps);
    void WaitNextFrame(int steps);

    double GetFrameRate() const { return s_.averagedRate; }
    double CurrentRate() const { return s_.currentRate; }
    int FrameCount() const { return s_.frameCount; }
    int64_t FrameLength() const { return s_.frameLength; }

    void UpdateLowRateWarning();
    void ClearLowRateWarning() { s_.lowRateWarning = 0; }
    bool IsLowRateWarning() const { return s_.lowRateWarning > 0; }

    int64_t Now();          // also the stopwatch mark
    int64_t ClockMicroseconds() { return clock_.NowMicroseconds(); }  // the clock alone
    int64_t Elapsed(int i); // lap i = now - mark; mark = now
    int64_t Lap(int i) const { return (i >= 0 && i < kLaps) ? s_.laps[i] : 0; }

private:
    // Everything ResetClock returns to its start value.
    struct State {
        int64_t frameStart = 0;
        int64_t frameEnd = 0;
        int64_t marks[kMarks] = {};
        int markCount = 0;
        int64_t frameLength = 0;
        int64_t phaseDurations[kMarks] = {};
        int64_t averagedDurations[kMarks + 1] = {};  // profiling figures only
        int64_t lengthRing[kRing] = {};
        int64_t phaseRings[kMarks][kRing] = {};
        double currentRate = 60.0;
        double averagedRate = 60.0;
        double rateRing[kRing] = {60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60};
        int lowRateWarning = 0;
        int frameCount = 0;
        int64_t stopwatchMark = 0;
        int64_t laps[kLaps] = {};
        int64_t lapRings[kLaps][kRing] = {};
        int64_t averagedLaps[kLaps] = {};
    };

    int64_t NextFrameAt(int steps) const { return s_.frameStart + int64_t(steps) * kStepMicroseconds; }

    platform::Clock& clock_;
    State s_;
};

// Steps a frame gets when it has taken elapsed microseconds so far, before the frame-rate limit.
int StepsForElapsed(int64_t elapsedMicroseconds);

// The process's one frame timer, made at start-up on the given clock and released at shutdown;
// null before and after.
CFrameTimer* FrameTimer();
void CreateFrameTimer(platform::Clock& clock);
void ReleaseFrameTimer();
