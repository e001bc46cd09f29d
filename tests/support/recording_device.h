/*
 * Implements the graphics device interface without drawing, so renderer callers can be tested by
 * inspecting recorded calls instead of pixels. Resources live in the public maps, keyed by id
 * values handed out from one counter, so textures, render targets, depth surfaces and buffers
 * never share or reuse an id. Render target and depth setters change the current bindings only for
 * surfaces the maps know, and each draw then snapshots those bindings with the device's other
 * current states into draws. Tests read the public vectors and maps, set the refuse flags to
 * simulate exhaustion, and call ClearLog between frames.
 */
#pragma once
// A graphics device that draws nothing and records what it is asked: every draw with a copy of the
// states it would use, clears, presents, copies and the resources made. For tests of the renderer's
// callers (render queue presets, sprites, post-processing) without a GL context.

#include <algorithm>
#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "platform/gfx_device.h"

namespace fake {

class RecordingDevice final : public gfx::Device {
public:
    enum class DrawKind { Buffer, Indexed, Memory };

    // One draw and everything it would be drawn with.
    struct DrawCall {
        DrawKind kind;
        gfx::Primitive type;
        int primitiveCount;
        gfx::VertexFormat format;
        gfx::VertexBufferId vertexBuffer;
        gfx::IndexBufferId indexBuffer;
        int firstVertex, baseVertex, firstIndex;
        std::vector<std::byte> vertices;  // a copy of what DrawFromMemory was given
        gfx::RenderStates states;
        gfx::TextureStage stage;
        gfx::SamplerStates sampler;
        gfx::Matrix world, view, projection, texture0;
        gfx::TextureId texture;
        gfx::Viewport viewport;
        gfx::SurfaceId target;
        gfx::DepthId depth;
        gfx::Technique technique;
        gfx::EffectParams effect;
    };
    struct ClearCall {
        uint8_t flags;
        gfx::Argb color;
        float z;
        gfx::Viewport viewport;
        gfx::SurfaceId target;
    };
    struct CopyCall {
        gfx::SurfaceId from, to;
    };
    struct TextureInfo {
        int width, height;
        bool renderTarget, mipmaps;
        std::vector<uint8_t> rgba;  // the last pixels given (empty for render targets)
    };
    struct VertexBufferInfo {
        gfx::VertexFormat format;
        std::vector<std::byte> bytes;
    };

    // Starts bound to the back buffer's colour and depth, so draws and clears before any
    // SetRenderTarget record the back buffer.
    explicit RecordingDevice(int width = 640, int height = 480) : Device(width, height) {
        target_ = BackBuffer();
        depth_ = BackBufferDepth();
    }

    std::vector<DrawCall> draws;
    std::vector<ClearCall> clears;
    std::vector<CopyCall> copies;
    // Every ramp set is appended; ClearLog leaves this list alone along with the resources.
    std::vector<gfx::GammaRamp> gammaRamps;
    int presents = 0;
    bool failLoadEffect = false;
    // Resources the device refuses to make, as a device out of memory would.
    bool refuseVertexBuffers = false;
    bool refuseRenderTargets = false;
    bool refuseDepthSurfaces = false;
    // Set by a successful LoadEffect; a later refused load leaves it as it was.
    bool effectLoaded = false;
    std::map<uint32_t, TextureInfo> textures;
    std::map<uint32_t, std::array<int, 2>> depthSurfaces;
    std::map<uint32_t, VertexBufferInfo> vertexBuffers;
    std::map<uint32_t, std::vector<uint16_t>> indexBuffers;

    // Forgets the recorded calls (not the resources), e.g. between frames.
    void ClearLog() {
        draws.clear();
        clears.clear();
        copies.clear();
        presents = 0;
    }

    gfx::TextureId CreateTexture(const gfx::ImageView& image, bool mipmaps) override {
        // Negative sides are clamped to zero before multiplying so the size cannot wrap; a 2x3
        // image needs 24 bytes, and a 30-byte span keeps only its first 24.
        const size_t bytes = static_cast<size_t>(std::max(image.width, 0)) * static_cast<size_t>(std::max(image.height, 0)) * 4;
        if (image.width <= 0 || image.height <= 0 || image.rgba.size() < bytes) return {};
        textures[next_] = {image.width, image.height, false, mipmaps, {image.rgba.begin(), image.rgba.begin() + bytes}};
        return gfx::TextureId{next_++};
    }
    bool UpdateTexture(gfx::TextureId t, const gfx::ImageView& image) override {
        auto it = textures.find(t.value);
        // Refuses unknown ids, render targets, a change of size and data shorter than the stored
        // pixels; on success exactly the stored byte count is overwritten.
        if (it == textures.end() || it->second.renderTarget || image.width != it->second.width ||
            image.height != it->second.height || image.rgba.size() < it->second.rgba.size())
            return false;
        std::copy_n(image.rgba.begin(), it->second.rgba.size(), it->second.rgba.begin());
        return true;
    }
    gfx::TextureId CreateRenderTarget(int width, int height) override {
        if (width <= 0 || height <= 0 || refuseRenderTargets) return {};
        textures[next_] = {width, height, true, false, {}};
        return gfx::TextureId{next_++};
    }
    void DestroyTexture(gfx::TextureId t) override { textures.erase(t.value); }
    bool LoadEffect(std::string& error) override {
        if (failLoadEffect) {
            error = "effect refused by the test";
            return false;
        }
        effectLoaded = true;
        return true;
    }
    bool EffectLoaded() const override { return effectLoaded; }

