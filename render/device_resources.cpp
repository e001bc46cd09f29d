#include "render/device_resources.h"

#include "core/app.h"
#include "render/render_device.h"

DeviceTexture::DeviceTexture(gfx::Device& device, gfx::TextureId id)
    : device_(&device), generation_(RenderDeviceGeneration()), id_(id) {}

DeviceTexture::~DeviceTexture() {
    if (RenderDevice() == device_ && RenderDeviceGeneration() == generation_) device_->DestroyTexture(id_);
}

gfx::TextureId DeviceTexture::Id() const {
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

void DeviceMesh::DrawSubset(size_t subset) const {
    if (subset >= subsets_.size() || !DeviceAlive()) return;
    const MeshSubset& s = subsets_[subset];
    if (s.triangleCount <= 0) return;
    device_->DrawIndexed(vb_, ib_, gfx::Primitive::TriangleList, 0, s.firstIndex, s.triangleCount);
}

bool CreateEffectVertexBuffer(UniqueDeviceObject<gfx::VertexBufferId>& buffer, gfx::VertexFormat format,
                              int vertexCount, std::string_view failureMessage) {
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
