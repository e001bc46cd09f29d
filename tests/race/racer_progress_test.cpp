/*
 * Runs AdvanceCourseProgress and CComputerDriver::Drive on cars placed by hand. ProgressFixture
 * lays eight straight gates across the x axis and marks checkpoints by gate index. Its Move sets a
 * car's previous and current positions and runs one progress update, so each test writes a path as
 * a series of gate crossings. The progress tests cover which gate a move reports, lap counting
 * with checkpoints in order, backwards crossings, the lap time correction and the distance to the
 * next gate. One test also checks the gate-box search against a search of every gate on each
 * generated course, and the driver tests check braking, the steering target and the buttons on the
 * same straight gates.
 */
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <span>
#include <vector>

#include <gtest/gtest.h>

#include "race/computer_driver.h"
#include "race/racer.h"

namespace {

// Eight gates across the x axis at x = 0, 100, ... 700; progress cares about gate indices only.
constexpr int kGates = 8;

// Gate i runs from z = -300 to z = 300 at x = 100i, and its first value is its own index.
std::array<CCourseGate, kGates> StraightGates() {
    std::array<CCourseGate, kGates> gates{};
    for (int i = 0; i < kGates; ++i)
        gates[i] = {float(i), i == 0 ? 0.1f : 0.0f, Vec3{100.0f * i, 0, -300}, Vec3{100.0f * i, 0, 300}};
    return gates;
}

// The car's progress points into this fixture's own gate and checkpoint arrays, so a copy of the
// fixture would keep pointers into the original's arrays. A speed of 60 m/s gives the lap
// correction a positive speed to divide by.
struct ProgressFixture {
    std::array<CCourseGate, kGates> gates = StraightGates();
    std::vector<CCheckpoint> checkpoints;
    CCar car;

    // lapsToRun defaults to 3, which is the count LapsNeedCheckpointsInOrder finishes after.
    explicit ProgressFixture(std::vector<CCheckpoint> marked, int lapsToRun = 3) : checkpoints(std::move(marked)) {
        car.Init(0, 0, nullptr, {}, kControlComputer, 0);
        car.progress.gates = gates.data();
        car.progress.gateCount = kGates;
        car.progress.checkpoints = checkpoints.data();
        car.progress.checkpointCount = int(checkpoints.size());
        car.progress.lapsToRun = lapsToRun;
        car.speed = 60;
    }

