/*
 * Keeps the quads in a fixed ring between a read and a write index, where equal indices mean
 * empty, so at most kRingSize - 1 are live. Spawn writes at the write index, Update moves every
 * live quad and retires spent ones from the read index, and Draw expands the live range into six
 * screen vertices per quad and draws them from the one vertex buffer. The frame reads Counter and
 * RestorePending.
 */
#include "render/screen_burst.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/app.h"
#include "core/game_options.h"
#include "core/game_random.h"
#include "render/device_state_scope.h"
#include "render/gamma_ramp.h"
#include "render/render_device.h"
#include "render/render_frame.h"
#include "render/texture_archive.h"

namespace {

constexpr uint32_t kStreakTexture = MakeTextureHandle(0, 5);
constexpr float kTwoPi = 6.2831855f;
constexpr float kStartRadius = 0.25f;   // share of the screen size from the middle
// After n steps a quad has moved 6n + 0.3n(n-1) pixels along its direction, which is 708 pixels
// over its 40-step life.
constexpr float kStartSpeed = 6, kAcceleration = 0.6f;
// Alpha runs 20, 44, 68 and so on, and clamps at 255 from the tenth step on.
constexpr int32_t kStartAlpha = 20, kAlphaStep = 24;
constexpr float kRhw = 0.02f;
constexpr int kQualityForBurst = 2;     // the burst needs a quality preset above this

std::unique_ptr<CScreenBurst> g_burst;

}  // namespace

// The ring empties first; the counter and flags reset only once the buffer exists.
bool CScreenBurst::Create(bool allowed) {
    quads_.fill({});
    read_ = write_ = 0;
    // The message is the font groups' own text.
    if (!CreateEffectVertexBuffer(buffer_, gfx::VertexFormat::ScreenColorTex, kRingSize * kVerticesPerQuad,
                                  "FontGroup create : cannot create VB!"))
        return false;
    counter_ = 0;
    active_ = false;
    restorePending_ = false;
    allowed_ = allowed;
    // That factor is 1/640, so at 1280 wide the half size is 4 pixels.
    halfSize_ = float(ScreenWidth) * 0.0015625f * 2;  // 2 pixels at 640 wide
    return true;
}

void CScreenBurst::Release() { buffer_.Reset(); }

// Unlike RequestReset, this leaves no gamma restore pending.
void CScreenBurst::Clear() {
    quads_.fill({});
    read_ = write_ = 0;
    counter_ = 0;
    restorePending_ = false;
}

void CScreenBurst::UpdateEnabled() { active_ = allowed_ && GameOptions().GetQualityPreset() > kQualityForBurst; }

// One quad at a random angle on an ellipse around the centre, moving outward; angle 0 at 640x480
// gives x 480, y 240, vx 6 and ax 0.6.
void CScreenBurst::SpawnOne() {
    // From the effects' own stream: the burst never shifts the race's random numbers.
    const float a = float(EffectRand()) / float(kGameRandMax) * kTwoPi;
    EffectRand();  // a second value is drawn and not used
    const float c = std::cos(a), s = std::sin(a);
    CScreenBurstQuad& q = quads_[size_t(write_)];
    q.x = (c * kStartRadius + 0.5f) * float(ScreenWidth);
    q.y = (s * kStartRadius + 0.5f) * float(ScreenHeight);
    q.vx = kStartSpeed * c;
    q.vy = kStartSpeed * s;
    q.ax = kAcceleration * c;
    q.ay = kAcceleration * s;
    q.alpha = kStartAlpha;
    q.life = kLife;
    write_ = (write_ + 1) % kRingSize;
}

// The counter rises on each active call, even when a full ring adds no quad, so the gamma
// inversion deepens while the boost lasts.
void CScreenBurst::Spawn() {
    if (!active_) return;
    for (int i = 0; i < kSpawnPerStep && !Full(); ++i) SpawnOne();
    ++counter_;
}

