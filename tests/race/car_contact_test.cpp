/*
 * Tests contact between cars on a flat course: a car pushes itself out of other cars listed
 * through AddOtherCar, the bump cue is rate-limited, and only some cars play cues. RecordingHooks
 * installs itself as the race hooks for its lifetime and keeps every cue passed to PlayCue.
 */
#include <algorithm>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "race/car.h"
#include "race/race_hooks.h"
#include "tests/race/car_test_fixture.h"

namespace {

using car_test::Drive;
using car_test::FlatCourse;
using car_test::PlaceCar;

class RecordingHooks : public CRaceHooks {
public:
    // Registering in the constructor and clearing in the destructor keeps cues from later tests
    // from reaching a destroyed object.
    RecordingHooks() { SetRaceHooks(this); }
    ~RecordingHooks() override { SetRaceHooks(nullptr); }
    void PlayCue(int cue) override { cues.push_back(cue); }
    std::vector<int> cues;
};

bool IsOneOf(int cue, std::initializer_list<int> set) { return std::find(set.begin(), set.end(), cue) != set.end(); }

// Keeps two cars overlapping for a number of steps: every step the local car is pushed away from
// the standing one, and the bump cue comes once every eight steps (its cool-down).
TEST(CarContact, OverlappingCarsPushApartWithARateLimitedBumpCue) {
    RecordingHooks hooks;
    FlatCourse course;
    CCar other;
    PlaceCar(other, course, 0, {0, 0, 0});
    other.Step();  // its corner points at rest
    CCar local;
    PlaceCar(local, course, 0, {20, 0, 0});
    local.controlKind = kControlLocal;
    local.isLocal = true;
    local.AddOtherCar(&other);

    const int steps = 27;
    for (int i = 0; i < steps; ++i) {
        // Putting the car back each step keeps the overlap, so every step must push again.
        local.SetPosition({20, 0, 0});
        local.Step();
        local.UpdateSkidCue();
        // The centres start 20 apart, so three times that distance puts the local car at 20 + 60 =
        // 80.
        EXPECT_NEAR(local.position.x, 20 + 3 * 20, 0.5) << "step " << i << ": pushed by 3x the centre distance";
        EXPECT_NEAR(local.position.z, 0, 1e-3);
    }
    ASSERT_EQ(hooks.cues.size(), size_t(4)) << "steps 0, 8, 16 and 24";
    for (int cue : hooks.cues) EXPECT_TRUE(IsOneOf(cue, {76, 77, 81})) << cue;
    EXPECT_FLOAT_EQ(other.position.x, 0) << "only the car that holds the list moves";
}

// Starting at (offset, 3), a single push of three times the centre offset gives (4 × offset, 12);
// a push for every crossing edge would go further.
TEST(CarContact, SeveralCrossingEdgesPushOnceFromTheCentresBeforeThePush) {
    FlatCourse course;
    CCar other;
    PlaceCar(other, course, 0, {0, 0, 0});
    other.Step();
    for (const float offset : {4.0f, 8.0f, 12.0f}) {
        CCar local;
        PlaceCar(local, course, 0, {offset, 0, 3});
        local.AddOtherCar(&other);
        local.Step();
        EXPECT_NEAR(local.position.x, offset * 4, 0.5) << "offset " << offset;
        EXPECT_NEAR(local.position.z, 12, 0.5) << "offset " << offset;
    }
}

TEST(CarContact, CuesPlayOnlyForTheLocalPlayersCar) {
    const float wall = 500;
    // This heading points the car along +x, at the wall 80 units ahead.
    const float east = -std::numbers::pi_v<float> / 2;
    struct Case {
        int kind;
        bool local;
        bool cues;
    };
    // Cues are expected only when the car is marked local and is under local or replay control; a
    // computer-controlled car or a car not marked local stays silent.
    for (const Case c : {Case{kControlLocal, true, true}, Case{kControlComputer, true, false},
                         Case{kControlLocal, false, false}, Case{kControlReplay, true, true}}) {
        RecordingHooks hooks;
        FlatCourse walled(0, wall);
        CCar car;
        PlaceCar(car, walled, 3, {wall - 80, 0, 0}, east);
        car.controlKind = c.kind;
        car.isLocal = c.local;
        car.speed = 40;
        Drive(car, 40, 1);
        const bool wallCue = std::any_of(hooks.cues.begin(), hooks.cues.end(),
                                         [](int cue) { return IsOneOf(cue, {74, 75, 78, 79, 80}); });
        EXPECT_EQ(wallCue, c.cues) << "kind " << c.kind << " local " << c.local;
        if (!c.cues) {
            // A car that plays no wall cue must play no other cue either.
            EXPECT_TRUE(hooks.cues.empty()) << "kind " << c.kind << " local " << c.local;
        }
    }
}

}  // namespace