    std::array<int, 2> TextureSize(gfx::TextureId t) const override {
        auto it = textures.find(t.value);
        return it == textures.end() ? std::array<int, 2>{0, 0} : std::array<int, 2>{it->second.width, it->second.height};
    }

    gfx::SurfaceId RenderTargetSurface(gfx::TextureId t) const override {
        auto it = textures.find(t.value);
        // The surface id carries the texture id's value, which works because ids are unique across
        // all resource kinds; plain textures get an empty surface.
        return it != textures.end() && it->second.renderTarget ? gfx::SurfaceId{t.value} : gfx::SurfaceId{};
    }
    gfx::DepthId CreateDepthSurface(int width, int height) override {
        if (width <= 0 || height <= 0 || refuseDepthSurfaces) return {};
        depthSurfaces[next_] = {width, height};
        return gfx::DepthId{next_++};
    }
    void DestroyDepthSurface(gfx::DepthId d) override { depthSurfaces.erase(d.value); }
    void SetRenderTarget(gfx::SurfaceId s) override {
        const auto size = SurfaceSize(s);
        if (!size) return;
        target_ = s;
        // An unknown surface leaves the binding as it was; a valid one also resets the viewport to
        // cover it, so a 256x128 target gives {0, 0, 256, 128, 0, 1}.
        viewport_ = gfx::Viewport{0, 0, (*size)[0], (*size)[1], 0, 1};
    }
    gfx::SurfaceId RenderTarget() const override { return target_; }
    void SetDepthSurface(gfx::DepthId d) override {
        // Accepts an empty id, the back buffer's depth or a depth surface this device made;
        // anything else is ignored. Sizes are not compared with the colour target.
        if (!d || d == BackBufferDepth() || depthSurfaces.count(d.value)) depth_ = d;
    }
    gfx::DepthId DepthSurface() const override { return depth_; }
    bool CopySurface(gfx::SurfaceId from, gfx::SurfaceId to) override {
        const auto a = SurfaceSize(from), b = SurfaceSize(to);
        // Fails, recording nothing, unless both sides are the back buffer or render targets,
        // distinct and of equal size.
        if (!a || !b || from == to || *a != *b) return false;
        copies.push_back({from, to});
        return true;
    }
    std::vector<uint8_t> ReadSurface(gfx::SurfaceId s) override {
        const auto size = SurfaceSize(s);
        // Nothing is drawn, so the read is all zeros at the surface's size: 640x480 gives
        // 1,228,800 bytes. Unknown surfaces give an empty vector.
        return size ? std::vector<uint8_t>(static_cast<size_t>((*size)[0]) * static_cast<size_t>((*size)[1]) * 4, 0)
                    : std::vector<uint8_t>{};
    }

    gfx::VertexBufferId CreateVertexBuffer(gfx::VertexFormat format, int vertexCount) override {
        if (vertexCount <= 0 || refuseVertexBuffers) return {};
        vertexBuffers[next_] = {format, std::vector<std::byte>(static_cast<size_t>(vertexCount * gfx::VertexStride(format)))};
        return gfx::VertexBufferId{next_++};
    }
    bool WriteVertices(gfx::VertexBufferId vb, int firstVertex, std::span<const std::byte> vertices) override {
        auto it = vertexBuffers.find(vb.value);
        if (it == vertexBuffers.end() || firstVertex < 0) return false;
        const size_t stride = static_cast<size_t>(gfx::VertexStride(it->second.format));
        const size_t offset = static_cast<size_t>(firstVertex) * stride;
        // Only whole vertices fit: with a stride of 20, a write at firstVertex 3 starts at byte
        // 60, and 45 bytes are refused as a partial vertex.
        if (vertices.size() % stride != 0 || offset + vertices.size() > it->second.bytes.size()) return false;
        std::copy(vertices.begin(), vertices.end(), it->second.bytes.begin() + static_cast<std::ptrdiff_t>(offset));
        return true;
    }
    void DestroyVertexBuffer(gfx::VertexBufferId vb) override { vertexBuffers.erase(vb.value); }
    gfx::IndexBufferId CreateIndexBuffer(int indexCount) override {
        if (indexCount <= 0) return {};
        indexBuffers[next_] = std::vector<uint16_t>(static_cast<size_t>(indexCount), 0);
        return gfx::IndexBufferId{next_++};
    }
    bool WriteIndices(gfx::IndexBufferId ib, int firstIndex, std::span<const uint16_t> indices) override {
        auto it = indexBuffers.find(ib.value);
        // The range from firstIndex over the given count must lie inside the buffer; nothing is
        // written otherwise.
        if (it == indexBuffers.end() || firstIndex < 0 || static_cast<size_t>(firstIndex) + indices.size() > it->second.size())
            return false;
        std::copy(indices.begin(), indices.end(), it->second.begin() + firstIndex);
        return true;
    }
    void DestroyIndexBuffer(gfx::IndexBufferId ib) override { indexBuffers.erase(ib.value); }