// With nothing to undo, no gamma restore is requested.
void CScreenBurst::RequestReset() {
    if (counter_ <= 0 && read_ == write_) return;
    read_ = write_ = 0;
    counter_ = 0;
    restorePending_ = true;
}

void CScreenBurst::Update() {
    // Quads from the read index up to, not including, the write index.
    for (int i = read_; i != write_; i = (i + 1) % kRingSize) {
        CScreenBurstQuad& q = quads_[size_t(i)];
        q.x += q.vx;
        q.vx += q.ax;
        q.y += q.vy;
        q.vy += q.ay;
        q.alpha = std::min(q.alpha + kAlphaStep, 255);
        // Every quad starts at kLife and quads spawn in order, so they expire oldest first.
        --q.life;
    }
    while (read_ != write_ && quads_[size_t(read_)].life <= 0) read_ = (read_ + 1) % kRingSize;
}

// Stops before a quad that would not fit whole in out, so it may return fewer than QuadCount.
int CScreenBurst::BuildVertices(std::span<gfx::VertexScreen> out) const {
    const float h = halfSize_;
    int n = 0;
    for (int i = read_; i != write_ && size_t(n + 1) * kVerticesPerQuad <= out.size(); i = (i + 1) % kRingSize) {
        const CScreenBurstQuad& q = quads_[size_t(i)];
        const gfx::Argb colour = uint32_t(std::clamp(q.alpha, 0, 255)) << 24;  // black
        gfx::VertexScreen* v = &out[size_t(n) * kVerticesPerQuad];
        v[0] = {q.x - h, q.y - h, 0, kRhw, colour, 0, 0};
        v[1] = {q.x - h, q.y + h, 0, kRhw, colour, 0, 1};
        v[2] = {q.x + h, q.y - h, 0, kRhw, colour, 1, 0};
        v[3] = {q.x - h, q.y + h, 0, kRhw, colour, 0, 1};
        v[4] = {q.x + h, q.y + h, 0, kRhw, colour, 1, 1};
        v[5] = {q.x + h, q.y - h, 0, kRhw, colour, 1, 0};
        ++n;
    }
    return n;
}

// The buffer is rewritten from offset 0 on each call; if the write fails, nothing is drawn.
void CScreenBurst::Draw() {
    if (read_ == write_ || !active_) return;
    gfx::Device* device = RenderDevice();
    const gfx::VertexBufferId vb = buffer_.Get();
    if (!device || !vb) return;
    const int quads = BuildVertices(vertices_);
    const std::span<const gfx::VertexScreen> used(vertices_.data(), size_t(quads) * kVerticesPerQuad);
    if (!device->WriteVertices(vb, 0, std::as_bytes(used))) return;

    CDeviceStateScope scope(*device);
    gfx::RenderStates& s = device->States();
    s.fogEnable = false;
    s.rangeFog = false;
    s.cull = gfx::CullMode::None;  // the quads run counter-clockwise on screen
    s.alphaBlend = true;
    s.srcBlend = gfx::Blend::SrcAlpha;
    s.destBlend = gfx::Blend::InvSrcAlpha;
    gfx::TextureStage& stage = device->Stage();
    stage.alphaOp = gfx::TextureOp::Modulate;
    stage.alphaArg1 = gfx::TextureArg::Texture;
    stage.alphaArg2 = gfx::TextureArg::Diffuse;
    s.material = kWhiteMaterial;
    device->SetTexture(TextureForDraw(kStreakTexture));
    device->Draw(vb, gfx::Primitive::TriangleList, 0, quads * 2);
}

CScreenBurst* ScreenBurst() { return g_burst.get(); }

bool CreateScreenBurst() {
    auto burst = std::make_unique<CScreenBurst>();
    const CGammaRamp* ramp = GammaRamp();
    if (!burst->Create(ramp && ramp->Supported())) return false;
    g_burst = std::move(burst);
    return true;
}

void ReleaseScreenBurst() {
    if (g_burst) g_burst->Release();
    g_burst.reset();
}