    // z is held at 10, so every move meets the gates at z = 10, and exceptions pass straight to
    // the backwards test.
    void Move(float fromX, float toX, std::span<const CGateRange> exceptions = {}) {
        car.previousPosition = {fromX, 0, 10};
        car.position = {toX, 0, 10};
        AdvanceCourseProgress(car, exceptions);
    }
    // Crosses gate i forwards (towards +x) or backwards.
    void Cross(int gate, bool forward = true) {
        // A move from 5 before to 5 past gate i crosses only that gate, because the gates stand
        // 100 apart.
        const float x = 100.0f * gate;
        forward ? Move(x - 5, x + 5) : Move(x + 5, x - 5);
    }
};

// Checkpoints at gate 0 (the line), gate 3 and gate 6, so a lap must pass 3, then 6, then 0.
const std::vector<CCheckpoint> kStartAndTwoCheckpoints = {{0, 0.1f}, {3, 0.5f}, {6, 0.5f}};

// When a move crosses two gates, the higher one is reported. For example, 190 to 310 passes gate 2
// at 200 and gate 3 at 300, and gate 3 wins with its crossing at x = 300. A move from 20 to 80
// passes no gate, so the gate stays at -1 and the car is not on the line.
TEST(RacerProgress, HigherGateWinsACrossing) {
    struct Case {
        float from, to;
        int gate;
        float crossingX;
    };
    const Case cases[] = {{190, 310, 3, 300}, {-10, 110, 1, 100}, {590, 790, 7, 700}, {20, 80, -1, 0}};
    for (const Case& c : cases) {
        ProgressFixture f(kStartAndTwoCheckpoints);
        f.Move(c.from, c.to);
        EXPECT_EQ(f.car.progress.currentGate, c.gate) << c.from << " -> " << c.to;
        EXPECT_EQ(f.car.progress.onLine, c.gate >= 0 ? 1 : 0);
        if (c.gate >= 0) {
            EXPECT_FLOAT_EQ(f.car.progress.crossing.x, c.crossingX);
        }
    }
}

TEST(RacerProgress, LapsNeedCheckpointsInOrder) {
    ProgressFixture f(kStartAndTwoCheckpoints);
    // One charge at the start, so the first line pass can be seen to add a second one.
    f.car.boostCharges = 1;
    CCourseProgress& pr = f.car.progress;

    f.Cross(0);
    EXPECT_EQ(pr.laps, 1) << "the first pass of the line from the grid";
    EXPECT_EQ(pr.validLap, 1);
    EXPECT_EQ(pr.invalidLap, 0);
    EXPECT_EQ(pr.started, 1);
    EXPECT_EQ(f.car.boostCharges, 2);

    // Checkpoint 3 skipped: gate 6 is out of order and the line gives no lap.
    for (int gate : {1, 2, 4, 5, 6, 7, 0}) {
        f.Cross(gate);
        EXPECT_EQ(pr.checkpointPassed, 0) << "gate " << gate;
    }
    EXPECT_EQ(pr.laps, 1);
    EXPECT_EQ(pr.validLap, 0);
    EXPECT_EQ(pr.invalidLap, 1) << "the line crossed with a checkpoint missed";

    // Laps 2 to 4 pass 3, 6 and 0 in order. finished turns on at 4 line passes, one more than
    // lapsToRun, because the first pass only leaves the grid.
    for (int lap = 2; lap <= 4; ++lap) {
        for (int gate : {1, 2, 3, 4, 5, 6, 7, 0}) {
            f.Cross(gate);
            const bool marked = gate == 3 || gate == 6 || gate == 0;
            EXPECT_EQ(pr.checkpointPassed, marked ? 1 : 0) << "lap " << lap << " gate " << gate;
        }
        EXPECT_EQ(pr.laps, lap);
        EXPECT_EQ(pr.validLap, 1);
        EXPECT_EQ(pr.invalidLap, 0);
        EXPECT_EQ(pr.finished, lap > 3 ? 1 : 0) << "lap " << lap;
    }
    EXPECT_EQ(f.car.boostCharges, f.car.Machine().boostCharges) << "a valid lap gives a charge back, up to the start count";
}

// Crossing the line backwards and then forwards again counts neither a valid nor an invalid lap.
// The lap after it, which skips gate 3, is still counted as invalid.
TEST(RacerProgress, PushedBackOverTheLineAndAcrossAgainIsNoLap) {
    ProgressFixture f(kStartAndTwoCheckpoints);
    CCourseProgress& pr = f.car.progress;
    for (int gate : {0, 1, 2, 3, 4, 5, 6, 7, 0}) f.Cross(gate);
    ASSERT_EQ(pr.laps, 2);
    for (int bump = 0; bump < 3; ++bump) {
        f.Cross(0, false);
        f.Cross(0);
        EXPECT_EQ(pr.laps, 2);
        EXPECT_EQ(pr.validLap, 0);
        EXPECT_EQ(pr.invalidLap, 0) << "bump " << bump << ": no lap was run, so none was missed";
    }
    for (int gate : {1, 2, 4, 5, 6, 7, 0}) f.Cross(gate);
    EXPECT_EQ(pr.invalidLap, 1) << "the next lap, its first checkpoint missed";
}

// With only the line as a checkpoint, going back over gates 1 and 0 sets the current gate to 0 but
// gives no lap.
TEST(RacerProgress, DrivingBackwardsOverTheLineCountsNoLap) {
    ProgressFixture f({{0, 0.1f}});
    f.Cross(0);
    f.Cross(1);
    ASSERT_EQ(f.car.progress.laps, 1);
    f.Cross(1, false);
    f.Cross(0, false);
    EXPECT_EQ(f.car.progress.currentGate, 0);
    EXPECT_EQ(f.car.progress.laps, 1);
    EXPECT_EQ(f.car.progress.validLap, 0);
}

// Gate steps wrap around 8. A step down by 1 to 3, or up by 5 to 7, is backwards; a step of
// exactly 4 counts as forwards, as the cases 2 to 6 and 6 to 1 show.
TEST(RacerProgress, BackwardsTestUsesHalfTheCourse) {
    struct Case {
        int previous, current;
        bool backwards;
    };
    // Eight gates: a step down by less than four, or up by more than four, is backwards.
    const Case cases[] = {{1, 0, true},  {0, 7, true},  {7, 0, false}, {2, 3, false},
                          {3, 2, true},  {2, 7, true},  {6, 1, false}, {2, 6, false}};
    // A range from 0 to 7 covers every gate, so with it even a backwards move passes its
    // checkpoint.
    const CGateRange exception[] = {{0, 7}};
    for (const Case& c : cases) {
        for (bool excepted : {false, true}) {
            // The checkpoint sits on the gate being entered, so checkpointPassed shows whether the
            // move counted.
            ProgressFixture f({{c.current, 0.5f}});
            f.car.progress.currentGate = c.previous;
            const float x = 100.0f * c.current;
            f.Move(x - 5, x + 5, excepted ? std::span<const CGateRange>(exception) : std::span<const CGateRange>());
            const bool counted = !c.backwards || excepted;
            EXPECT_EQ(f.car.progress.checkpointPassed, counted ? 1 : 0)
                << c.previous << " -> " << c.current << (excepted ? " (excepted)" : "");
        }
    }
}

// At 60 m/s a car moves 10 units a step. A move from -5 to 5 ends 5 units past the line, half a
// step, so the correction is 0.5 × 16.667 ≈ 8.33 ms.
TEST(RacerProgress, LapCorrectionIsTheTimePastTheLine) {
    struct Case {
        double speed;  // m/s; 6 m/s moves one unit a step
        float to;      // the line is at x = 0, the move starts at -5
        float ms;
    };
    const Case cases[] = {
        {60, 5, 5.0f / 10 * 16.666666f},  // 10 units a step, 5 past the line
        {60, 10, 16.666666f},             // exactly one step past
        {60, 12, 0},                      // further than one step: no correction
        {0, 5, 0},                        // standing: nothing to divide by
        {-30, 5, 0},
    };
    for (const Case& c : cases) {
        ProgressFixture f({{0, 0.1f}});
        f.car.speed = c.speed;
        f.Move(-5, c.to);
        // Every case still gives a valid lap; only the correction differs.
        ASSERT_EQ(f.car.progress.validLap, 1);
        EXPECT_NEAR(f.car.progress.lapCorrectionMs, c.ms, 1e-3) << "speed " << c.speed << " to " << c.to;
    }
}

// From (310, 10) the next gate is gate 4, whose midpoint is (400, 0): dx 90, dz 10. Past gate 7
// the next gate wraps to gate 0, whose midpoint is (0, 0).
TEST(RacerProgress, DistanceToNextGateIsToItsMidpoint) {
    ProgressFixture f(kStartAndTwoCheckpoints);
    f.Move(290, 310);
    EXPECT_NEAR(f.car.progress.distanceToNextGate, std::hypot(90.0f, 10.0f), 1e-3);
    f.Move(690, 710);
    EXPECT_NEAR(f.car.progress.distanceToNextGate, std::hypot(710.0f, 10.0f), 1e-3) << "after the last gate, gate 0";
}

// The gate boxes of a course line only pass over gates the search would reject: moves near gates,
// long moves over many gates and moves that start or end on a box's edge find the same gate and
// crossing point with the boxes as without them, on every course.
TEST(RacerProgress, GateBoxesFindWhatTheSearchOfEveryGateFinds) {
    // A fixed seed makes every course get the same 4000 moves on each run.
    std::mt19937 random(33);
    const auto uniform = [&](float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); };
    for (int course = 0; course < kCourseCount; ++course) {
        auto line = std::make_unique<CCourseLine>();
        ASSERT_TRUE(BuildCourseLine(GetCourseData(course), *line));
        // One box holds up to kGatesPerBox gates, so the box count is gateCount divided by
        // kGatesPerBox, rounded up.
        ASSERT_EQ(line->gateBoxCount, (line->gateCount + kGatesPerBox - 1) / kGatesPerBox);
        CCar boxed, plain;
        // Both cars are set up the same way; only boxed is given the gate boxes.
        for (CCar* car : {&boxed, &plain}) {
            car->Init(0, 0, nullptr, {}, kControlComputer, 0);
            car->progress.gates = line->gates.data();
            car->progress.gateCount = line->gateCount;
        }
        boxed.progress.gateBoxes = line->gateBoxes.data();
        boxed.progress.gateBoxCount = line->gateBoxCount;
        int crossings = 0;
        for (int k = 0; k < 4000; ++k) {
            const CCourseGate& g = line->gates[size_t(random() % unsigned(line->gateCount))];
            const CGateBox& box = line->gateBoxes[size_t(random() % unsigned(line->gateBoxCount))];
            // A t outside 0 to 1 starts the move beyond a gate's ends, and the ±80 scatter spreads
            // the starts around the gate.
            const float t = uniform(-0.2f, 1.2f);
            Vec3 from{g.endA.x + (g.endB.x - g.endA.x) * t + uniform(-80, 80), 0,
                      g.endA.z + (g.endB.z - g.endA.z) * t + uniform(-80, 80)};
            // Every tenth move reaches up to 3000 units, so it passes over many gates and boxes.
            const float reach = k % 10 == 0 ? 3000.0f : 120.0f;
            Vec3 to{from.x + uniform(-reach, reach), 0, from.z + uniform(-reach, reach)};
            // Moves with k % 5 equal to 1, 2 or 3 start or end exactly on a box's edge or on a
            // gate's end; moves with 0 or 4 stay random.
            switch (k % 5) {  // on a box's edge, or a gate's end
                case 1: from.x = box.boxMin.x; break;
                case 2: to.z = box.boxMax.z; break;
                case 3: to = g.endA; break;
                default: break;
            }
            for (CCar* car : {&boxed, &plain}) {
                car->previousPosition = from;
                car->position = to;
                // The gate is reset before each move, so each move is judged on its own and not by
                // the result of the last one.
                car->progress.currentGate = -1;
                AdvanceCourseProgress(*car, {});
            }
            ASSERT_EQ(boxed.progress.currentGate, plain.progress.currentGate) << "course " << course << " move " << k;
            if (plain.progress.onLine) {
                ++crossings;
                // memcmp needs the two crossing points to be the same bit for bit, not just close.
                EXPECT_EQ(std::memcmp(&boxed.progress.crossing, &plain.progress.crossing, sizeof(CPointXZ)), 0);
            }
        }
        // At least 400 moves per course must cross a gate, so the crossing comparison is really
        // exercised.
        EXPECT_GT(crossings, 400) << "course " << course;
    }
}