    void Draw(gfx::VertexBufferId vb, gfx::Primitive type, int firstVertex, int primitiveCount) override {
        auto it = vertexBuffers.find(vb.value);
        // A draw from a buffer the device does not know is dropped without a record.
        if (it == vertexBuffers.end()) return;
        Record(DrawKind::Buffer, type, primitiveCount, it->second.format, vb, {}, firstVertex, 0, 0, {});
    }
    void DrawIndexed(gfx::VertexBufferId vb, gfx::IndexBufferId ib, gfx::Primitive type, int baseVertex, int firstIndex,
                     int primitiveCount) override {
        auto it = vertexBuffers.find(vb.value);
        // Needs both buffers to exist; the index range itself is not checked.
        if (it == vertexBuffers.end() || !indexBuffers.count(ib.value)) return;
        Record(DrawKind::Indexed, type, primitiveCount, it->second.format, vb, ib, 0, baseVertex, firstIndex, {});
    }
    void DrawFromMemory(gfx::VertexFormat format, gfx::Primitive type, int primitiveCount,
                        std::span<const std::byte> vertices) override {
        // No buffer ids are recorded for memory draws; the given vertices are copied so the record
        // survives the caller's buffer.
        Record(DrawKind::Memory, type, primitiveCount, format, {}, {}, 0, 0, 0, vertices);
    }
    // Records the viewport and target bound at the time, so a test can tell which surface and
    // region each clear hit.
    void Clear(uint8_t flags, gfx::Argb color, float z) override { clears.push_back({flags, color, z, viewport_, target_}); }

    void Present() override { ++presents; }
    void SetGammaRamp(const gfx::GammaRamp& ramp) override { gammaRamps.push_back(ramp); }
    void KeepPresentedImage(bool) override {}
    // Keeps no image: KeepPresentedImage is ignored and this always reports a 0x0 empty result.
    std::vector<uint8_t> PresentedImage(int& width, int& height) const override {
        width = height = 0;
        return {};
    }

private:
    std::optional<std::array<int, 2>> SurfaceSize(gfx::SurfaceId s) const {
        // The back buffer is matched first; any other id must be a render target, since plain
        // textures and depth surfaces are not colour surfaces here.
        if (s == BackBuffer()) return std::array<int, 2>{backWidth_, backHeight_};
        auto it = textures.find(s.value);
        if (it == textures.end() || !it->second.renderTarget) return std::nullopt;
        return std::array<int, 2>{it->second.width, it->second.height};
    }

    void Record(DrawKind kind, gfx::Primitive type, int count, gfx::VertexFormat format, gfx::VertexBufferId vb,
                gfx::IndexBufferId ib, int firstVertex, int baseVertex, int firstIndex, std::span<const std::byte> bytes) {
        using gfx::TransformKind;
        // Copies the current states, stage, sampler, four transforms, texture, viewport, target,
        // depth, technique and effect parameters at the moment of the draw, so later changes leave
        // earlier records as they were.
        draws.push_back(DrawCall{kind, type, count, format, vb, ib, firstVertex, baseVertex, firstIndex,
                                 {bytes.begin(), bytes.end()}, states_, stage_, sampler_,
                                 Transform(TransformKind::World), Transform(TransformKind::View),
                                 Transform(TransformKind::Projection), Transform(TransformKind::Texture0), texture_,
                                 viewport_, target_, depth_, technique_, effect_});
    }

    // Starts just past the back buffer's id so no made resource collides with it; each successful
    // Create takes the next value and it only grows.
    uint32_t next_ = kBackBufferId + 1;
    gfx::SurfaceId target_;
    gfx::DepthId depth_;
};

}  // namespace fake
