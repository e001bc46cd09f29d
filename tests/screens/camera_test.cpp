// The camera: mode changes and their cuts, the chase, speed-chase and cockpit views, the fixed
// view, the matrices it hands to the device and the effects.

#include "screens/race/camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/app.h"
#include "core/scene_state.h"
#include "race/race_hooks.h"
#include "race/racer.h"
#include "render/projection.h"
#include "render/render_device.h"
#include "tests/support/recording_device.h"

namespace {

// Counts calls of the spark-trail hook; SetUp zeroes it for each test.
int g_sparkResets = 0;
int g_directorResets = 0;
std::vector<const CCar*> g_directorTargets;

class CameraTest : public ::testing::Test {
protected:
    // The car of racer 0, made the local racer here, is placed at a known pose. The hooks are
    // cleared before the spark counter is installed so nothing from an earlier test runs, and
    // ResetCamera comes last so it sees the fresh hooks.
    void SetUp() override {
        SceneState().race.localRacer = 0;
        car().Init(0, 0, "CAM", {1000, 50, -2000}, kControlLocal, 0.7f);
        g_sparkResets = g_directorResets = 0;
        g_directorTargets.clear();
        CameraHooks() = {};
        CameraHooks().resetSparkTrails = [] { ++g_sparkResets; };
        ResetCamera();
    }
    void TearDown() override {
        // Hooks are cleared first so the final ResetCamera does not call this test's lambdas.
        CameraHooks() = {};
        ResetCamera();
    }
    static CCar& car() { return Racers()[0].GetCar(); }
    static void Steps(int n) {
        for (int i = 0; i < n; ++i) UpdateCamera();
    }
    // Distance in the ground plane only, ignoring height.
    static float Across(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }
    // The eye is held at `distance` along the unit direction from the target, in x and z only, so
    // across the ground it is a little nearer: a little more than cos(atan(height / distance)).
    static void ExpectBehind(float distance, float height, const char* what) {
        // Accepts an across distance between 0.85 of distance and distance itself: for the chase's
        // 50 and 20 that is 42.5 to 50, with about 46.4 expected.
        const CCameraState& c = Camera();
        EXPECT_LE(Across(c.eye, c.target), distance + 1e-3f) << what;
        EXPECT_GE(Across(c.eye, c.target), distance * 0.85f) << what;
        EXPECT_NEAR(c.eye.y - c.target.y, height, 1e-3f) << what;
    }
};

void ExpectMatrixNear(const Matrix& a, const Matrix& b, float tolerance = 1e-4f) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], tolerance) << "element " << r << "," << c;
}

