#include <array>

#include <gtest/gtest.h>

#include "race/car.h"
#include "race/race_hooks.h"
#include "tests/race/car_test_fixture.h"

namespace {

class CameraHooks : public CRaceHooks {
public:
    explicit CameraHooks(bool postView) {
        view.position = {0, 0, 0};
        view.forward = {0, 0, -1};
        view.fovDegrees = 45;
        view.postViewRequested = postView;
        SetRaceHooks(this);
    }
    ~CameraHooks() override { SetRaceHooks(nullptr); }
    bool GetCameraView(RaceCameraView& out) const override {
        out = view;
        return true;
    }
    RaceCameraView view;
};

// Detail level and drawing flags of a computer car standing at (0, 0, z) before a camera at the
// origin looking down -z.
TEST(CarDetail, FollowsDistanceAndViewCone) {
    struct Case {
        float z;
        bool postView;
        int kind;
        int detail;
        std::array<uint8_t, 4> flags;
    };
    const Case cases[] = {
        {-20, false, kControlComputer, 0, {1, 1, 1, 1}},   // nearer than 30
        {-200, false, kControlComputer, 0, {1, 1, 1, 1}},
        {-600, false, kControlComputer, 0, {0, 1, 1, 1}},  // beyond 250: no first flag
        {-2000, false, kControlComputer, 1, {0, 1, 0, 0}},
        {-6000, false, kControlComputer, 2, {0, 0, 0, 0}},
        {600, false, kControlComputer, 2, {0, 0, 0, 0}},   // behind the camera
        {600, true, kControlComputer, 1, {0, 1, 0, 0}},    // off screen: limits halved
        {200, true, kControlComputer, 0, {0, 1, 1, 1}},
        {140, true, kControlComputer, 0, {1, 1, 1, 1}},    // off screen the first flag reaches 150
        {160, true, kControlComputer, 0, {0, 1, 1, 1}},
        {6000, false, kControlLocal, 0, {1, 1, 1, 1}},     // the player's car is always full
        {6000, false, kControlReplay, 0, {1, 1, 1, 1}},
    };
    car_test::FlatCourse course;
    for (const Case& c : cases) {
        CameraHooks hooks(c.postView);
        CCar car;
        car_test::PlaceCar(car, course, 0, {0, 0, c.z});
        car.controlKind = c.kind;
        car.Step();
        EXPECT_EQ(car.detailLevel, c.detail) << "z " << c.z << " post view " << c.postView << " kind " << c.kind;
        EXPECT_EQ(car.visible, c.flags) << "z " << c.z << " post view " << c.postView << " kind " << c.kind;
    }
}

// A car kept only for the rear view is marked off view: its name tag then follows the rear view.
TEST(CarOffView, MarkedOnlyWhileKeptForTheRearView) {
    struct Case {
        float z;
        bool postView;
        int offView;
    };
    const Case cases[] = {
        {600, true, 1},    // behind the camera, the view pass wants it
        {600, false, 0},   // behind the camera, not drawn at all
        {-600, true, 0},   // in front
        {20, true, 0},     // nearer than 30: always in full
    };
    car_test::FlatCourse course;
    for (const Case& c : cases) {
        CameraHooks hooks(c.postView);
        CCar car;
        car_test::PlaceCar(car, course, 0, {0, 0, c.z});
        car.controlKind = kControlComputer;
        car.offView = 1 - c.offView;
        car.Step();
        EXPECT_EQ(car.offView, c.offView) << "z " << c.z << " post view " << c.postView;
    }
}

}  // namespace
