// A race recorded by the race screen plays back exactly on every course: a single race of eight
// cars (the computer driving the player's car too, the camera following it) is recorded in scene
// 18, then watched in scene 22; at every step every car has the same laps, checkpoint, finish
// and speed as in the race.

#include <gtest/gtest.h>

#include <vector>

#include "tests/screens/race_fixture.h"

namespace {

struct CarStep {
    int32_t laps, checkpoint;
    uint8_t finished;
    double speed;
    bool operator==(const CarStep&) const = default;
};

CarStep StateOf(int slot) {
    const CCar& car = Racers()[size_t(slot)].GetCar();
    return {car.progress.laps, car.progress.lastCheckpoint, car.progress.finished, car.speed};
}

class RaceReplay : public race_test::RaceScreenTest, public ::testing::WithParamInterface<int> {};

TEST_P(RaceReplay, PlaybackMatchesTheRaceAtEveryStep) {
    const int course = GetParam();
    const int machine = course % 9;  // machines that run three laps in every course's time
    RaceTestSwitches().autopilot = 1;
    SceneState().race.variant = course % 2;  // both gearboxes for the player's car
    Enter(kSceneRace, course, machine, kGameEightCars, kRaceSingle);
    SceneState().race.variant = course % 2;

    // Record until the result banner has run its course.
    std::vector<std::array<CarStep, 8>> race;
    constexpr int kLimit = 20000;
    while (RaceState().phase != kRaceResults && int(race.size()) < kLimit) {
        Step();
        std::array<CarStep, 8> cars;
        for (int slot = 0; slot < 8; ++slot) cars[size_t(slot)] = StateOf(slot);
        race.push_back(cars);
    }
    ASSERT_EQ(RaceState().phase, kRaceResults) << "course " << course << ": the race reached its results";
    int finishers = 0;
    for (const CarStep& car : race.back()) finishers += car.finished;
    EXPECT_GE(finishers, 1);

    ReplayBank()->CopyRecordingToPlayback();
    RaceTestSwitches().autopilot = 0;
    Enter(kSceneReplayFile, course, machine, kGameEightCars, kRaceSingle);
    int mismatches = 0;
    size_t step = 0;
    for (; step < race.size(); ++step) {
        Step();
        if (SceneState().phase != kPhaseUpdate) break;
        for (int slot = 0; slot < 8; ++slot) {
            if (StateOf(slot) == race[step][size_t(slot)]) continue;
            if (mismatches++ < 5)
                ADD_FAILURE() << "course " << course << " step " << step << " slot " << slot << ": laps "
                              << StateOf(slot).laps << " / " << race[step][size_t(slot)].laps << ", speed "
                              << StateOf(slot).speed << " / " << race[step][size_t(slot)].speed;
        }
    }
    EXPECT_EQ(mismatches, 0);
    // The playback ends when its frame reaches the last recorded index.
    EXPECT_EQ(step, race.size() - 1) << "the playback ran through the race";
}

INSTANTIATE_TEST_SUITE_P(EveryCourse, RaceReplay, ::testing::Range(0, 12));

}  // namespace
