#pragma once
// The game's one camera: a mode, an eye, a look-at target, an up vector and a vertical field of
// view, and the matrices made from them. Screens choose the mode; the main loop moves the camera
// once per fixed step (UpdateCamera) and gives it to the device once per frame
// (ApplyCameraTransforms). The race views follow the car of the local racer slot. Main thread
// only; nothing allocates.
//
// Matrices are row vectors (a point is p x M); the views are right-handed look-at matrices.

#include <cstdint>

#include "core/math.h"

class CCar;
struct RaceCameraView;

enum CameraMode : int32_t {
    kCameraChase = 3,          // behind the car at a fixed distance
    kCameraSpeedChase = 4,     // behind the car, nearer and wider with speed
    kCameraCockpit = 5,        // from the car, tilted with it
    kCameraMachineSelect = 6,  // the machine-select stand
    kCameraCourseSelect = 7,   // the course-select model
    kCameraFixed = 8,          // stays where it was (SetCameraEye moves the eye)
    kCameraDirector = 9,       // the replay camera director, replay view
    kCameraDirectorDemo = 10,  // the replay camera director, attract-demo view
};

struct CCameraState {
    int32_t mode = 0;
    float fieldOfView = 0;  // vertical, degrees
    Vec3 eye, target, up;
    Vec3 viewAngles;     // pitch, yaw, roll tilting the up vector; 0 every step unless the cockpit sets them
    Vec3 cockpitAngles;  // the followed car's pitch, yaw and roll, smoothed (cockpit view)
    uint8_t cockpitResetPending = 0;  // the next cockpit step takes the car's angles as they are
    Matrix view, inverseView;
    Matrix billboard;  // the inverse view's rotation alone: turns quads to face the viewer
    Matrix projection;
    // The view from in front of the followed car, looking back at it (the post-processing view).
    Vec3 secondaryEye, secondaryTarget, secondaryUp;
    Matrix secondaryView;
};

// The state, for the drawers that read it and for tests.
const CCameraState& Camera();

// Start values: mode 8, field of view 45, eye at the origin looking down -z, level up vector,
// every matrix the identity; the replay director is reset and given the eight racers' cars.
void ResetCamera();
// Takes only the modes above; anything else is ignored. A change between two modes neither of
// which is 8 clears the spark trails (no streak across the cut). A change to 5 arms the cockpit
// snap; setting the mode it already has changes nothing.
void SetCameraMode(int mode);
void SetCameraEye(float x, float y, float z);
// Eye, target and field of view at once, for a screen that moves the fixed view itself (the
// showroom blends between its presets); the up vector stays level.
void SetCameraView(const Vec3& eye, const Vec3& target, float fieldOfView);
int GetCameraMode();

const Matrix* GetViewMatrix();
const Matrix* GetProjectionMatrix();
const Matrix* GetSecondaryViewMatrix();
const Matrix& GetInverseViewMatrix();
const Matrix& GetBillboardMatrix();
const Vec3* GetCameraEye();
const Vec3* GetCameraTarget();

// One fixed step: the mode's movement (the smoothing constants are per step, so the camera moves
// the same at every frame rate), the field of view into CameraFieldOfView, the view matrices, and
// the secondary view of the followed car in every mode.
void UpdateCamera();
// Once per frame: the device's view and projection (field of view, screen aspect, near 5, far
// 45000), and the frame camera that the renderer and the effects read.
void ApplyCameraTransforms();

// The car the race views follow: the car of the local racer slot.
const CCar& FollowedCar();

// The camera as the cars' detail test sees it (position, view direction, field of view).
void GetRaceCameraView(RaceCameraView& out);

// What the camera drives in systems that install themselves. Every hook left null does nothing:
// without a director, modes 9 and 10 hold their pose.
struct CCameraHooks {
    // The replay camera director: reset, the cars it may follow, and one step that takes the
    // camera's pose and gives back its own.
    void (*resetDirector)() = nullptr;
    void (*addDirectorTarget)(const CCar& car) = nullptr;
    void (*runDirector)(Vec3& eye, Vec3& target, float& fieldOfView) = nullptr;
    // Empties the spark trails at a cut between two moving views.
    void (*resetSparkTrails)() = nullptr;
};
CCameraHooks& CameraHooks();
