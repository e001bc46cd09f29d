#pragma once
// The sprite queue: textures placed on the back buffer with position, scale, rotation and colour,
// drawn once a frame after the 3D scene in one sprite batch, and the now-loading banner and quick
// presents that the loading steps use outside the frame loop.
//
// Screens lay out for a 640x480 virtual screen; QueueSpriteCentered places that layout on the
// real back buffer without scaling. A full queue drops new sprites. Main thread only.

#include <array>
#include <cstdint>

#include "platform/gfx_device.h"
#include "core/math.h"

constexpr int kSpriteQueueCapacity = 512;

struct CSpriteEntry {
    uint32_t texture;          // texture handle (group << 24 | entry)
    float x, y;                // translation, back-buffer pixels
    float scaleX, scaleY;
    float centreX, centreY;    // rotation centre
    float rotation;            // radians
    gfx::Argb colour;          // modulates the texture
};
static_assert(sizeof(CSpriteEntry) == 36);

// Screens lay out on a 640x480 virtual screen. A point of that layout placed on the back buffer
// without scaling: half the extra width to its left and 0.3 of the extra height above it.
Vec2 CentredLayoutPoint(float x, float y);
// The scale that stretches the 640x480 layout over the back buffer.
Vec2 LayoutScale();

void QueueSprite(uint32_t texture, float x, float y, float scaleX, float scaleY, float centreX, float centreY,
                 float rotation, gfx::Argb colour);
// The same placed from the 640x480 layout: x + half the extra width, y + 0.3 of the extra height.
void QueueSpriteCentered(uint32_t texture, float x, float y, float scaleX, float scaleY, float centreX,
                         float centreY, float rotation, gfx::Argb colour);
int SpriteQueueCount();
const CSpriteEntry& SpriteQueueEntry(int index);

// Textured quads in back-buffer pixels with alpha blending, gathered while the texture stays the
// same and drawn in as few calls as that allows. Begin saves the device states, End restores them.
class CSpriteBatch {
public:
    void Begin();
    // The rectangle (texels) of the texture, transformed by m from its own pixel space.
    void Draw(gfx::TextureId texture, const Matrix& m, int srcX, int srcY, int srcW, int srcH, gfx::Argb colour);
    // The whole texture.
    void Draw(gfx::TextureId texture, const Matrix& m, gfx::Argb colour);
    void End();
    // Draws what is gathered so far (before a texture it uses is changed).
    void Flush();

private:

    static constexpr int kQuads = 512;
    std::array<gfx::VertexScreen, kQuads * 6> vertices_{};
    int quads_ = 0;
    gfx::TextureId texture_;
    gfx::Device* device_ = nullptr;
    gfx::RenderStates states_;
    gfx::TextureStage stage_;
    gfx::SamplerStates sampler_;
    gfx::TextureId savedTexture_;
};

// What draws text inside the frame's sprite batch after the sprites (the chat input's text list);
// null for nothing.
using SpriteBatchText = void (*)(CSpriteBatch& batch);
void SetSpriteBatchText(SpriteBatchText draw);

// Draws and empties the queue (inside the frame's scene).
void DrawSpriteQueue();
// The sprite batch and the now-loading banner; returns 0 (a missing banner is not reported).
int CreateSpriteLayer();
void ReleaseSpriteLayer();
// Shows the now-loading banner at once.
void DrawNowLoading();
// Shows the sprites queued so far at once, on both buffers, and empties the queue.
void PresentSpriteQueue();
