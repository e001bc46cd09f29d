#pragma once
// The camera matrices the frame is drawn with, and the screen projection helpers.
//
// The camera (its modes and movement) fills FrameCamera() each frame; until it exists the view
// stays the identity and the projection is the game's default perspective. Main thread only.

#include "platform/gfx_device.h"
#include "core/math.h"

struct CFrameCamera {
    Vec3 eye;                // world position of the camera
    Vec3 target;             // the point it looks at
    Matrix view = MatrixIdentity();
    Matrix inverseView = MatrixIdentity();  // camera space to world, for drawing in front of the eye
    Matrix billboard = MatrixIdentity();    // the inverse view's rotation alone: turns quads to face the eye
    Matrix secondaryView = MatrixIdentity();  // the view of the post-processing view pass
    Matrix projection = MatrixIdentity();
};
CFrameCamera& FrameCamera();

// Right-handed perspective with the game's near and far planes (5 and 45000), vertical field of
// view in degrees; stored in the camera and sent to the device.
void SetProjection(float fovDegrees, float aspect);

// Our row-vector matrix in the device's layout (the same numbers).
gfx::Matrix ToDeviceMatrix(const Matrix& m);

// The depth a projection reports for a label that must not be drawn: beyond the far plane.
constexpr float kParkedDepth = 2.0f;

// Screen position (pixels) and depth (0..1) of the origin of world, seen by the camera through
// the device viewport. Without a device the depth is kParkedDepth.
Vec3 ProjectToScreen(const Matrix& world);
// The same through the post-processing view; without that object the result is parked
// (depth kParkedDepth) so that callers never draw from an unset position.
Vec3 ProjectToScreenPost(const Matrix& world);
