/*
 * Draws the start-up loading screen straight onto the render device. LoadLoadingTextures makes
 * four shared textures from built-in images and a file-level struct holds them until
 * ReleaseLoadingTextures. DrawLoadingScreen saves the device's render, stage and sampler states
 * and texture, clears, draws the picture halves and the progress cells as screen-space quads
 * through DrawImage, restores what it saved and presents. Each call is one whole frame, so callers
 * call again with a larger done count to advance the row.
 */
#include "render/loading_screen.h"

#include <array>

#include "platform/image_decode.h"
#include "render/render_device.h"
#include "render/resource_images.h"

namespace {

struct LoadingTextures {
    SharedTexture introLeft, introRight, cellOn, cellOff;
};
// Holds the references; assigning an empty struct drops all four.
LoadingTextures g_loading;

// The picture is 640x480: a 512-pixel left half and the rest on the right.
constexpr int kPictureWidth = 640, kPictureHeight = 480, kLeftWidth = 512;
constexpr int kCellPitch = 16;
constexpr int kCellsBelowCentre = 144;

// Draws a texture at its own size with its top-left texel on pixel (x, y).
void DrawImage(gfx::Device& device, const SharedTexture& texture, float x, float y) {
    if (!texture) return;
    const gfx::TextureId id = texture->Id();
    const auto [w, h] = device.TextureSize(id);
    // Pixel centres lie on whole coordinates, so the quad's edges sit half a pixel outside.
    const float x0 = x - 0.5f, y0 = y - 0.5f, x1 = x0 + float(w), y1 = y0 + float(h);
    constexpr gfx::Argb kWhite = 0xFFFFFFFF;
    // Strip order top-left, top-right, bottom-left, bottom-right, with texture coordinates 0 to 1
    // over the whole texture.
    const std::array<gfx::VertexScreen, 4> quad{{
        {x0, y0, 0, 1, kWhite, 0, 0},
        {x1, y0, 0, 1, kWhite, 1, 0},
        {x0, y1, 0, 1, kWhite, 0, 1},
        {x1, y1, 0, 1, kWhite, 1, 1},
    }};
    device.SetTexture(id);
    device.DrawFromMemory(gfx::VertexFormat::ScreenColorTex, gfx::Primitive::TriangleStrip, 2, gfx::VertexBytes(quad));
}

}  // namespace

SharedTexture CreateResourceTexture(const char* name) {
    gfx::Device* device = RenderDevice();
    if (!device) return nullptr;
    const auto image = platform::DecodeImage(FindResourceImage(name));
    if (!image) return nullptr;
    const gfx::TextureId id = device->CreateTexture({image->width, image->height, image->rgba}, false);
    if (!id) return nullptr;
    return std::make_shared<const DeviceTexture>(*device, id);
}

bool LoadLoadingTextures() {
    SharedTexture* slots[] = {&g_loading.introLeft, &g_loading.introRight, &g_loading.cellOn, &g_loading.cellOff};
    constexpr const char* kNames[] = {"IDB_INTRO_L", "IDB_INTRO_R", "IDB_LOADING_ON", "IDB_LOADING_OFF"};
    for (size_t i = 0; i < std::size(kNames); ++i) {
        *slots[i] = CreateResourceTexture(kNames[i]);
        // Textures made before a failure stay loaded until ReleaseLoadingTextures.
        if (!*slots[i]) return false;
    }
    return true;
}

void ReleaseLoadingTextures() { g_loading = {}; }

int DrawLoadingScreen(int total, int done) {
    gfx::Device* device = RenderDevice();
    // Textures made on an earlier device (a start that failed) count as missing.
    if (!device || !g_loading.introLeft || !g_loading.introLeft->Id()) return 0;

    // Drawn like a sprite batch: the device's states are put back afterwards.
    const gfx::RenderStates savedStates = device->States();
    const gfx::TextureStage savedStage = device->Stage();
    const gfx::SamplerStates savedSampler = device->Sampler();
    const gfx::TextureId savedTexture = device->Texture();

    device->Clear(gfx::ClearTarget | gfx::ClearDepth, 0xFF000000, 1.0f);
    gfx::RenderStates& s = device->States();
    s.lighting = false;
    s.zEnable = false;
    s.zWrite = false;
    s.cull = gfx::CullMode::None;
    s.fogEnable = false;
    s.alphaTest = false;
    s.alphaBlend = true;
    s.srcBlend = gfx::Blend::SrcAlpha;
    s.destBlend = gfx::Blend::InvSrcAlpha;
    device->Stage() = gfx::TextureStage{};
    device->Stage().alphaOp = gfx::TextureOp::Modulate;
    device->Sampler() = gfx::SamplerStates{};
    // Clamped addressing keeps quad edges from sampling the opposite edge of the image.
    device->Sampler().addressU = device->Sampler().addressV = gfx::Address::Clamp;

    const int width = device->BackBufferWidth(), height = device->BackBufferHeight();
    // Integer halves before conversion: an 800x600 back buffer puts the picture at (80, 60) and
    // its right half at x = 592; a back buffer smaller than 640x480 gives negative offsets.
    const float left = float((width - kPictureWidth) / 2), top = float((height - kPictureHeight) / 2);
    DrawImage(*device, g_loading.introLeft, left, top);
    DrawImage(*device, g_loading.introRight, left + kLeftWidth, top);
    // The row is centred, 16 pixels a cell, 144 pixels below the centre: 10 cells on 800x600 start
    // at (320, 444), the last at x = 464.
    const float cellsX = float(width / 2 - total * kCellPitch / 2);
    const float cellsY = float(height / 2 + kCellsBelowCentre);
    for (int i = 0; i < total; ++i)
        DrawImage(*device, i < done ? g_loading.cellOn : g_loading.cellOff, cellsX + float(i * kCellPitch), cellsY);

    device->States() = savedStates;
    device->Stage() = savedStage;
    device->Sampler() = savedSampler;
    device->SetTexture(savedTexture);
    // Presented after the restore, so the next drawer starts from the device states it had before.
    device->Present();
    return 0;
}