// ResetCamera forces the fixed mode even after chase was set, resets the director once and hands
// it each of the 8 racers' cars in slot order.
TEST_F(CameraTest, ResetGivesTheStartViewAndHandsTheDirectorEveryCar) {
    CameraHooks().resetDirector = [] { ++g_directorResets; };
    CameraHooks().addDirectorTarget = [](const CCar& c) { g_directorTargets.push_back(&c); };
    SetCameraMode(kCameraChase);
    ResetCamera();
    const CCameraState& c = Camera();
    EXPECT_EQ(c.mode, kCameraFixed);
    EXPECT_EQ(c.fieldOfView, 45);
    EXPECT_EQ(c.target.z, -1);
    EXPECT_EQ(c.up.y, 1);
    ExpectMatrixNear(c.view, MatrixIdentity());
    EXPECT_EQ(g_directorResets, 1);
    ASSERT_EQ(g_directorTargets.size(), 8u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(g_directorTargets[size_t(i)], &Racers()[size_t(i)].GetCar()) << "slot " << i;
}

// Per the table, only a change between two moving views clears the trails; a change to or from the
// fixed view, or to the same mode, does not. The counter is zeroed after the first change so only
// the second one counts.
TEST_F(CameraTest, OnlyACutBetweenMovingViewsClearsTheSparkTrails) {
    struct Case {
        int from, to;
        int resets;
    };
    const Case cases[] = {
        {kCameraChase, kCameraCockpit, 1}, {kCameraSpeedChase, kCameraDirector, 1}, {kCameraChase, kCameraFixed, 0},
        {kCameraFixed, kCameraCockpit, 0}, {kCameraChase, kCameraChase, 0},
    };
    for (const Case& k : cases) {
        ResetCamera();
        SetCameraMode(k.from);
        g_sparkResets = 0;
        SetCameraMode(k.to);
        EXPECT_EQ(g_sparkResets, k.resets) << k.from << " -> " << k.to;
        EXPECT_EQ(GetCameraMode(), k.to);
    }
}

TEST_F(CameraTest, ModesOutsideTheTableAreIgnored) {
    SetCameraMode(kCameraChase);
    // Each of these values is refused and chase stays.
    for (int mode : {-1, 0, 2, 11, 99}) {
        SetCameraMode(mode);
        EXPECT_EQ(GetCameraMode(), kCameraChase) << mode;
    }
}

// The first update after entering the cockpit copies the car's angles; later ones move halfway, so
// pitch 0.2 towards 0.6 gives 0.4.
TEST_F(CameraTest, CockpitSnapsOnEntryThenHalvesTheDifferenceEvenWhenTheModeIsSetEveryStep) {
    car().pitch = 0.2f;
    car().heading = 1.0f;
    car().roll = -0.1f;
    SetCameraMode(kCameraCockpit);
    UpdateCamera();
    EXPECT_FLOAT_EQ(Camera().cockpitAngles.x, 0.2f);
    EXPECT_FLOAT_EQ(Camera().cockpitAngles.y, 1.0f);
    EXPECT_FLOAT_EQ(Camera().cockpitAngles.z, -0.1f);

    // The race applies its view every step: that must not re-arm the snap.
    car().pitch = 0.6f;
    SetCameraMode(kCameraCockpit);
    UpdateCamera();
    EXPECT_FLOAT_EQ(Camera().cockpitAngles.x, 0.4f);
    EXPECT_FLOAT_EQ(Camera().viewAngles.x, 0.4f);
    EXPECT_EQ(Camera().cockpitResetPending, 0);

    // Paused (mode 8) and back: a real change snaps again.
    SetCameraMode(kCameraFixed);
    SetCameraMode(kCameraCockpit);
    UpdateCamera();
    EXPECT_FLOAT_EQ(Camera().cockpitAngles.x, 0.6f);
}

// Thirty steps let the view settle: target 11 above the car, eye 2 from the target, field of view
// 90.
TEST_F(CameraTest, CockpitEyeSitsTwoUnitsFromTheTargetAboveTheCar) {
    SetCameraMode(kCameraCockpit);
    Steps(30);
    const CCameraState& c = Camera();
    EXPECT_FLOAT_EQ(c.target.y, car().position.y + 11);
    EXPECT_NEAR(Length(c.eye - c.target), 2.0f, 1e-4f);
    EXPECT_EQ(c.fieldOfView, 90);
}

// Two hundred steps let the chase settle at distance 50 and height 20; the target's height is
// still approaching, hence the looser 1e-2.
TEST_F(CameraTest, ChaseSettlesBehindTheCarAtItsDistanceAndHeight) {
    SetCameraMode(kCameraChase);
    Steps(200);
    const CCameraState& c = Camera();
    EXPECT_EQ(c.fieldOfView, 90);
    ExpectBehind(50, 20, "chase");
    EXPECT_NEAR(c.target.y, car().position.y + 20, 1e-2f);
    // The car faces (-sin h, 0, -cos h); the eye is on the other side.
    const Vec3 facing{-std::sin(car().heading), 0, -std::cos(car().heading)};
    // -40 rather than -50 because the across distance is a little under 50.
    EXPECT_LT(Dot(c.eye - car().position, facing), -40);
}

TEST_F(CameraTest, SpeedChaseWidensAndClosesInWithSpeed) {
    struct Case {
        double speed;
        float fov, distance, height;
    };
    // The middle row sits halfway between the ends (fov 60 to 100, distance 48 to 13, height 15 to
    // 7) and 250 matches 160, so speed scales linearly up to 160 and then holds.
    const Case cases[] = {{0, 60, 48, 15}, {80, 80, 30.5f, 11}, {160, 100, 13, 7}, {250, 100, 13, 7}};
    for (const Case& k : cases) {
        ResetCamera();
        car().speed = k.speed;
        SetCameraMode(kCameraSpeedChase);
        Steps(200);
        const CCameraState& c = Camera();
        EXPECT_FLOAT_EQ(c.fieldOfView, k.fov) << k.speed;
        ExpectBehind(k.distance, k.height, ("speed " + std::to_string(k.speed)).c_str());
        // CameraFieldOfView is the global copy that must agree with the camera state.
        EXPECT_FLOAT_EQ(CameraFieldOfView, k.fov) << "the renderer's copy";
    }
}

TEST_F(CameraTest, SelectViewsSetTheirConstantPose) {
    SetCameraMode(kCameraMachineSelect);
    UpdateCamera();
    EXPECT_FLOAT_EQ(Camera().eye.z, 14);
    EXPECT_FLOAT_EQ(Camera().target.y, 11.5f);
    SetCameraMode(kCameraCourseSelect);
    UpdateCamera();
    EXPECT_FLOAT_EQ(Camera().eye.y, 300);
    EXPECT_FLOAT_EQ(Camera().eye.z, 750);
    EXPECT_EQ(Camera().fieldOfView, 45);
}

// In the fixed mode, which ResetCamera leaves on, the update keeps the set pose, with SetCameraEye
// overriding the eye, but rebuilds the view from it with up (0, 1, 0); the secondary view tracks
// the car 18 above, eye 2 from its target, up tilted by the car's roll.
TEST_F(CameraTest, FixedViewKeepsItsPoseButRebuildsTheMatricesAndFollowsTheCarBehind) {
    SetCameraView({1, 2, 3}, {0, 0, -1}, 60);
    SetCameraEye(10, 20, 30);
    car().roll = 0.3f;
    UpdateCamera();
    const CCameraState& c = Camera();
    EXPECT_FLOAT_EQ(c.eye.y, 20);
    EXPECT_FLOAT_EQ(c.target.z, -1);
    EXPECT_FLOAT_EQ(CameraFieldOfView, 60);
    ExpectMatrixNear(c.view, MatrixLookAtRH({10, 20, 30}, {0, 0, -1}, {0, 1, 0}));
    EXPECT_FLOAT_EQ(c.secondaryTarget.y, car().position.y + 18);
    EXPECT_NEAR(Length(c.secondaryEye - c.secondaryTarget), 2.0f, 1e-4f);
    EXPECT_GT(std::fabs(c.secondaryUp.x) + std::fabs(c.secondaryUp.z), 0.1f) << "the car's roll tilts its up vector";
}

// Without a runDirector hook the pose stays; with one, its eye, target and field of view are taken
// on the next update.
TEST_F(CameraTest, DirectorModesTakeTheDirectorsPoseOrHoldWithoutOne) {
    SetCameraEye(5, 6, 7);
    SetCameraMode(kCameraDirector);
    UpdateCamera();
    EXPECT_FLOAT_EQ(Camera().eye.x, 5) << "no director: the pose holds";
    CameraHooks().runDirector = [](Vec3& eye, Vec3& target, float& fov) {
        eye = {100, 200, 300};
        target = {0, 0, 0};
        fov = 30;
    };
    UpdateCamera();
    EXPECT_FLOAT_EQ(Camera().eye.z, 300);
    EXPECT_FLOAT_EQ(Camera().fieldOfView, 30);
}

TEST_F(CameraTest, BillboardTurnsCameraSpaceToWorldWithoutMoving) {
    SetCameraMode(kCameraChase);
    car().roll = 0.2f;
    Steps(5);
    const CCameraState& c = Camera();
    // The inverse view must undo the view exactly.
    ExpectMatrixNear(c.inverseView * c.view, MatrixIdentity());
    // A quad facing +z in its own space faces the eye once turned by the billboard.
    const Vec3 normal = Vec3TransformNormal({0, 0, 1}, c.billboard);
    const Vec3 toEye = Normalized(c.eye - c.target);
    EXPECT_NEAR(Dot(normal, toEye), 1, 1e-4f);
    // The billboard is rotation only, so it turns quads without moving them.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(c.billboard.m[3][i], 0) << "translation row";
        EXPECT_EQ(c.billboard.m[i][3], 0);
    }
}

