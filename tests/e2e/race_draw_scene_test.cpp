// The race drawn on the real OpenGL device headless at 1024x768: cars, the cockpit panel, the
// scenery and the course map appear where the camera and the panel tables put them. Set
// ZBVN_RACE_PNG_DIR to a folder to keep each frame as a PNG to look at, and
// ZBVN_RACE_REFERENCE_DIR to a folder of such PNGs kept from an earlier build to check that each
// frame is still drawn the same, to within rounding (a drawing change that must not change the
// picture: capture the frames before it, compare after).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "platform/image_decode.h"
#include "tests/support/game_data.h"
#include "tests/support/temp_dir.h"
#include "tests/support/race_draw_scene.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;

struct Rgb {
    int r, g, b;
};

class RaceDrawScene : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(GameDataDir().parent_path());
        scene_ = new race_scene::Scene(kWidth, kHeight);
    }
    static void TearDownTestSuite() {
        delete scene_;
        scene_ = nullptr;
        std::filesystem::current_path(previous_);
    }
    void SetUp() override { ASSERT_TRUE(scene_->Ok()) << scene_->error; }

    // Renders a frame and reads it back; keeps it as a PNG when asked to.
    void Render(const std::string& name) {
        scene_->DrawFrame();
        ReadBack(name);
    }
    // Renders what is queued.
    void RenderCurrent(const std::string& name) {
        RenderFrame();
        ResetMatrixStack();
        ReadBack(name);
    }
    void ReadBack(const std::string& name) {
        // On llvmpipe the first read after a present can return the frame before it; the second
        // read is the frame just drawn.
        scene_->device->ReadSurface(scene_->device->BackBuffer());
        pixels_ = scene_->device->ReadSurface(scene_->device->BackBuffer());
        if (const char* dir = std::getenv("ZBVN_RACE_PNG_DIR"))
            stbi_write_png((std::string(dir) + "/" + name + ".png").c_str(), kWidth, kHeight, 4, pixels_.data(), kWidth * 4);
        if (const char* dir = std::getenv("ZBVN_RACE_REFERENCE_DIR")) CompareWithReference(std::string(dir) + "/" + name + ".png");
    }
    // Pixels whose colour moved by more than rounding (kRounding in any channel) from the
    // reference frame's.
    void CompareWithReference(const std::string& path) const {
        constexpr int kRounding = 2;
        const auto reference = platform::DecodeImage(ReadFileBytes(path));
        ASSERT_TRUE(reference && reference->width == kWidth && reference->height == kHeight) << path << " is no 1024x768 PNG";
        int moved = 0, largest = 0;
        for (size_t i = 0; i < pixels_.size(); i += 4) {
            int worst = 0;
            for (size_t c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(pixels_[i + c]) - int(reference->rgba[i + c])));
            largest = std::max(largest, worst);
            moved += worst > kRounding ? 1 : 0;
        }
        EXPECT_EQ(moved, 0) << path << ": " << moved << " pixels differ by more than rounding, by up to " << largest;
    }
    Rgb At(int x, int y) const {
        const uint8_t* p = &pixels_[(size_t(y) * kWidth + size_t(x)) * 4];
        return {p[0], p[1], p[2]};
    }
    template <class Test>
    int Count(int x0, int y0, int x1, int y1, Test test) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += test(At(x, y)) ? 1 : 0;
        return n;
    }

    static race_scene::Scene* scene_;
    static std::filesystem::path previous_;
    std::vector<uint8_t> pixels_;
};
race_scene::Scene* RaceDrawScene::scene_ = nullptr;
std::filesystem::path RaceDrawScene::previous_;

