// A player on the keys runs three laps of every course in the race screen, against its clock: on
// the machine the select screen offers first, on the slowest-turning machine open from the start
// (whose laps the clock is set from) and on one of the quickest on the keys (which gains the most
// time a lap), the player finishes before the time runs out, and after the first lap the clock
// never shows more than it can (99 s).

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "core/input.h"
#include "screens/machine_select.h"
#include "tests/race/key_driver.h"
#include "tests/screens/race_fixture.h"

namespace {

constexpr int kSlowestTurningOpenMachine = 9;
constexpr int kQuickOnTheKeys = 4;
constexpr int kShownSeconds = 99;
// Three laps take about three minutes of race time; the clock ends any run before four.
constexpr int kStepLimit = 4 * 60 * 60;

class KeyPlayerLaps : public race_test::RaceScreenTest, public ::testing::WithParamInterface<int> {
protected:
    // One step with the keys the player holds for what the driver chose.
    void StepOnKeys(race_test::KeyDriver& driver, int course) {
        CControlState wanted{};
        driver.Drive(Racers()[size_t(LocalSlot())].GetCar(), GetCourseData(course), wanted);
        std::vector<int> keys;
        if (wanted.steering < 0) keys.push_back(key::Left);
        if (wanted.steering > 0) keys.push_back(key::Right);
        if (wanted.accelerator > 0) keys.push_back(key::Z);
        if (wanted.brake > 0) keys.push_back(key::A);
        Step(keys);
    }
};

TEST_P(KeyPlayerLaps, FinishThreeLapsBeforeTheClockRunsOut) {
    const int course = GetParam();
    for (const int machine : {kMachineOrder[0], kSlowestTurningOpenMachine, kQuickOnTheKeys}) {
        // A time trial: the player alone on the course, under the race's clock.
        Enter(kSceneRace, course, machine, kGameEightCars, kRaceSingle);
        race_test::KeyDriver driver(machine);
        const CRaceState& r = RaceState();
        ASSERT_EQ(r.lapsTotal, 3);
        int lapsDone = 0;
        for (int step = 0; step < kStepLimit && r.phase != kRaceGoal && r.phase != kRaceTimeOver; ++step) {
            StepOnKeys(driver, course);
            if (r.lapsDone == lapsDone) continue;
            lapsDone = r.lapsDone;
            if (lapsDone < r.lapsTotal) {
                EXPECT_LT(r.remainingTime, kShownSeconds * 60)
                    << "course " << course << " machine " << machine << ": the clock sits at 99 after lap " << lapsDone;
            }
        }
        EXPECT_EQ(r.phase, kRaceGoal) << "course " << course << " machine " << machine << ": " << r.lapsDone
                                      << " laps done, " << r.remainingTime << " frames left";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryCourse, KeyPlayerLaps, ::testing::Range(0, kCourseCount));

}  // namespace
