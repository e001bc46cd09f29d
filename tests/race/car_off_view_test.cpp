// A car outside the main view that stays drawn for the rear view of the view pass is marked
// off view, so that its name tag goes to the rear view instead.

#include <gtest/gtest.h>

#include "race/car.h"
#include "race/race_hooks.h"
#include "tests/race/car_test_fixture.h"

namespace {

class RearViewCamera : public CRaceHooks {
public:
    explicit RearViewCamera(bool postView) {
        view.position = {0, 0, 0};
        view.forward = {0, 0, -1};
        view.fovDegrees = 45;
        view.postViewRequested = postView;
        SetRaceHooks(this);
    }
    ~RearViewCamera() override { SetRaceHooks(nullptr); }
    bool GetCameraView(RaceCameraView& out) const override {
        out = view;
        return true;
    }
    RaceCameraView view;
};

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
        RearViewCamera camera(c.postView);
        CCar car;
        car_test::PlaceCar(car, course, 0, {0, 0, c.z});
        car.controlKind = kControlComputer;
        car.offView = 1 - c.offView;
        car.Step();
        EXPECT_EQ(car.offView, c.offView) << "z " << c.z << " post view " << c.postView;
    }
}

}  // namespace
