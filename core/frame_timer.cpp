/*
 * Times the main loop's frames on an injected clock and keeps rolling statistics about them.
 * BeginFrame sets the start that UpdateStepCount, EndFrame and the two waits measure from.
 * EndFrame stores the frame length that the next UpdateStepCount turns into a rate. Every call
 * shares the State in s_, which ResetClock sets back to its start values. The rings are indexed by
 * frameCount modulo kRing, and their averages are refreshed only every kAverageEvery frames. A
 * single process-wide timer is held in g_timer.
 */
#include "core/frame_timer.h"

#include <algorithm>
#include <memory>

#include "core/app.h"

namespace {
constexpr double kMaxRingRate = 60.0;
constexpr double kLowRate = 21.0;
constexpr int kLowRateWarningFrames = 180;
// The rings keep the last kRing frames, but their averages are recomputed only on every 32nd
// frame.
constexpr int kAverageEvery = 32;

// Integer mean of the ring's entries, truncated toward zero.
int64_t RingAverage(const int64_t (&ring)[CFrameTimer::kRing]) {
    int64_t sum = 0;
    for (int64_t v : ring) sum += v;
    return sum / CFrameTimer::kRing;
}
}  // namespace

// Example: 40,000 µs gives a rate of 25, so 1 + int(2.4) = 3 steps. A rate below 6 gets the cap of
// 10, one above 58.8 gets a single step, and a zero or negative time also gets 1.
int StepsForElapsed(int64_t elapsed) {
    if (elapsed <= 0) return 1;
    const double rate = 1'000'000.0 / double(elapsed);
    if (rate < 6.0) return 10;
    if (rate > 58.8) return 1;
    return 1 + int(60.0 / rate);
}

CFrameTimer::CFrameTimer(platform::Clock& clock) : clock_(clock) {}

void CFrameTimer::ResetClock() { s_ = State{}; }

void CFrameTimer::BeginFrame() {
    s_.frameStart = clock_.NowMicroseconds();
    std::fill(std::begin(s_.marks), std::end(s_.marks), s_.frameStart);
    s_.markCount = 1;
}

void CFrameTimer::MarkPhase(int i) {
    if (i < 0 || i >= kMarks) return;
    s_.marks[i] = clock_.NowMicroseconds();
    if (s_.markCount < kMarks) ++s_.markCount;
}

int CFrameTimer::UpdateStepCount(int fpsLimitIndex) {
    int steps = StepsForElapsed(clock_.NowMicroseconds() - s_.frameStart);
    // Limit index n caps the game at 60 / (n + 1) frames per second.
    steps = std::max(steps, std::clamp(fpsLimitIndex, 0, 5) + 1);
    StepsThisFrame = steps;

    // The rate comes from the length the previous EndFrame stored; before any frame has ended,
    // that length is 0 and the rate reads 1,000,000.
    s_.currentRate = s_.frameLength > 0 ? 1'000'000.0 / double(s_.frameLength) : 1'000'000.0;
    // Capped at 60 so the averaged rate can never exceed 60.
    s_.rateRing[s_.frameCount % kRing] = std::min(s_.currentRate, kMaxRingRate);
    // Wraps to 0 instead of overflowing at INT32_MAX.
    s_.frameCount = s_.frameCount == INT32_MAX ? 0 : s_.frameCount + 1;
    if (s_.frameCount % kAverageEvery == 0) {
        double sum = 0;
        for (double r : s_.rateRing) sum += r;
        // Multiplying by 0.0625 divides the sum of the 16-entry ring by 16.
        s_.averagedRate = sum * 0.0625;
    }
    return steps;
}

void CFrameTimer::EndFrame() {
    s_.frameEnd = clock_.NowMicroseconds();
    s_.frameLength = s_.frameEnd - s_.frameStart;
    // Phase i runs from mark i to mark i + 1, and the last phase runs from its mark to the frame
    // end.
    for (int i = 0; i + 1 < kMarks; ++i) s_.phaseDurations[i] = s_.marks[i + 1] - s_.marks[i];
    s_.phaseDurations[kMarks - 1] = s_.frameEnd - s_.marks[kMarks - 1];

    // When UpdateStepCount ran earlier in the frame it has already advanced frameCount, so this
    // slot can be one past the slot rateRing used.
    const int slot = s_.frameCount % kRing;
    s_.lengthRing[slot] = s_.frameLength;
    for (int i = 0; i < kMarks; ++i) s_.phaseRings[i][slot] = s_.phaseDurations[i];
    for (int i = 0; i < kLaps; ++i) s_.lapRings[i][slot] = s_.laps[i];
    if (s_.frameCount % kAverageEvery == 0) {
        // Slot 0 holds the averaged whole-frame length, and slots 1 to kMarks hold the averaged
        // phases.
        s_.averagedDurations[0] = RingAverage(s_.lengthRing);
        for (int i = 0; i < kMarks; ++i) s_.averagedDurations[i + 1] = RingAverage(s_.phaseRings[i]);
        for (int i = 0; i < kLaps; ++i) s_.averagedLaps[i] = RingAverage(s_.lapRings[i]);
    }
}

int64_t CFrameTimer::MicrosecondsToNextFrame(int steps) {
    const int64_t now = clock_.NowMicroseconds();
    // A reading earlier than the frame start means the clock went back, so nothing is left to
    // wait.
    if (now < s_.frameStart) return 0;
    return std::max<int64_t>(NextFrameAt(steps) - now, 0);
}

void CFrameTimer::WaitNextFrame(int steps) {
    const int64_t until = NextFrameAt(steps);
    // Spin without sleeping so a frame never oversleeps. A clock that reads earlier than the frame
    // start has gone backwards: stop waiting instead of spinning until it catches up.
    for (;;) {
        const int64_t now = clock_.NowMicroseconds();
        if (now >= until || now < s_.frameStart) return;
    }
}

void CFrameTimer::UpdateLowRateWarning() {
    // After any call that sees a rate below 21, the warning stays on for 180 calls; a later low
    // rate restarts that count.
    if (s_.lowRateWarning > 0) --s_.lowRateWarning;
    if (s_.currentRate < kLowRate) s_.lowRateWarning = kLowRateWarningFrames;
}

int64_t CFrameTimer::Now() {
    s_.stopwatchMark = clock_.NowMicroseconds();
    return s_.stopwatchMark;
}

int64_t CFrameTimer::Elapsed(int i) {
    const int64_t now = clock_.NowMicroseconds();
    // An out-of-range lap index still moves the mark but records no lap.
    if (i >= 0 && i < kLaps) s_.laps[i] = now - s_.stopwatchMark;
    s_.stopwatchMark = now;
    return now;
}

namespace {
std::unique_ptr<CFrameTimer> g_timer;
}  // namespace

CFrameTimer* FrameTimer() { return g_timer.get(); }

void CreateFrameTimer(platform::Clock& clock) {
    // Replaces, and so destroys, any timer made earlier.
    g_timer = std::make_unique<CFrameTimer>(clock);
    g_timer->ResetClock();
}

void ReleaseFrameTimer() { g_timer.reset(); }