// Gate 2 is in every brake list and gate 5 is the first fast brake gate. Below 100 km/h the driver
// keeps full throttle and never brakes, even at a brake gate; 150 km/h brakes at gate 2 but not at
// gate 3. At the fast gate, 520 km/h brakes and 450 km/h does not.
TEST(ComputerDriver, SlowCarsDriveFullThrottleEvenAtBrakePoints) {
    const int32_t brakeGates[] = {2};
    CCourseDriverData data{};
    for (auto& list : data.brakeGates) list = brakeGates;
    data.fastBrakeGates.fill(kNoGate);
    data.fastBrakeGates[0] = 5;
    data.lookAhead.fill(3);
    CRaceContext race;
    race.course = 0;
    race.driverData = &data;
    race.difficulty = 1;

    struct Case {
        double kmh;
        int gate;
        bool brakes;
    };
    const Case cases[] = {{50, 2, false}, {150, 2, true},  {150, 3, false},
                          {450, 5, false}, {520, 5, true}, {59, 5, false}};
    const auto gates = StraightGates();
    for (const Case& c : cases) {
        CCar car;
        // Slot 4 matches the slot given to driver.Init below.
        car.Init(4, 0, nullptr, {}, kControlComputer, 0);
        car.progress.gates = gates.data();
        car.progress.gateCount = kGates;
        car.progress.currentGate = c.gate;
        car.speed = c.kmh / 3.6;
        CComputerDriver driver;
        driver.Init(4, gates.data(), kGates, 15);
        driver.startTimer = 0;
        driver.Drive(car, race);
        EXPECT_EQ(car.brake, c.brakes ? 1.0f : 0.0f) << c.kmh << " km/h at gate " << c.gate;
        if (c.brakes)
            EXPECT_EQ(car.throttle, 0) << c.kmh;
        else if (c.kmh < 100)
            EXPECT_EQ(car.throttle, 1) << c.kmh;
        else
            EXPECT_NEAR(car.throttle, 0.79f * 0.9f, 1e-6) << "slot 4 (row 7 - 4) on course 0 at normal difficulty";
    }
}

