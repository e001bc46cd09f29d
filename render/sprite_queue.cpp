/*
 * Keeps a fixed queue of up to kSpriteQueueCapacity textured sprites and draws it through one
 * CSpriteBatch. QueueSprite appends entries and drops them once the queue is full. DrawSpriteQueue
 * wraps the queue, and then the optional text callback, in Begin and End, and empties the queue
 * afterwards. The batch collects quads while the texture stays the same, so a run of sprites that
 * share a texture costs one draw call and the queue order is kept. DrawNowLoading and
 * PresentSpriteQueue clear, draw and present by themselves, which lets them work outside the frame
 * loop.
 */
#include "render/sprite_queue.h"

#include <array>

#include "core/app.h"
#include "render/loading_screen.h"
#include "render/render_device.h"
#include "render/texture_archive.h"

namespace {

struct SpriteQueue {
    std::array<CSpriteEntry, kSpriteQueueCapacity> entries{};
    int count = 0;
};
SpriteQueue g_sprites;
CSpriteBatch g_batch;
SpriteBatchText g_batchText = nullptr;
SharedTexture g_nowLoading;

constexpr float kVirtualWidth = 640, kVirtualHeight = 480;
constexpr float kCentreShareX = 0.5f, kCentreShareY = 0.3f;
constexpr int kBannerWidth = 256, kBannerHeight = 64, kBannerLift = 40;

Matrix SpriteTransform(const CSpriteEntry& e) {
    return MatrixTransformation2D({0, 0}, 0, {e.scaleX, e.scaleY}, {e.centreX, e.centreY}, e.rotation, {e.x, e.y});
}

// Entries whose handle resolves to no texture are skipped; every other entry is drawn in queue
// order.
void DrawQueued(CSpriteBatch& batch) {
    for (int i = 0; i < g_sprites.count; ++i) {
        const CSpriteEntry& e = g_sprites.entries[size_t(i)];
        const gfx::TextureId texture = TextureForDraw(e.texture);
        if (texture) batch.Draw(texture, SpriteTransform(e), e.colour);
    }
}

}  // namespace

void QueueSprite(uint32_t texture, float x, float y, float scaleX, float scaleY, float centreX, float centreY,
                 float rotation, gfx::Argb colour) {
    // A full queue drops the new sprite without reporting it.
    if (g_sprites.count >= kSpriteQueueCapacity) return;
    g_sprites.entries[size_t(g_sprites.count++)] = {texture, x, y, scaleX, scaleY, centreX, centreY, rotation, colour};
}

// With an 800x600 back buffer, a point at (0, 0) moves to (0 + 160 * 0.5, 0 + 120 * 0.3), which is
// (80, 36).
Vec2 CentredLayoutPoint(float x, float y) {
    return {x + (float(ScreenWidth) - kVirtualWidth) * kCentreShareX,
            y + (float(ScreenHeight) - kVirtualHeight) * kCentreShareY};
}

Vec2 LayoutScale() { return {float(ScreenWidth) / kVirtualWidth, float(ScreenHeight) / kVirtualHeight}; }

void QueueSpriteCentered(uint32_t texture, float x, float y, float scaleX, float scaleY, float centreX,
                         float centreY, float rotation, gfx::Argb colour) {
    const Vec2 at = CentredLayoutPoint(x, y);
    QueueSprite(texture, at.x, at.y, scaleX, scaleY, centreX, centreY, rotation, colour);
}

int SpriteQueueCount() { return g_sprites.count; }
const CSpriteEntry& SpriteQueueEntry(int index) { return g_sprites.entries.at(size_t(index)); }

// ---- batch ----

void CSpriteBatch::Begin() {
    // Without a device, Draw, Flush and End all return at once, so nothing is drawn and no state
    // is changed.
    device_ = RenderDevice();
    quads_ = 0;
    texture_ = {};
    if (!device_) return;
    // The current states, stage, sampler and texture are saved so that End can hand the device
    // back exactly as the 3D pass left it.
    states_ = device_->States();
    stage_ = device_->Stage();
    sampler_ = device_->Sampler();
    savedTexture_ = device_->Texture();

    gfx::RenderStates& s = device_->States();
    s.cull = gfx::CullMode::None;
    s.fill = gfx::FillMode::Solid;
    // Depth is off so sprites always cover the scene; the alpha test then throws away fully
    // transparent texels.
    s.zEnable = false;
    s.zWrite = false;
    s.fogEnable = false;
    s.alphaTest = true;
    s.alphaFunc = gfx::Compare::Greater;
    s.alphaRef = 0;
    s.alphaBlend = true;
    s.srcBlend = gfx::Blend::SrcAlpha;
    s.destBlend = gfx::Blend::InvSrcAlpha;
    // Stage and sampler start from their defaults, so settings left by the 3D pass do not carry
    // into the sprites. Clamp addressing keeps linear filtering from pulling texels in from the
    // opposite edge.
    device_->Stage() = gfx::TextureStage{};
    device_->Stage().alphaOp = gfx::TextureOp::Modulate;
    device_->Sampler() = gfx::SamplerStates{};
    device_->Sampler().magFilter = device_->Sampler().minFilter = gfx::Filter::Linear;
    device_->Sampler().addressU = device_->Sampler().addressV = gfx::Address::Clamp;
}

