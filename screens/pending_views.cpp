#include "screens/pending_views.h"

#include "core/app.h"
#include "render/matrix_stack.h"
#include "render/model_library.h"
#include "render/projection.h"
#include "render/render_device.h"
#include "render/render_queue.h"

namespace {

struct StandInCamera {
    int mode = 8;
    float fieldOfView = 45;
    Vec3 eye{0, 0, 0}, target{0, 0, -1};
} g_camera;

// The first body model of each machine's start-up group.
constexpr int kBodyModels[15] = {100, 102, 104, 12, 106, 108, 110, 112, 116, 114, 118, 100, 100, 100, 100};

}  // namespace

void ResetCamera() { g_camera = {}; }
void SetCameraMode(int mode) { g_camera.mode = mode; }
void SetCameraEye(float x, float y, float z) { g_camera.eye = {x, y, z}; }
int GetCameraMode() { return g_camera.mode; }

void UpdateCamera() {
    if (g_camera.mode == 6) g_camera = {6, 45, {0, 13, 14}, {0, 11.5f, 0}};
    if (g_camera.mode == 7) g_camera = {7, 45, {0, 300, 750}, {0, 0, 0}};
    CameraFieldOfView = g_camera.fieldOfView;
    CFrameCamera& frame = FrameCamera();
    frame.eye = g_camera.eye;
    frame.target = g_camera.target;
    frame.view = MatrixLookAtRH(g_camera.eye, g_camera.target, {0, 1, 0});
    frame.inverseView = MatrixInverse(frame.view);
}

void ApplyCameraTransforms() {
    if (gfx::Device* device = RenderDevice())
        device->SetTransform(gfx::TransformKind::View, ToDeviceMatrix(FrameCamera().view));
    SetProjection(g_camera.fieldOfView, float(ScreenWidth) / float(ScreenHeight));
}

void DrawCarPreview(CCar& car) {
    const int type = car.machineType;
    PushMatrix();
    TranslateTopByVector(car.position);
    PushMatrix();
    TranslateTop(0, -0.1f, 0);
    QueueMesh(MakePartHandle(3, type));
    QueueMesh(MakePartHandle(1, 0x0C));
    QueueMesh(MakePartHandle(1, 0x01));
    PopMatrix();
    RotateTopZYX(car.shownPitch, car.heading, car.shownRoll);
    QueueMesh(MakePartHandle(kBodyModels[type], type == 0 ? 2 : 0));
    PopMatrix();
}
