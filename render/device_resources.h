#pragma once
// Counted device objects shared between model parts and texture groups: a texture or a mesh
// stays alive while any part or entry still refers to it, so releasing one group or model never
// leaves another holding a dead id.

#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/gfx_device.h"
#include "render/mesh_chunks.h"
#include "render/render_device.h"

// A texture made on the render device; destroyed with the last reference unless the device it
// was made on is gone.
class DeviceTexture {
public:
    DeviceTexture(gfx::Device& device, gfx::TextureId id);
    ~DeviceTexture();
    DeviceTexture(const DeviceTexture&) = delete;
    DeviceTexture& operator=(const DeviceTexture&) = delete;

    // The id while the device it was made on is current; null otherwise.
    gfx::TextureId Id() const;

private:
    gfx::Device* device_;
    uint32_t generation_;
    gfx::TextureId id_;
};
using SharedTexture = std::shared_ptr<const DeviceTexture>;

// One range of a mesh's index buffer drawn with one material (a subset), with the chunks it is
// cut into (none: it is drawn whole).
struct MeshSubset {
    int firstIndex = 0;
    int triangleCount = 0;
    std::vector<MeshChunk> chunks;
};

// A static indexed triangle-list mesh on the render device.
class DeviceMesh {
public:
    DeviceMesh(gfx::Device& device, gfx::VertexFormat format, gfx::VertexBufferId vb, gfx::IndexBufferId ib,
               std::vector<MeshSubset> subsets);
    ~DeviceMesh();
    DeviceMesh(const DeviceMesh&) = delete;
    DeviceMesh& operator=(const DeviceMesh&) = delete;

    gfx::VertexFormat Format() const { return format_; }
    const std::vector<MeshSubset>& Subsets() const { return subsets_; }
    // Draws one subset with the device states as they are; nothing once the device is gone. With
    // the clip matrix the draw will use (DrawClipMatrix), chunks outside its view are left out.
    void DrawSubset(size_t subset, const gfx::Matrix* clip = nullptr) const;

private:
    bool DeviceAlive() const;

    gfx::Device* device_;
    uint32_t generation_;
    gfx::VertexFormat format_;
    gfx::VertexBufferId vb_;
    gfx::IndexBufferId ib_;
    std::vector<MeshSubset> subsets_;
};
using SharedMesh = std::shared_ptr<const DeviceMesh>;

// World x view x projection as the device's next draw of a mesh will transform it: the effect's
// matrices while a technique draws (the effect loaded), the device's transforms otherwise.
gfx::Matrix DrawClipMatrix(const gfx::Device& device);

// Releases a vertex buffer, a render-target texture or a depth surface on its device.
inline void DestroyDeviceObject(gfx::Device& device, gfx::VertexBufferId id) { device.DestroyVertexBuffer(id); }
inline void DestroyDeviceObject(gfx::Device& device, gfx::TextureId id) { device.DestroyTexture(id); }
inline void DestroyDeviceObject(gfx::Device& device, gfx::DepthId id) { device.DestroyDepthSurface(id); }

// One device object owned alone: destroyed with its owner (or by Reset) unless the device it was
// made on is gone, and named by Get only while that device is current.
template <class Id>
class UniqueDeviceObject {
public:
    UniqueDeviceObject() = default;
    UniqueDeviceObject(gfx::Device& device, Id id)
        : device_(id ? &device : nullptr), generation_(RenderDeviceGeneration()), id_(id) {}
    ~UniqueDeviceObject() { Reset(); }
    UniqueDeviceObject(UniqueDeviceObject&& other) noexcept { *this = std::move(other); }
    UniqueDeviceObject& operator=(UniqueDeviceObject&& other) noexcept {
        if (this != &other) {
            Reset();
            device_ = other.device_;
            generation_ = other.generation_;
            id_ = other.id_;
            other.device_ = nullptr;
            other.id_ = {};
        }
        return *this;
    }

    Id Get() const { return Alive() ? id_ : Id{}; }
    explicit operator bool() const { return bool(Get()); }
    void Reset() {
        if (Alive()) DestroyDeviceObject(*device_, id_);
        device_ = nullptr;
        id_ = {};
    }

private:
    bool Alive() const { return device_ && RenderDevice() == device_ && RenderDeviceGeneration() == generation_; }

    gfx::Device* device_ = nullptr;
    uint32_t generation_ = 0;
    Id id_{};
};

// An effect's vertex buffer made at start-up: true with the buffer, or with none when there is no
// render device (the effect then keeps its vertices and never draws); false after the effect's own
// message box (caption "Error") when the device refuses it.
bool CreateEffectVertexBuffer(UniqueDeviceObject<gfx::VertexBufferId>& buffer, gfx::VertexFormat format,
                              int vertexCount, std::string_view failureMessage);
