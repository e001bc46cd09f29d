/*
 * Implements the device-bound texture and mesh, the clip matrix for culling, and start-up creation
 * of effect vertex buffers. Each object records the device and the device generation current when
 * it was made. Before it touches the device it compares both with RenderDevice() and
 * RenderDeviceGeneration(). An object that outlives its device, or a recreation of it, then
 * neither destroys nor draws with its old id.
 */
#include "render/device_resources.h"

#include "core/app.h"
#include "render/render_device.h"

DeviceTexture::DeviceTexture(gfx::Device& device, gfx::TextureId id)
    : device_(&device), generation_(RenderDeviceGeneration()), id_(id) {}

DeviceTexture::~DeviceTexture() {
    // Destroys the id only on the device and generation it came from; otherwise it is left
    // untouched.
    if (RenderDevice() == device_ && RenderDeviceGeneration() == generation_) device_->DestroyTexture(id_);
}

gfx::TextureId DeviceTexture::Id() const {
    // A null id after a device change lets a caller skip the texture instead of binding an old
    // one.
    return RenderDevice() == device_ && RenderDeviceGeneration() == generation_ ? id_ : gfx::TextureId{};
}

DeviceMesh::DeviceMesh(gfx::Device& device, gfx::VertexFormat format, gfx::VertexBufferId vb, gfx::IndexBufferId ib,
                       std::vector<MeshSubset> subsets)
    : device_(&device),
      generation_(RenderDeviceGeneration()),
      format_(format),
      vb_(vb),
      ib_(ib),
      subsets_(std::move(subsets)) {}

DeviceMesh::~DeviceMesh() {
    if (!DeviceAlive()) return;
    device_->DestroyVertexBuffer(vb_);
    device_->DestroyIndexBuffer(ib_);
}

bool DeviceMesh::DeviceAlive() const {
    return RenderDevice() == device_ && RenderDeviceGeneration() == generation_;
}

void DeviceMesh::DrawSubset(size_t subset, const gfx::Matrix* clip) const {
    if (subset >= subsets_.size() || !DeviceAlive()) return;
    const MeshSubset& s = subsets_[subset];
    if (s.triangleCount <= 0) return;
    // With no clip matrix or no chunks, the whole subset goes out as one draw.
    if (!clip || s.chunks.empty()) {
        device_->DrawIndexed(vb_, ib_, gfx::Primitive::TriangleList, 0, s.firstIndex, s.triangleCount);
        return;
    }
    // Neighbouring chunks in view go out as one draw.
    int runFirst = 0, runTriangles = 0;
    // A run's count is summed from its first chunk on, so chunks must lie one after another in the
    // index buffer in list order. Example: chunks of 10, 20 and 30 triangles with the middle one
    // outside give two draws, 10 then 30.
    for (const MeshChunk& chunk : s.chunks) {
        if (BoxOutsideView(chunk.min, chunk.max, *clip)) {
            if (runTriangles) device_->DrawIndexed(vb_, ib_, gfx::Primitive::TriangleList, 0, runFirst, runTriangles);
            runTriangles = 0;
            continue;
        }
        if (!runTriangles) runFirst = chunk.firstIndex;
        runTriangles += chunk.triangleCount;
    }
    if (runTriangles) device_->DrawIndexed(vb_, ib_, gfx::Primitive::TriangleList, 0, runFirst, runTriangles);
}

namespace {

gfx::Matrix Multiply(const gfx::Matrix& a, const gfx::Matrix& b) {
    gfx::Matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r(i, j) = a(i, 0) * b(0, j) + a(i, 1) * b(1, j) + a(i, 2) * b(2, j) + a(i, 3) * b(3, j);
    return r;
}

}  // namespace

gfx::Matrix DrawClipMatrix(const gfx::Device& device) {
    // The effect's matrices apply only while a technique is set and the effect is loaded.
    if (device.CurrentTechnique() != gfx::Technique::None && device.EffectLoaded()) {
        const auto& m = device.Effect().matrices;
        return Multiply(Multiply(m[size_t(gfx::EffectMatrix::World)], m[size_t(gfx::EffectMatrix::View)]),
                        m[size_t(gfx::EffectMatrix::Projection)]);
    }
    return Multiply(Multiply(device.Transform(gfx::TransformKind::World), device.Transform(gfx::TransformKind::View)),
                    device.Transform(gfx::TransformKind::Projection));
}

bool CreateEffectVertexBuffer(UniqueDeviceObject<gfx::VertexBufferId>& buffer, gfx::VertexFormat format,
                              int vertexCount, std::string_view failureMessage) {
    // Any earlier buffer is released first, so a refused or skipped creation leaves buffer empty.
    buffer.Reset();
    gfx::Device* device = RenderDevice();
    if (!device) return true;
    const gfx::VertexBufferId vb = device->CreateVertexBuffer(format, vertexCount);
    if (!vb) {
        ShowMessage(failureMessage, "Error", platform::MessageStyle::Error);
        return false;
    }
    buffer = UniqueDeviceObject<gfx::VertexBufferId>(*device, vb);
    return true;
}
