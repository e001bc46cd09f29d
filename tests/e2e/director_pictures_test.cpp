// Pictures of replays filmed by the director, on request: with ZBVN_PICTURES_DIR set, a race is
// recorded and watched as a replay (scene 22) on every course, and each placed camera and each car
// shot, the first time it shows, is drawn as the race screen draws it on the OpenGL device
// (llvmpipe when headless), as "<dir>/present_<n>.png", listed with its course, step, shot and
// camera record in "<dir>/shots.txt".

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "screens/race/camera_director.h"
#include "screens/race/race_scene.h"
#include "tests/screens/race_fixture.h"
#include "tests/support/game_data.h"
#include "tests/support/race_draw_scene.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr int kShotsPerCourse = 16;

class DirectorPictures : public race_test::RaceScreenTest {
protected:
    void SetUp() override {
        const char* dir = std::getenv("ZBVN_PICTURES_DIR");
        if (!dir) GTEST_SKIP() << "set ZBVN_PICTURES_DIR to write the pictures";
        dir_ = dir;
        std::string at;
        for (int i = 1; i <= kCourseCount * kShotsPerCourse; ++i) at += std::to_string(i) + ",";
        setenv("ZBVN_SCREENSHOT_DIR", dir, 1);
        setenv("ZBVN_SCREENSHOT_AT", at.c_str(), 1);
        RaceScreenTest::SetUp();
        InstallCameraDirector();
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(GameDataDir().parent_path());
        scene_ = std::make_unique<race_scene::Scene>(kWidth, kHeight);
        ASSERT_TRUE(scene_->Ok()) << scene_->error;
    }
    void TearDown() override {
        scene_.reset();
        if (!previous_.empty()) std::filesystem::current_path(previous_);
        CameraHooks() = {};
        RaceScreenTest::TearDown();
        unsetenv("ZBVN_SCREENSHOT_DIR");
        unsetenv("ZBVN_SCREENSHOT_AT");
    }

    void DrawFrame() {
        ApplyCameraTransforms();
        DrawRaceScene();
        RenderFrame();
        ResetMatrixStack();
        ++presents_;
    }

    std::string dir_;
    std::filesystem::path previous_;
    std::unique_ptr<race_scene::Scene> scene_;
    int presents_ = 0;
};

TEST_F(DirectorPictures, ShotsOfAReplayOnEveryCourse) {
    std::ofstream list(dir_ + "/shots.txt");
    for (int course = 0; course < kCourseCount; ++course) {
        const int machine = course % 9;
        for (int id : CourseModels(course)) scene_->Load(id);
        RaceTestSwitches().autopilot = 1;
        Enter(kSceneRace, course, machine, kGameEightCars, kRaceSingle);
        int steps = 0;
        while (RaceState().phase != kRaceResults && steps++ < 20000) Step();
        ReplayBank()->CopyRecordingToPlayback();
        RaceTestSwitches().autopilot = 0;
        Enter(kSceneReplayFile, course, machine, kGameEightCars, kRaceSingle);
        ASSERT_TRUE(scene_->Ok()) << scene_->error;

        const CCameraDirector& director = CameraDirector();
        int shots = 0, shotStart = 0, lastShot = -1;
        std::set<int> records, carShots;
        for (int i = 0; i < steps && SceneState().phase == kPhaseUpdate && shots < kShotsPerCourse; ++i) {
            Step();
            if (director.shotType != lastShot) {
                lastShot = director.shotType;
                shotStart = i;
            }
            // Each placed camera 60 steps in, each car shot 10 steps in, once.
            const bool placed = director.shotType >= kShotPlaced;
            if (i - shotStart != (placed ? 60 : 10)) continue;
            if (!(placed ? records : carShots).insert(placed ? director.cameraRecord : director.shotType).second) continue;
            DrawFrame();
            ++shots;
            list << "present_" << presents_ << ".png course " << course << " step " << i << " shot " << director.shotType
                 << " record " << director.cameraRecord << " gate " << Racers()[0].GetCar().progress.currentGate
                 << " fov " << Camera().fieldOfView << "\n";
        }
    }
}

}  // namespace