// The screen size is set to the device's 1024 by 768 and restored at the end, since the
// projection's aspect comes from it.
TEST_F(CameraTest, AppliedTransformsReachTheDeviceAndTheFrameCamera) {
    fake::RecordingDevice device(1024, 768);
    ScopedRenderDevice scoped(&device);
    const int width = ScreenWidth, height = ScreenHeight;
    ScreenWidth = 1024;
    ScreenHeight = 768;
    SetCameraMode(kCameraChase);
    Steps(3);
    ApplyCameraTransforms();
    const CCameraState& c = Camera();
    // Field of view 90 turned to radians by pi/180, aspect 1024/768, near plane 5, far plane
    // 45000.
    const Matrix expected = MatrixPerspectiveFovRH(90 * 0.017453292f, 1024.0f / 768.0f, 5, 45000);
    ExpectMatrixNear(c.projection, expected);
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) {
            EXPECT_FLOAT_EQ(device.Transform(gfx::TransformKind::View)(r, k), c.view.m[r][k]);
            EXPECT_NEAR(device.Transform(gfx::TransformKind::Projection)(r, k), expected.m[r][k], 1e-4f);
        }
    // The frame camera holds copies of the camera's matrices and eye for the effects.
    const CFrameCamera& frame = FrameCamera();
    ExpectMatrixNear(frame.billboard, c.billboard);
    ExpectMatrixNear(frame.inverseView, c.inverseView);
    ExpectMatrixNear(frame.secondaryView, c.secondaryView);
    EXPECT_FLOAT_EQ(frame.eye.x, c.eye.x);

    RaceCameraView view;
    // The race's view reports the field of view in degrees, a unit forward vector and the current
    // mode.
    GetRaceCameraView(view);
    EXPECT_FLOAT_EQ(view.fovDegrees, 90);
    EXPECT_NEAR(Length(view.forward), 1, 1e-5f);
    EXPECT_EQ(view.viewMode, kCameraChase);
    ScreenWidth = width;
    ScreenHeight = height;
}

}  // namespace
