#pragma once
// A batch of thick lines drawn as flat quads widened across the view direction, each with a colour
// at either end, in one draw call. The spark trails own one batch and feed it points that are
// already in camera space.
//
// Storage is made by Create; adding and drawing never allocate. Main thread only.

#include <span>
#include <vector>

#include "platform/gfx_device.h"
#include "render/device_resources.h"
#include "core/math.h"

class C3DLine {
public:
    static constexpr int kVerticesPerLine = 6;

    // Room for capacity lines, width 1, additive blending, camera-space points. Without a render
    // device the lines are kept but never drawn. False, after its message box, when the device
    // cannot make the vertex buffer.
    bool Create(int capacity);
    void Release();
    void Clear() { count_ = 0; }

    void SetBlend(bool on) { blend_ = on; }
    // On: points are in world space and the width follows the camera's view direction.
    void SetCameraRelative(bool on) { cameraRelative_ = on; }
    void SetWidth(float width) { width_ = width; }
    // The direction quads are widened across: the camera's when camera relative, else -z.
    void UpdateViewDirection();
    void SetViewDirection(const Vec3& direction) { direction_ = direction; }

    // Queues a line from p0 to p1; the quad lies on one side of the segment, width wide. Dropped
    // when the batch is full.
    void AddLine(const Vec3& p0, const Vec3& p1, gfx::Argb colour0, gfx::Argb colour1);
    // Draws the queued lines (they stay queued). An empty batch changes nothing on the device.
    void Flush();

    int Count() const { return count_; }
    int Capacity() const { return capacity_; }
    // The vertices of the queued lines, six a line.
    std::span<const gfx::VertexPct> Vertices() const {
        return {vertices_.data(), size_t(count_) * kVerticesPerLine};
    }

private:
    UniqueDeviceObject<gfx::VertexBufferId> buffer_;
    Vec3 direction_{0, 0, -1};
    Matrix cameraSpaceView_ = MatrixIdentity();
    std::vector<gfx::VertexPct> vertices_;
    float width_ = 1;
    bool cameraRelative_ = false;
    bool blend_ = true;
    int capacity_ = 0;
    int count_ = 0;
};
