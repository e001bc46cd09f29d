// Cost of the OpenGL device at the game's 1024 x 768, headless on the offscreen video driver:
// an empty frame, and a frame of 1,000 small textured, lit meshes through the fixed-function
// emulation, with one texture or with four of one size taken in turn.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx_device.h"
#include "platform/sdl_platform.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;

// One platform, window and device for all benchmarks of the run.
struct Bench {
    std::unique_ptr<platform::SdlPlatform> platform;
    std::unique_ptr<gfx::Device> device;
    std::string error;

    Bench() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        platform = platform::CreateSdlPlatform("ZBVN");
        if (!platform || !platform->services().system.CreateMainWindow({"gfx bench", 0, 0, kWidth, kHeight})) {
            error = "no SDL window";
            return;
        }
        device = platform->services().system.CreateDevice(gfx::DeviceDesc{kWidth, kHeight, false, false}, error);
    }
    ~Bench() {
        device.reset();
        platform.reset();
    }
};

Bench& Shared() {
    static Bench bench;
    return bench;
}

// A cube of side 1 with normals and texture coordinates, 24 vertices and 36 indices.
void BuildCube(std::vector<gfx::VertexPnt>& vertices, std::vector<uint16_t>& indices) {
    const float n[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int f = 0; f < 6; ++f) {
        const float nx = n[f][0], ny = n[f][1], nz = n[f][2];
        // Two axes across the face.
        const float ax[3] = {ny + nz != 0 ? 1.0f : 0.0f, nx != 0 ? 1.0f : 0.0f, 0};
        const float by[3] = {ny * nz, nz != 0 ? 1.0f : 0.0f, nx + ny};
        const auto base = static_cast<uint16_t>(vertices.size());
        for (int c = 0; c < 4; ++c) {
            const float s = (c & 1) ? 0.5f : -0.5f, t = (c & 2) ? 0.5f : -0.5f;
            vertices.push_back({nx * 0.5f + ax[0] * s + by[0] * t, ny * 0.5f + ax[1] * s + by[1] * t,
                                nz * 0.5f + ax[2] * s + by[2] * t, nx, ny, nz, s + 0.5f, t + 0.5f});
        }
        for (uint16_t i : {0, 1, 2, 1, 3, 2}) indices.push_back(static_cast<uint16_t>(base + i));
    }
}

void BM_EmptyFrame(benchmark::State& state) {
    Bench& b = Shared();
    if (!b.device) {
        state.SkipWithError(b.error.c_str());
        return;
    }
    for (auto _ : state) {
        b.device->Clear(gfx::ClearTarget | gfx::ClearDepth, 0xFF000000, 1.0f);
        b.device->Present();
    }
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond);

void BM_ThousandTexturedMeshes(benchmark::State& state) {
    Bench& b = Shared();
    if (!b.device) {
        state.SkipWithError(b.error.c_str());
        return;
    }
    gfx::Device& dev = *b.device;
    std::vector<gfx::VertexPnt> vertices;
    std::vector<uint16_t> indices;
    BuildCube(vertices, indices);
    const gfx::VertexBufferId vb = dev.CreateVertexBuffer(gfx::VertexFormat::PositionNormalTex, static_cast<int>(vertices.size()));
    const gfx::IndexBufferId ib = dev.CreateIndexBuffer(static_cast<int>(indices.size()));
    dev.WriteVertices(vb, 0, gfx::VertexBytes(vertices));
    dev.WriteIndices(ib, 0, indices);

    std::vector<uint8_t> checker(64 * 64 * 4);
    for (size_t i = 0; i < checker.size() / 4; ++i) {
        const uint8_t v = ((i % 64) / 8 + (i / 64) / 8) % 2 ? 255 : 64;
        checker[i * 4] = v;
        checker[i * 4 + 1] = v;
        checker[i * 4 + 2] = 200;
        checker[i * 4 + 3] = 255;
    }
    // One texture, or several of one size taken in turn (each draw then changes the texture).
    std::vector<gfx::TextureId> textures;
    for (int64_t i = 0; i < state.range(0); ++i) textures.push_back(dev.CreateTexture(gfx::ImageView{64, 64, checker}, true));

    gfx::RenderStates& s = dev.States();
    s.lighting = true;
    s.lightEnable = true;
    s.light = gfx::Light{{0.577f, -0.577f, 0.577f}, {1, 1, 1, 1}, {0.8f, 0.8f, 0.8f, 1}, {0.5f, 0.5f, 0.5f, 1}};
    s.material = gfx::Material{{1, 1, 1, 1}, {1, 1, 1, 1}, {0.5f, 0.5f, 0.5f, 1}, {0, 0, 0, 0}, 8};
    s.specularEnable = true;
    dev.Sampler().magFilter = dev.Sampler().minFilter = dev.Sampler().mipFilter = gfx::Filter::Linear;
    // A right-handed perspective with 0..1 depth, the camera at the origin looking down -z.
    const float ys = 1.0f / std::tan(0.5f), xs = ys * kHeight / kWidth, zn = 1, zf = 1000;
    gfx::Matrix projection;
    projection.m = {xs, 0, 0, 0, 0, ys, 0, 0, 0, 0, zf / (zn - zf), -1, 0, 0, zn * zf / (zn - zf), 0};
    dev.SetTransform(gfx::TransformKind::Projection, projection);

    for (auto _ : state) {
        dev.Clear(gfx::ClearTarget | gfx::ClearDepth, 0xFF203040, 1.0f);
        for (int i = 0; i < 1000; ++i) {
            gfx::Matrix world;
            world(3, 0) = static_cast<float>(i % 40 - 20) * 1.5f;
            world(3, 1) = static_cast<float>(i / 40 - 12) * 1.5f;
            world(3, 2) = -40.0f;
            dev.SetTransform(gfx::TransformKind::World, world);
            dev.SetTexture(textures[static_cast<size_t>(i) % textures.size()]);
            dev.DrawIndexed(vb, ib, gfx::Primitive::TriangleList, 0, 0, 12);
        }
        dev.Present();
    }
    state.counters["draws/s"] = benchmark::Counter(1000.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    for (gfx::TextureId texture : textures) dev.DestroyTexture(texture);
    dev.DestroyVertexBuffer(vb);
    dev.DestroyIndexBuffer(ib);
}
BENCHMARK(BM_ThousandTexturedMeshes)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace
