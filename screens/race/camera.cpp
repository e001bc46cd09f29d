/*
 * Moves the single camera state one fixed step at a time and hands its matrices to the renderer.
 * UpdateCamera takes the followed car and runs the current mode's placement: chase, speed chase,
 * cockpit, two fixed stands, or the director through a hook. It then rebuilds the up vector, the
 * view, the inverse view, the billboard and the secondary view from that pose.
 * ApplyCameraTransforms later copies this state into the frame camera and the device, so it reads
 * whatever the last UpdateCamera left. Other systems take part only through the hook table.
 */
#include "screens/race/camera.h"

#include <algorithm>

#include "core/app.h"
#include "core/scene_state.h"
#include "race/race_hooks.h"
#include "race/racer.h"
#include "render/matrix_stack.h"
#include "render/projection.h"
#include "render/render_device.h"
#include "render/render_frame.h"

namespace {

CCameraState g_camera;
CCameraHooks g_hooks;

// Modes 3 to 10 are the only ones accepted; 0, the value a default-constructed state holds, is not
// among them.
bool IsCameraMode(int mode) { return mode >= kCameraChase && mode <= kCameraDirectorDemo; }

// v x Ry(yaw): a car-relative offset turned with the car's heading only.
Vec3 TurnY(const Vec3& v, float yaw) { return Vec3TransformNormal(v, MatrixRotationY(yaw)); }

// v x Rz(roll) x Rx(pitch) x Ry(yaw): a car-relative offset turned with the whole body.
Vec3 TurnAll(const Vec3& v, float pitch, float yaw, float roll) {
    return Vec3TransformNormal(v, MatrixRotationZ(roll) * MatrixRotationX(pitch) * MatrixRotationY(yaw));
}

// Covers `share` of the remaining gap per call: with 0.5 a gap of 8 becomes 4, then 2.
Vec3 Toward(const Vec3& from, const Vec3& to, float share) { return from + (to - from) * share; }

Vec3 Direction(Vec3 v) {
    Vec3Normalize(v);
    return v;
}

// Keeps the eye `distance` from the target across the ground and `height` above it.
void HoldBehind(float distance, float height) {
    CCameraState& c = g_camera;
    // The direction comes from the smoothed eye, so the camera keeps its angle around the car
    // while the spacing is forced; only x and z are scaled, and y is set outright.
    const Vec3 d = Direction(c.eye - c.target);
    c.eye.x = c.target.x + distance * d.x;
    c.eye.z = c.target.z + distance * d.z;
    c.eye.y = c.target.y + height;
}

void UpdateChase(const CCar& car) {
    CCameraState& c = g_camera;
    const Vec3& p = car.position;
    c.fieldOfView = 90;
    // The target closes half the gap each step and the eye a tenth, so the eye lags through turns
    // while the look-at point stays near the car.
    c.target = Toward(c.target, {p.x, p.y + 20, p.z}, 0.5f);
    c.eye = Toward(c.eye, p + TurnY({0, 5, 60}, car.heading), 0.1f);
    HoldBehind(50, 20);
}

void UpdateSpeedChase(const CCar& car) {
    CCameraState& c = g_camera;
    const Vec3& p = car.position;
    // k reaches 1 at 160 m/s.
    const float k = std::clamp(float(car.speed) * 0.00625f, 0.0f, 1.0f);
    // Example: 80 m/s gives k 0.5, a field of view of 80, 30.5 units behind and 11 up; 160 m/s or
    // more gives 100, 13 and 7.
    c.fieldOfView = 60 + 40 * k;
    const Vec3 focus = Vec3{p.x, p.y + 17, p.z} + TurnY({0, 0, 5}, car.heading);
    c.target = Toward(c.target, focus, 0.5f);
    c.eye = Toward(c.eye, p + TurnY({0, 5, 60}, car.heading), 0.1f);
    HoldBehind(48 - 35 * k, 15 - 8 * k);
}

void UpdateCockpit(const CCar& car) {
    CCameraState& c = g_camera;
    const Vec3& p = car.position;
    c.fieldOfView = 90;
    c.target = {p.x, p.y + 11, p.z};
    c.eye = Toward(c.eye, p + TurnAll({0, 30, 60}, car.pitch, car.heading, car.roll), 0.5f);
    // After smoothing, the eye is put at distance 2 from the target, so only its direction comes
    // from the car-relative offset.
    c.eye = c.target + Direction(c.eye - c.target) * 2;
    const Vec3 angles{car.pitch, car.heading, car.roll};
    // With the snap armed by a fresh switch into cockpit, the angles are taken as they are;
    // otherwise they close half the gap per step.
    c.cockpitAngles = c.cockpitResetPending ? angles : Toward(c.cockpitAngles, angles, 0.5f);
    c.viewAngles = c.cockpitAngles;
}

void SetFixedView(const Vec3& eye, const Vec3& target) {
    g_camera.eye = eye;
    g_camera.target = target;
    g_camera.fieldOfView = 45;
}

void UpdateSecondaryView(const CCar& car) {
    CCameraState& c = g_camera;
    const Vec3& p = car.position;
    c.secondaryTarget = {p.x, p.y + 18, p.z};
    const Vec3 eye = p + TurnAll({0, 21, -70}, car.pitch, car.heading, car.roll);
    // Same distance-2 placement as the cockpit eye, but from an offset on the other side of the
    // car and with no smoothing.
    c.secondaryEye = c.secondaryTarget + Direction(eye - c.secondaryTarget) * 2;
    c.secondaryUp = TurnAll({0, 1, 0}, car.pitch, car.heading, car.roll);
    c.secondaryView = MatrixLookAtRH(c.secondaryEye, c.secondaryTarget, c.secondaryUp);
}

}  // namespace