void CSpriteBatch::Draw(gfx::TextureId texture, const Matrix& m, gfx::Argb colour) {
    if (!device_ || !texture) return;
    // The whole texture is the source, so m maps from the texture's own pixels.
    const auto [w, h] = device_->TextureSize(texture);
    Draw(texture, m, 0, 0, w, h, colour);
}

void CSpriteBatch::Draw(gfx::TextureId texture, const Matrix& m, int srcX, int srcY, int srcW, int srcH,
                        gfx::Argb colour) {
    if (!device_ || !texture || srcW <= 0 || srcH <= 0) return;
    const auto [tw, th] = device_->TextureSize(texture);
    if (tw <= 0 || th <= 0) return;
    // A quad with a different texture, or a full vertex array of 512 quads, first draws what has
    // been gathered.
    if (texture != texture_ || quads_ == kQuads) {
        Flush();
        texture_ = texture;
    }
    // Pixel centres lie on whole coordinates: the quad's edges sit half a pixel outside them.
    auto corner = [&](float px, float py, float u, float v) {
        const Vec3 p = Vec3TransformCoord({px, py, 0}, m);
        return gfx::VertexScreen{p.x - 0.5f, p.y - 0.5f, 0, 1, colour, u, v};
    };
    // For a texture 256 wide with srcX 64 and srcW 32, u runs from 0.25 to 0.375.
    const float u0 = float(srcX) / float(tw), v0 = float(srcY) / float(th);
    const float u1 = float(srcX + srcW) / float(tw), v1 = float(srcY + srcH) / float(th);
    const float w = float(srcW), h = float(srcH);
    const gfx::VertexScreen a = corner(0, 0, u0, v0), b = corner(w, 0, u1, v0), c = corner(0, h, u0, v1),
                            d = corner(w, h, u1, v1);
    gfx::VertexScreen* out = &vertices_[size_t(quads_) * 6];
    // Each quad is two triangles, a-b-c and c-b-d, written as six plain vertices with no index
    // buffer, which is why Flush draws quads_ * 2 triangles.
    out[0] = a, out[1] = b, out[2] = c, out[3] = c, out[4] = b, out[5] = d;
    ++quads_;
}

void CSpriteBatch::Flush() {
    if (!device_ || quads_ == 0) return;
    device_->SetTexture(texture_);
    const std::span<const gfx::VertexScreen> used(vertices_.data(), size_t(quads_) * 6);
    device_->DrawFromMemory(gfx::VertexFormat::ScreenColorTex, gfx::Primitive::TriangleList, quads_ * 2,
                            std::as_bytes(used));
    quads_ = 0;
}

void CSpriteBatch::End() {
    if (!device_) return;
    Flush();
    device_->States() = states_;
    device_->Stage() = stage_;
    device_->Sampler() = sampler_;
    device_->SetTexture(savedTexture_);
    // A null device marks the batch as ended; Draw calls made before the next Begin are ignored.
    device_ = nullptr;
}

void SetSpriteBatchText(SpriteBatchText draw) { g_batchText = draw; }

// ---- frame and loading ----

void DrawSpriteQueue() {
    g_batch.Begin();
    DrawQueued(g_batch);
    // The text is drawn last, in the same batch, so it lies over the sprites.
    if (g_batchText) g_batchText(g_batch);
    g_batch.End();
    // The queue is emptied even when there was no device to draw with.
    g_sprites.count = 0;
}

int CreateSpriteLayer() {
    g_sprites.count = 0;
    // Loading failures are not reported here; DrawNowLoading checks for the banner before it uses
    // it.
    g_nowLoading = CreateResourceTexture("IDB_NOWLOADING");
    return 0;
}

void ReleaseSpriteLayer() { g_nowLoading.reset(); }

void DrawNowLoading() {
    gfx::Device* device = RenderDevice();
    if (!device || !g_nowLoading || !g_nowLoading->Id()) return;
    device->Clear(gfx::ClearTarget | gfx::ClearDepth, 0xFF000000, 1.0f);
    g_batch.Begin();
    // Integer division comes before the conversion. At 640x480 the banner lands at x = 192, y =
    // 208 - 40 = 168.
    const float x = float((ScreenWidth - kBannerWidth) / 2), y = float((ScreenHeight - kBannerHeight) / 2 - kBannerLift);
    // The drawn size is the texture's own size; the banner constants only place it.
    g_batch.Draw(g_nowLoading->Id(), MatrixTranslation(x, y, 0), 0xFFFFFFFF);
    g_batch.End();
    device->Present();
}

void PresentSpriteQueue() {
    if (gfx::Device* device = RenderDevice()) {
        // Clearing, drawing and presenting twice puts the sprites on both buffers of the swap, so
        // the next flip does not bring back an older image.
        for (int pass = 0; pass < 2; ++pass) {
            device->Clear(gfx::ClearTarget | gfx::ClearDepth, 0xFF000000, 1.0f);
            g_batch.Begin();
            DrawQueued(g_batch);
            g_batch.End();
            device->Present();
        }
    }
    g_sprites.count = 0;
}