TEST_F(RaceDrawScene, ChaseViewShowsTheCarCockpitPanelMapAndSky) {
    scene_->StartRace(2, {0, 1, 2, 3, 4, 5, 6, 7}, kCameraSpeedChase, 240);
    Render("chase_course2");
    const auto red = [](Rgb c) { return c.r > 170 && c.g < 90 && c.b < 90; };
    EXPECT_GT(Count(300, 330, 724, 720, red), 3000) << "the local car, red, in front of the camera";
    EXPECT_LT(Count(0, 0, 1024, 300, red), 500) << "and not in the sky";
    const auto barGreen = [](Rgb c) { return c.g > 180 && c.r < 140 && c.b < 140; };
    EXPECT_GT(Count(20, 700, 360, 760, barGreen), 150) << "the engine bar at the foot of the panel, bottom left";
    EXPECT_EQ(Count(400, 700, 1024, 760, barGreen), 0);
    const auto bright = [](Rgb c) { return c.r > 200 && c.g > 200 && c.b > 220; };
    EXPECT_GT(Count(860, 400, 1024, 600, bright), 80) << "the course map at the right";
    const auto sky = [](Rgb c) { return c.b > 150 && c.b > c.r + 40; };
    EXPECT_GT(Count(300, 0, 724, 40, sky), 10000) << "the sky above the course";
}

TEST_F(RaceDrawScene, CockpitViewShowsThePanelWithoutTheOwnCar) {
    scene_->StartRace(8, {5, 0, 1, 2, 3, 4, 6, 7}, kCameraCockpit, 300);
    Render("cockpit_course8");
    const auto white = [](Rgb c) { return c.r > 215 && c.g > 215 && c.b > 215; };
    EXPECT_LT(Count(440, 560, 674, 768, white), 1400) << "machine 5 (white) is not drawn from inside it, right of its panel";
    const auto bar = [](Rgb c) { return (c.g > 180 && c.r < 140 && c.b < 140) || (c.r > 200 && c.g > 150 && c.b < 80); };
    EXPECT_GT(Count(0, 660, 400, 768, bar), 100) << "its panel's engine bar";
}

// Every course from the chase view a little after the start: sky above, land and road below,
// nothing left black.
TEST_F(RaceDrawScene, EveryCourseHasItsSkyLandAndRoad) {
    const auto black = [](Rgb c) { return c.r + c.g + c.b < 12; };
    for (int course = 0; course < kCourseCount; ++course) {
        scene_->StartRace(course, {2, 0, 1, 3, 5, 6, 8, 9}, kCameraChase, 420);
        Render("course" + std::to_string(course));
        EXPECT_LT(Count(0, 0, kWidth, kHeight / 2, black), kWidth * kHeight / 50) << "course " << course << ": sky";
        EXPECT_LT(Count(0, kHeight / 2, kWidth, kHeight, black), kWidth * kHeight / 50) << "course " << course << ": ground";
        for (int id : CourseModels(course)) UnloadModel(id);
    }
}

// Every machine side by side, seen from the front left, in the mode given.
void LineUp(int mode, const Vec3& eye, const Vec3& target) {
    static std::array<CCar, 15> cars;
    for (int type = 0; type < 15; ++type) {
        CCar& car = cars[size_t(type)];
        car.Init(type, type, nullptr, {float(type % 5) * 36 - 72, 0, float(type / 5) * 70}, kControlLocal, 0.4f);
        car.mode = mode;
        car.boostCounter = mode >= 2 ? 40 : 0;
        car.boostStageTwoCounter = mode == 3 ? 20 : 0;
    }
    ResetCamera();
    SetCameraView(eye, target, 45);
    UpdateCamera();
    ApplyCameraTransforms();
    for (CCar& car : cars) DrawCar(car, -1, -1);
}

TEST_F(RaceDrawScene, LineUpOfTheMachinesFillsTheFrameWithColour) {
    const auto lit = [](Rgb c) { return c.r + c.g + c.b > 60; };
    for (int mode : {0, 2}) {
        LineUp(mode, {-90, 60, -110}, {0, 0, 50});
        RenderCurrent("machines_mode" + std::to_string(mode));
        EXPECT_GT(Count(0, 0, kWidth, kHeight, lit), kWidth * kHeight / 8) << "mode " << mode;
        LineUp(mode, {50, 45, 260}, {0, 0, 60});
        RenderCurrent("machines_back_mode" + std::to_string(mode));
        EXPECT_GT(Count(0, 0, kWidth, kHeight, lit), kWidth * kHeight / 8) << "mode " << mode;
    }
}

}  // namespace