const CCameraState& Camera() { return g_camera; }
CCameraHooks& CameraHooks() { return g_hooks; }

const CCar& FollowedCar() {
    // An out-of-range local slot clamps to the first or last racer.
    const int slot = std::clamp(int(SceneState().race.localRacer), 0, kRacerCount - 1);
    return Racers()[size_t(slot)].GetCar();
}

void ResetCamera() {
    CCameraState& c = g_camera;
    c = CCameraState{};
    c.mode = kCameraFixed;
    c.fieldOfView = 45;
    c.target = {0, 0, -1};
    c.up = {0, 1, 0};
    c.view = c.inverseView = c.billboard = c.projection = c.secondaryView = MatrixIdentity();
    // The director's reset empties its target list, so the cars are added after it.
    if (g_hooks.resetDirector) g_hooks.resetDirector();
    if (g_hooks.addDirectorTarget)
        for (const CRacer& racer : Racers()) g_hooks.addDirectorTarget(racer.GetCar());
}

void SetCameraMode(int mode) {
    if (!IsCameraMode(mode) || mode == g_camera.mode) return;
    if (mode != kCameraFixed && g_camera.mode != kCameraFixed && g_hooks.resetSparkTrails) g_hooks.resetSparkTrails();
    g_camera.mode = mode;
    // UpdateCamera clears this after the next cockpit step, so the snap lasts one step.
    if (mode == kCameraCockpit) g_camera.cockpitResetPending = 1;
}

void SetCameraEye(float x, float y, float z) { g_camera.eye = {x, y, z}; }

void SetCameraView(const Vec3& eye, const Vec3& target, float fieldOfView) {
    g_camera.eye = eye;
    g_camera.target = target;
    g_camera.fieldOfView = fieldOfView;
}
int GetCameraMode() { return g_camera.mode; }

// These point into the single state, so callers see every later update through them.
const Matrix* GetViewMatrix() { return &g_camera.view; }
const Matrix* GetProjectionMatrix() { return &g_camera.projection; }
const Matrix* GetSecondaryViewMatrix() { return &g_camera.secondaryView; }
const Matrix& GetInverseViewMatrix() { return g_camera.inverseView; }
const Matrix& GetBillboardMatrix() { return g_camera.billboard; }
const Vec3* GetCameraEye() { return &g_camera.eye; }
const Vec3* GetCameraTarget() { return &g_camera.target; }

void UpdateCamera() {
    CCameraState& c = g_camera;
    const CCar& car = FollowedCar();
    // Zeroed every step, so only the cockpit view tilts the up vector and every other mode keeps
    // it level.
    c.viewAngles = {};
    switch (c.mode) {
    case kCameraChase: UpdateChase(car); break;
    case kCameraSpeedChase: UpdateSpeedChase(car); break;
    case kCameraCockpit:
        UpdateCockpit(car);
        c.cockpitResetPending = 0;
        break;
    case kCameraMachineSelect: SetFixedView({0, 13, 14}, {0, 11.5f, 0}); break;
    case kCameraCourseSelect: SetFixedView({0, 300, 750}, {0, 0, 0}); break;
    case kCameraDirector:
    case kCameraDirectorDemo:
        // The director gets the pose by reference and overwrites it; with no hook the pose stays
        // as last set.
        if (g_hooks.runDirector) g_hooks.runDirector(c.eye, c.target, c.fieldOfView);
        break;
    default: break;
    }
    CameraFieldOfView = c.fieldOfView;

    c.up = TurnAll({0, 1, 0}, c.viewAngles.x, c.viewAngles.y, c.viewAngles.z);
    c.view = MatrixLookAtRH(c.eye, c.target, c.up);
    c.inverseView = MatrixInverse(c.view);
    c.billboard = c.inverseView;
    // This zeroes the translation in row 3 and column 3 of the billboard, leaving m[3][3] and the
    // rotation.
    for (int i = 0; i < 3; ++i) c.billboard.m[i][3] = c.billboard.m[3][i] = 0;
    // Runs in every mode, the select screens included.
    UpdateSecondaryView(car);
}

void ApplyCameraTransforms() {
    CCameraState& c = g_camera;
    // The aspect divides by a height of at least 1, so a zero-height window gives no division by
    // zero.
    SetProjection(c.fieldOfView, float(ScreenWidth) / float(std::max(1, ScreenHeight)));
    CFrameCamera& frame = FrameCamera();
    // Read from the frame camera after SetProjection has run.
    c.projection = frame.projection;
    frame.eye = c.eye;
    frame.target = c.target;
    frame.view = c.view;
    frame.inverseView = c.inverseView;
    frame.billboard = c.billboard;
    frame.secondaryView = c.secondaryView;
    if (gfx::Device* device = RenderDevice()) device->SetTransform(gfx::TransformKind::View, ToDeviceMatrix(c.view));
}

void GetRaceCameraView(RaceCameraView& out) {
    out.position = g_camera.eye;
    out.forward = Direction(g_camera.target - g_camera.eye);
    out.fovDegrees = g_camera.fieldOfView;
    out.postViewRequested = IsPostViewRequested();
    out.viewMode = g_camera.mode;
}
