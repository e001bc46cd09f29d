// A race recorded by the race screen and watched as a replay (scene 22, the director view) is
// filmed by the director on every course: record 0 over the grid during the countdown, every
// zone's placed camera after its car shot, and the car on screen in the shots that look at it.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "race/course_cameras.h"
#include "screens/race/camera_director.h"
#include "tests/screens/race_fixture.h"

namespace {

// True when the car's centre projects inside the picture of the camera as it stands.
bool CarOnScreen(const CCar& car) {
    const CCameraState& c = Camera();
    const Matrix projection = MatrixPerspectiveFovRH(c.fieldOfView * kPiF / 180, 4.0f / 3.0f, 5, 45000);
    const Vec4 clip = Vec3Transform(car.position + Vec3{0, 5, 0}, c.view * projection);
    return clip.w > 0 && std::fabs(clip.x) <= clip.w && std::fabs(clip.y) <= clip.w;
}

// Shots that aim at the car or past it; the others frame it off-centre or look out from it.
bool AimsAtTheCar(int shot) {
    for (int aimed : {0, 10, 11, int(kFixedCarShot), kShotAheadOfCar, int(kShotPlaced), int(kShotPlacedZoom), int(kShotPlacedFixed)})
        if (shot == aimed) return true;
    return false;
}

class DirectorReplay : public race_test::RaceScreenTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        RaceScreenTest::SetUp();
        InstallCameraDirector();
    }
    void TearDown() override {
        CameraHooks() = {};
        RaceScreenTest::TearDown();
    }
};

TEST_P(DirectorReplay, EveryZoneIsFilmedWithTheCarInView) {
    const int course = GetParam();
    const int machine = course % 9;
    RaceTestSwitches().autopilot = 1;
    Enter(kSceneRace, course, machine, kGameEightCars, kRaceSingle);
    int steps = 0;
    while (RaceState().phase != kRaceResults && steps++ < 20000) Step();
    ASSERT_EQ(RaceState().phase, kRaceResults);
    ReplayBank()->CopyRecordingToPlayback();
    RaceTestSwitches().autopilot = 0;
    Enter(kSceneReplayFile, course, machine, kGameEightCars, kRaceSingle);

    const CCourseCameras& cameras = GetCourseCameras(course);
    const CCameraDirector& director = CameraDirector();
    const CCar& car = Racers()[0].GetCar();
    std::set<int> zonesFilmed;
    std::map<int, std::pair<int, int>> onScreen;  // shot type: steps on screen, steps
    int countdownOnRecordZero = 0;
    for (int i = 0; i < steps && SceneState().phase == kPhaseUpdate; ++i) {
        Step();
        ASSERT_EQ(GetCameraMode(), kCameraDirector);
        const int shot = director.shotType;
        if (RaceState().phase == kRaceCountdown && !cameras.records.empty())
            countdownOnRecordZero += director.cameraRecord == 0 && shot == cameras.records[0].shotType;
        if (AimsAtTheCar(shot)) {
            auto& [seen, all] = onScreen[shot];
            seen += CarOnScreen(car);
            ++all;
        }
        if (shot >= kShotPlaced)
            for (size_t z = 0; z < cameras.zones.size(); ++z) {
                const CCameraZone& zone = cameras.zones[z];
                if (zone.from <= car.progress.currentGate && car.progress.currentGate <= zone.to) zonesFilmed.insert(int(z));
            }
    }
    if (cameras.records.empty()) {
        ASSERT_EQ(onScreen.size(), 1u) << "one shot only";
        EXPECT_EQ(onScreen.begin()->first, kFixedCarShot);
    } else {
        EXPECT_GT(countdownOnRecordZero, 200) << "record 0 films the countdown";
        EXPECT_EQ(zonesFilmed.size(), cameras.zones.size()) << "every zone's camera shows";
    }
    for (const auto& [shot, count] : onScreen) {
        const auto [seen, all] = count;
        // A fixed camera looks where the car should be; the others look at it.
        const double least = shot == kShotPlacedFixed ? 0.9 : 0.97;
        EXPECT_GE(seen, least * all) << "course " << course << ", shot " << shot << ": on screen " << seen << " of "
                                     << all << " steps";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryCourse, DirectorReplay, ::testing::Range(0, kCourseCount));

}  // namespace
