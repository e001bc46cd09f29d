/*
 * Keeps the frame's camera matrices and projects a world origin to the screen, either through the
 * device viewport and main camera or through the post effects' inset viewport, projection and
 * second view.
 */
#include "render/projection.h"

#include "render/render_device.h"
#include "render/post_effects.h"

namespace {

CFrameCamera g_camera;

constexpr float kNear = 5.0f, kFar = 45000.0f;
constexpr float kDegreesToRadians = 3.14159265f / 180.0f;

Viewport ToViewport(const gfx::Viewport& v) {
    return {float(v.x), float(v.y), float(v.width), float(v.height), v.minZ, v.maxZ};
}

}  // namespace

CFrameCamera& FrameCamera() { return g_camera; }

void SetProjection(float fovDegrees, float aspect) {
    // Degrees to radians, so 60 becomes about 1.047; the matrix is stored even when there is no
    // device.
    g_camera.projection = MatrixPerspectiveFovRH(fovDegrees * kDegreesToRadians, aspect, kNear, kFar);
    if (gfx::Device* device = RenderDevice())
        device->SetTransform(gfx::TransformKind::Projection, ToDeviceMatrix(g_camera.projection));
}

gfx::Matrix ToDeviceMatrix(const Matrix& m) {
    gfx::Matrix out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out(r, c) = m.m[r][c];
    return out;
}

Vec3 ProjectToScreen(const Matrix& world) {
    const gfx::Device* device = RenderDevice();
    if (!device) return {0, 0, kParkedDepth};
    return Vec3Project({0, 0, 0}, ToViewport(device->GetViewport()), g_camera.projection, g_camera.view, world);
}

Vec3 ProjectToScreenPost(const Matrix& world) {
    const CPostEffects* post = PostEffects();
    if (!post) return {0, 0, kParkedDepth};
    // Uses the viewport and projection RenderView draws the inset with, so labels land on it.
    return Vec3Project({0, 0, 0}, post->ViewViewport(), post->ViewProjection(), g_camera.secondaryView, world);
}
