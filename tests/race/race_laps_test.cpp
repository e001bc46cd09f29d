// Eight computer racers run three laps on every generated course, in the fields of players whose
// opponents put every machine on the course under both brake lists, and never sit at a wall.

#include <algorithm>
#include <array>
#include <memory>
#include <tuple>

#include <gtest/gtest.h>

#include "core/game_random.h"
#include "tests/race/racer_field.h"
#include "tests/race/wall_contact.h"

namespace {

constexpr int kLaps = 3;
// Line passes a car makes: the first from the grid, then one per lap.
constexpr int kLinePasses = kLaps + 1;
// A car that crosses no gate for this long is stuck.
constexpr int kStuckSteps = 10 * 60;
// No single wall contact lasts longer than this, and contact below 10 m/s stays under this share
// of a car's steps (percent).
constexpr int kLongestContact = 2 * 60;
constexpr double kSlowContactShare = 2;
// Players 1 and 9 bring machines 0-10 under their brake list, player 11 machines 11-14 under theirs.
constexpr int kFieldPlayers[] = {1, 9, 11};

// Gates run since the grid: before the first line pass the gates behind the line count negative.
int Progress(const CCourseProgress& pr, int gateCount) {
    return pr.laps == 0 ? pr.currentGate - gateCount : pr.laps * gateCount + pr.currentGate;
}

class RaceLaps : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(RaceLaps, EightComputerCarsFinishThreeLapsClearOfTheWalls) {
    const auto [course, player] = GetParam();
    GameSrand(1234u + unsigned(course));
    auto field = std::make_unique<race_test::RacerField>();
    ASSERT_TRUE(field->SetUp(course, 1, kLaps, player)) << "course " << course;

    // Three laps of the slowest field take about five minutes; ten is plenty.
    constexpr int kAllowance = 10 * 60 * 60;
    std::array<int, kRacerCount> finishStep;
    std::array<int, kRacerCount> lastGateStep{};
    std::array<int, kRacerCount> lastGate;
    std::array<race_test::WallContacts, kRacerCount> walls;
    finishStep.fill(-1);
    lastGate.fill(-1);

    for (int step = 0; step < kAllowance; ++step) {
        std::array<int, kRacerCount> lapsBefore;
        for (int s = 0; s < kRacerCount; ++s) lapsBefore[s] = field->racers[s].GetCar().progress.laps;
        field->Step();
        for (int s = 0; s < kRacerCount; ++s) {
            const CCar& car = field->racers[s].GetCar();
            const CCourseProgress& pr = car.progress;
            if (finishStep[s] < 0) walls[s].Step(car, step);
            ASSERT_EQ(pr.laps - lapsBefore[s], pr.validLap) << "course " << course << " slot " << s << " step " << step
                                                            << ": laps change only with a valid lap, by one";
            if (pr.currentGate != lastGate[s]) {
                lastGate[s] = pr.currentGate;
                lastGateStep[s] = step;
            }
            ASSERT_LT(step - lastGateStep[s], kStuckSteps)
                << "course " << course << " slot " << s << " machine " << car.machineType << " stuck near gate "
                << pr.currentGate << " at (" << car.position.x << ", " << car.position.z << ")";
            if (pr.finished && finishStep[s] < 0) {
                finishStep[s] = step;
                EXPECT_EQ(pr.laps, kLinePasses) << "course " << course << " slot " << s;
                // Positions: the car that finishes is ahead of every car still running.
                for (int o = 0; o < kRacerCount; ++o) {
                    if (finishStep[o] >= 0) continue;
                    EXPECT_GT(Progress(pr, pr.gateCount), Progress(field->racers[o].GetCar().progress, pr.gateCount))
                        << "course " << course << ": slot " << s << " finished behind slot " << o;
                }
            }
        }
        if (std::all_of(finishStep.begin(), finishStep.end(), [](int f) { return f >= 0; })) break;
    }

    for (int s = 0; s < kRacerCount; ++s) {
        const CCar& car = field->racers[s].GetCar();
        EXPECT_GE(finishStep[s], 0) << "course " << course << " slot " << s << " machine " << car.machineType
                                    << " did not finish: " << car.progress.laps << " line passes, gate "
                                    << car.progress.currentGate;
        EXPECT_LE(walls[s].longest, kLongestContact) << "course " << course << " slot " << s << " machine "
                                                     << car.machineType << ": steps in one wall contact";
        EXPECT_LT(walls[s].SlowShare(), kSlowContactShare) << "course " << course << " slot " << s << " machine "
                                                           << car.machineType << ": % of steps slow at a wall";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryCourse, RaceLaps,
                         ::testing::Combine(::testing::Range(0, kCourseCount), ::testing::ValuesIn(kFieldPlayers)));

}  // namespace