TEST(ComputerDriver, SteersTowardsATargetAhead) {
    const auto gates = StraightGates();
    CRaceContext race;
    for (float yaw : {-1.2f, -1.5707964f, -2.0f}) {
        CCar car;
        car.Init(0, 0, nullptr, {50, 0, 0}, kControlComputer, yaw);  // -pi/2 faces +x, along the gates
        car.progress.gates = gates.data();
        car.progress.gateCount = kGates;
        car.progress.currentGate = 0;
        car.speed = 30;
        CComputerDriver driver;
        driver.Init(0, gates.data(), kGates, 15);
        driver.Drive(car, race);
        EXPECT_EQ(driver.targetIndex, 3);
        const Vec3 target = driver.TargetPoint(3);
        EXPECT_NEAR(target.x, 300, 1e-3);
        // Steering turns the heading towards the target direction.
        const float wanted = std::atan2(car.position.x - target.x, car.position.z - target.z);
        // std::remainder with 2π brings the angle difference into -π to π, so a wanted direction
        // just across the ±π seam steers the short way.
        EXPECT_NEAR(car.steeringInput, std::remainder(wanted - yaw, 6.2831853f), 1e-4) << yaw;
    }
}

// The driver's buttons: the boost button waits for the start line, the mode button does not, and
// every machine with a mode kind presses boost at the second boost gate in a mode other than 0.
TEST(ComputerDriver, ButtonsByModeKindStartAndGate) {
    const auto gates = StraightGates();
    CCourseDriverData data{};
    data.fastBrakeGates.fill(kNoGate);
    data.lookAhead.fill(3);
    data.boostGate = 6;
    data.secondBoostGate = 4;
    CRaceContext race;
    race.driverData = &data;

    struct Case {
        int machine;  // 0 mode kind 1, 3 mode kind 0, 4 and 9 mode kind 3
        bool started;
        int mode;
        int gate;
        double kmh;
        bool boost, modeButton;
    };
    const Case cases[] = {
        {0, false, kModeNormal, 6, 150, false, false},    // boost gate before the start: no boost
        {0, true, kModeNormal, 6, 150, true, false},      // boost gate once started
        {0, false, kModeNormal, 5, 150, false, true},     // one gate before the boost gate: mode, even on the grid
        {0, true, kModeAlternate, 4, 250, true, false},   // second boost gate in another mode
        {4, true, kModeBoost, 4, 250, true, false},       // mode kind 3 too
        {9, true, kModeBoost, 4, 250, true, false},
        {4, false, kModeBoost, 4, 250, false, false},     // but not before the start
        {4, true, kModeNormal, 4, 250, false, false},     // mode 0: nothing at the second gate
        {3, true, kModeAlternate, 4, 250, false, false},  // mode kind 0 never uses the rule
    };
    for (const Case& c : cases) {
        CCar car;
        car.Init(4, c.machine, nullptr, {}, kControlComputer, 0);
        car.progress.gates = gates.data();
        car.progress.gateCount = kGates;
        car.progress.currentGate = c.gate;
        car.progress.started = c.started ? 1 : 0;
        car.mode = c.mode;
        car.speed = c.kmh / 3.6;
        CComputerDriver driver;
        driver.Init(4, gates.data(), kGates, 15);
        driver.Drive(car, race);
        // A button counts as pressed when its entry is non-zero.
        EXPECT_EQ(car.buttons[kButtonBoost] != 0, c.boost)
            << "machine " << c.machine << " started " << c.started << " mode " << c.mode << " gate " << c.gate;
        EXPECT_EQ(car.buttons[kButtonMode] != 0, c.modeButton)
            << "machine " << c.machine << " started " << c.started << " mode " << c.mode << " gate " << c.gate;
    }
}

}  // namespace
