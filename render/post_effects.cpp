/*
 * Draws three screen effects around the scene pass: a glare, an after-image and an inset view. For
 * the glare, the bright sources go into a screen-sized target, are shrunk and blurred through two
 * small targets, and are added back onto the frame. For the after-image, captured frames are
 * copied and faded over later ones. For the inset view, a second camera renders into its own
 * target, which is then drawn into a strip. Create picks the glare variant and makes each group's
 * targets, setting a Ready flag for each group that succeeds; the Begin calls turn a group On only
 * when Ready, and each pass returns early unless its group is on and asked for. BeginBlurCapture
 * must come before the scene and RenderBlur after it, because the capture redirects the frame's
 * target and RenderBlur puts it back.
 */
#include "render/post_effects.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <span>

#include "core/app.h"
#include "core/effect_options.h"
#include "core/game_options.h"
#include "core/scene_state.h"
#include "render/device_state_scope.h"
#include "render/font_group.h"
#include "render/projection.h"
#include "render/render_device.h"
#include "render/render_frame.h"
#include "render/render_queue.h"
#include "render/smoke_trail.h"

namespace {

using Row = CPostEffects::GlareRow;
// alpha of quad 0, alpha of quad 1, offset radius; modes 1-5
constexpr Row kRoughRows[5] = {{255, 37, 0.008f}, {255, 44, 0.012f}, {255, 50, 0.016f}, {255, 57, 0.018f},
                               {255, 61, 0.018f}};
// The fine rows keep alpha1 under kPersistenceAlphaRef (16 to 26 against 32), while every rough
// row has 37 or more; RenderGlare relies on that split to skip frames with nothing to glare.
constexpr Row kFineRows[5] = {{255, 16, 0.003f}, {255, 19, 0.003f}, {255, 22, 0.004f}, {255, 22, 0.005f},
                              {255, 26, 0.006f}};
// The fine after-image's strength by glare mode.
constexpr float kFineBlurStrength[5] = {0.8f, 0.9f, 1.0f, 1.0f, 1.0f};

constexpr float kNear = 5, kFar = 45000;
constexpr float kQuadOrtho = 1.94f;         // maps the ±0.97 quads onto the target's edges
constexpr float kFineGlareOrtho = 1.964f;
constexpr float kFineBlurOrtho = 1.87f;
// The quads sit at z -10 in front of the camera that SetQuadStates puts at z 6, so 16 units away,
// well inside the 5 to 45000 depth range.
constexpr float kQuadDepth = -10;
constexpr float kQuadEdge = 0.97f;
// Alpha comes from the vertex alone, so under a GreaterEqual test a quad whose vertex alpha is
// below 32 draws no pixel at all.
constexpr uint8_t kPersistenceAlphaRef = 32;
// For example, 40 frames left at strength 255 give 40 * 255 * 0.025 = 255, fully opaque; 20 frames
// left give 127.
constexpr float kBlurAlphaPerFrame = 0.025f;  // of the strength, per frame still to show
constexpr float kRadialBoost = 1.2f;
constexpr float kRadialInnerShare = 0.2509804f;  // 64/255
constexpr float kViewWidthShare = 0.6f, kViewHeightShare = 0.18f;
constexpr float kViewLeftShare = 0.2f, kViewTopShare = 0.02f;
constexpr float kViewFieldOfView = 0.34906584f;  // 20 degrees
constexpr float kViewAspect = 3.3333333f;        // 0.6 / 0.18
constexpr int kFineLargeWidth = 800, kFineLargeHeight = 600;

// The nine taps of the fine glare and the four of the rough one, in units of the row's radius.
constexpr Vec2 kFineTaps[9] = {{-1.2f, -1.2f}, {0, -1.697f}, {1.2f, -1.2f}, {1.697f, 0}, {1.2f, 1.2f},
                               {0, 1.697f},    {-1.2f, 1.2f}, {-1.697f, 0}, {0, 0}};
// The fine taps lie on one circle: the diagonal ones at (1.2, 1.2) have length 1.697, the same as
// the axis ones, and the last tap lays the unshifted image. The rough taps are only the four
// diagonal corners.
constexpr Vec2 kRoughTaps[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};

// The radial frame of the fine after-image: 12 triangles between the screen's border and a small
// inner square, and 4 filling the square round the centre.
constexpr float kIn = 0.1f, kOut = kQuadEdge;
// Each row of six is two triangles. A point with a coordinate at kOut lies on the border, one at
// ±kIn on the inner square, and (0, 0) is the centre; RadialVertices reads exactly these values to
// choose each alpha.
constexpr Vec2 kRadial[CPostEffects::kRadialVertices] = {
    {-kOut, kOut},  {-kIn, kIn},    {0, kOut},      {-kIn, kIn},   {0, kOut},      {kIn, kIn},
    {0, kOut},      {kIn, kIn},     {kOut, kOut},   {-kOut, kOut}, {-kOut, 0},     {-kIn, kIn},
    {kIn, kIn},     {kOut, 0},      {kOut, kOut},   {-kOut, 0},    {-kIn, -kIn},   {-kIn, kIn},
    {kOut, 0},      {kIn, kIn},     {kIn, -kIn},    {-kOut, 0},    {-kOut, -kOut}, {-kIn, -kIn},
    {kIn, -kIn},    {kOut, -kOut},  {kOut, 0},      {-kOut, -kOut}, {0, -kOut},    {-kIn, -kIn},
    {-kIn, -kIn},   {0, -kOut},     {kIn, -kIn},    {0, -kOut},    {kOut, -kOut},  {kIn, -kIn},
    {-kIn, kIn},    {-kIn, -kIn},   {0, 0},         {0, 0},        {kIn, -kIn},    {kIn, kIn},
    {-kIn, kIn},    {0, 0},         {kIn, kIn},     {0, 0},        {-kIn, -kIn},   {kIn, -kIn},
};

// Clamps alpha to 0..255 and puts it in the top byte over white, so 300 gives 0xFFFFFFFF and -5
// gives 0x00FFFFFF.
gfx::Argb White(int alpha) { return uint32_t(std::clamp(alpha, 0, 255)) << 24 | 0xFFFFFF; }

// A quad as a strip: top left, top right, bottom left, bottom right, texture (0, 0) to (1, 1).
std::array<gfx::VertexPct, 4> StripQuad(float edge, gfx::Argb colour) {
    // With edge 0.97 and ortho 1.94 the square fills the view exactly; edge 1.0 reaches past the
    // view's edge for each ortho this file uses (half-widths 0.935 to 0.982).
    return {{{-edge, edge, 0, colour, 0, 0},
             {edge, edge, 0, colour, 1, 0},
             {-edge, -edge, 0, colour, 0, 1},
             {edge, -edge, 0, colour, 1, 1}}};
}

gfx::Matrix Device(const Matrix& m) { return ToDeviceMatrix(m); }

// The states every screen quad is drawn with: no culling or lighting, an orthographic camera looking
// at the quads, colour from the texture tinted by the vertex, alpha from the vertex, no depth test.
void SetQuadStates(gfx::Device& device, float ortho, gfx::Filter filter) {
    // Only these states are set. The alpha test, its function and the world transform stay as the
    // caller left them, so the passes set those themselves.
    gfx::RenderStates& s = device.States();
    s.cull = gfx::CullMode::None;
    s.lighting = false;
    s.zEnable = false;
    s.alphaBlend = true;
    s.srcBlend = gfx::Blend::SrcAlpha;
    s.destBlend = gfx::Blend::InvSrcAlpha;
    device.SetTransform(gfx::TransformKind::Projection, Device(MatrixOrthoRH(ortho, ortho, kNear, kFar)));
    device.SetTransform(gfx::TransformKind::View, Device(MatrixLookAtRH({0, 0, 6}, {0, 0, 0}, {0, 1, 0})));
    gfx::TextureStage& stage = device.Stage();
    stage.colorOp = gfx::TextureOp::Modulate;
    stage.colorArg1 = gfx::TextureArg::Texture;
    stage.colorArg2 = gfx::TextureArg::Diffuse;
    stage.alphaOp = gfx::TextureOp::SelectArg1;
    stage.alphaArg1 = gfx::TextureArg::Diffuse;
    gfx::SamplerStates& sampler = device.Sampler();
    sampler.minFilter = sampler.magFilter = filter;
    sampler.addressU = sampler.addressV = gfx::Address::Clamp;
}

// The passes bind a texture as a target through its surface, not its texture id.
gfx::SurfaceId SurfaceOf(const gfx::Device& device, const UniqueDeviceObject<gfx::TextureId>& texture) {
    return device.RenderTargetSurface(texture.Get());
}

// Owns the single instance; PostEffects hands out the raw pointer, which is null outside
// CreatePostEffects and ReleasePostEffects.
std::unique_ptr<CPostEffects> g_post;

}  // namespace

// ---- creation ----

int CPostEffects::Create() {
    // flags_ is rebuilt from nothing, so a second Create leaves no stale On bits.
    flags_ = 0;
    gfx::Device* device = RenderDevice();
    const CEffectOptionEx& effects = GetEffectOptionEx();
    // fine_ must be settled before CreateGlare, which picks the glare targets' size and ortho from
    // it.
    fine_ = GameOptions().IsFeatureOn(CGameOptions::kSwitchBoostTail) && effects.value[CEffectOptionEx::Glare] != 2;
    // A group that fails is released at once so that its partly made targets are freed and its
    // flags stay clear; the other groups go ahead regardless.
    if (device && CreateGlare(*device))
        flags_ |= kGlareReady;
    else
        ReleaseGlare();
    if (device && CreateBlur(*device))
        flags_ |= kBlurReady;
    else
        ReleaseBlur();
    if (device && CreateView(*device))
        flags_ |= kViewReady;
    else
        ReleaseView();
    // Returns 0 whatever failed; callers see a failure only as a missing Ready flag.
    return 0;
}

void CPostEffects::Release() {
    ReleaseGlare();
    ReleaseBlur();
    ReleaseView();
    flags_ = 0;
}

bool CPostEffects::CreateGlare(gfx::Device& device) {
    if (fine_) {
        // For example, 1024x768 gets 512-texel targets and 640x480 gets 256; the rough variant is
        // always 128.
        glareSize_ = ScreenWidth >= kFineLargeWidth && ScreenHeight >= kFineLargeHeight ? 512 : 256;
        glareOrtho_ = kFineGlareOrtho;
    } else {
        glareSize_ = 128;
        glareOrtho_ = kQuadOrtho;
    }
    // One texel in the -1..1 quad space: 2/128 = 0.015625 for the rough glare, 2/512 = 0.0039 for
    // a large fine one; the shrinking quads are shifted by it.
    glareTexelStep_ = 2.0f / float(glareSize_);
    sceneTarget_ = Texture(device, device.CreateRenderTarget(ScreenWidth, ScreenHeight));
    for (Texture& t : glareTargets_) t = Texture(device, device.CreateRenderTarget(glareSize_, glareSize_));
    glareDepth_ = Depth(device, device.CreateDepthSurface(glareSize_, glareSize_));
    // All four are made before the check, so a failure can leave some made; the ReleaseGlare in
    // Create and in RemakeGlareTargets frees those.
    if (!sceneTarget_ || !glareTargets_[0] || !glareTargets_[1] || !glareDepth_) return false;
    // Making the glare also requests it; RemakeGlareTargets undoes this so the renderer's request
    // stays as it was.
    glareRequested_ = true;
    return true;
}

bool CPostEffects::CreateBlur(gfx::Device& device) {
    const int w = device.BackBufferWidth(), h = device.BackBufferHeight();
    captureTarget_ = Texture(device, device.CreateRenderTarget(w, h));
    afterImage_ = Texture(device, device.CreateRenderTarget(w, h));
    // Kept for the half-texel shift in RenderBlur.
    backWidth_ = float(w);
    backHeight_ = float(h);
    return captureTarget_ && afterImage_;
}

bool CPostEffects::CreateView(gfx::Device& device) {
    // For example, 640x480 gives a 384x86 target (480 * 0.18 = 86.4, truncated).
    viewWidth_ = int(float(ScreenWidth) * kViewWidthShare);
    viewHeight_ = int(float(ScreenHeight) * kViewHeightShare);
    viewTarget_ = Texture(device, device.CreateRenderTarget(viewWidth_, viewHeight_));
    viewDepth_ = Depth(device, device.CreateDepthSurface(viewWidth_, viewHeight_));
    return viewTarget_ && viewDepth_;
}

void CPostEffects::ReleaseGlare() {
    sceneTarget_.Reset();
    for (Texture& t : glareTargets_) t.Reset();
    glareDepth_.Reset();
    // Clearing On together with Ready means a later BeginGlare cannot turn on a group that has no
    // targets.
    flags_ &= ~(kGlareReady | kGlareOn);
}

void CPostEffects::ReleaseBlur() {
    captureTarget_.Reset();
    afterImage_.Reset();
    capturing_ = false;
    flags_ &= ~(kBlurReady | kBlurOn);
}

void CPostEffects::ReleaseView() {
    viewTarget_.Reset();
    viewDepth_.Reset();
    flags_ &= ~(kViewReady | kViewOn);
}

// ---- switches ----

void CPostEffects::BeginGlare() {
    if (flags_ & kGlareReady) flags_ |= kGlareOn;
}
void CPostEffects::EndGlare() { flags_ &= ~kGlareOn; }

void CPostEffects::SetGlareMode(int mode) {
    // Out-of-range values, -1 included, are ignored, so glareMode_ stays within 1..5 and
    // CurrentGlareRow and StartBlur can index with mode - 1.
    if (mode >= 1 && mode <= 5) glareMode_ = mode;
}

CPostEffects::GlareRow CPostEffects::CurrentGlareRow() const {
    // For example, rough mode 3 gives {255, 50, 0.016} and fine mode 3 gives {255, 22, 0.004}.
    return (fine_ ? kFineRows : kRoughRows)[glareMode_ - 1];
}

void CPostEffects::BeginBlur() {
    if (!(flags_ & kBlurReady)) return;
    flags_ |= kBlurOn;
    blurStarted_ = false;
    blurFrames_ = 0;
}

// Unlike ReleaseBlur it keeps kBlurReady and kBlurOn, which lets RemakeBlurTargets rebuild the
// targets; meanwhile BeginBlurCapture returns early because there is no capture surface.
void CPostEffects::DropBlurTargets() {
    captureTarget_.Reset();
    afterImage_.Reset();
    capturing_ = false;
    StopBlur();
}

// The flags stay, so RemakeGlareTargets can tell a dropped group (Ready, no scene target) from a
// failed one.
void CPostEffects::DropGlareTargets() {
    sceneTarget_.Reset();
    for (Texture& t : glareTargets_) t.Reset();
    glareDepth_.Reset();
}

void CPostEffects::RemakeGlareTargets() {
    // Does nothing unless the group is ready and its targets were dropped; sceneTarget_ stands for
    // all four because CreateGlare makes them together.
    if (!(flags_ & kGlareReady) || sceneTarget_) return;
    gfx::Device* device = RenderDevice();
    // CreateGlare sets glareRequested_, so the renderer's request is saved here and put back
    // afterwards.
    const bool requested = glareRequested_;
    if (!device || !CreateGlare(*device)) ReleaseGlare();
    glareRequested_ = requested;
}

void CPostEffects::RemakeBlurTargets() {
    if (!(flags_ & kBlurReady) || captureTarget_) return;
    gfx::Device* device = RenderDevice();
    // On failure ReleaseBlur clears Ready and On, leaving the after-image off as at creation.
    if (!device || !CreateBlur(*device)) ReleaseBlur();
}

void CPostEffects::StartBlur(float alpha) {
    // For example, fine mode 1 with alpha 200 stores 160; modes 3 to 5 keep the alpha whole.
    blurAlpha_ = fine_ ? alpha * kFineBlurStrength[glareMode_ - 1] : alpha;
    blurStarted_ = true;
}

void CPostEffects::TickBlur() {
    blurStarted_ = false;
    // Counts down from the kBlurFrames that RenderBlur sets.
    blurFrames_ = std::max(blurFrames_ - 1, 0);
}

void CPostEffects::StopBlur() {
    blurStarted_ = false;
    blurFrames_ = 0;
}

void CPostEffects::BeginView() {
    if (flags_ & kViewReady) flags_ |= kViewOn;
}
void CPostEffects::EndView() { flags_ &= ~kViewOn; }
void CPostEffects::RequestView() {
    if (IsViewOn()) viewRequested_ = true;
}

// Matches viewTarget_'s size, so positions projected through it are in the target's pixels.
Viewport CPostEffects::ViewViewport() const { return {0, 0, float(viewWidth_), float(viewHeight_), 0, 1}; }

// RenderView draws with this and ProjectToScreenPost projects with it, so labels line up with the
// drawn inset.
Matrix CPostEffects::ViewProjection() const { return MatrixPerspectiveFovRH(kViewFieldOfView, kViewAspect, kNear, kFar); }

// ---- vertices ----

std::array<gfx::VertexPct, 4> CPostEffects::GlareQuad(int index) const {
    const GlareRow row = CurrentGlareRow();
    switch (index) {
    case 0: return StripQuad(kQuadEdge, White(row.alpha0));
    case 1: return StripQuad(kQuadEdge, White(row.alpha1));
    case 2: return StripQuad(kQuadEdge, White(255));
    default: return StripQuad(1.0f, White(255));  // the composite over the frame
    }
}

std::array<gfx::VertexPct, CPostEffects::kRadialVertices> CPostEffects::RadialVertices(int strength) const {
    std::array<gfx::VertexPct, kRadialVertices> out{};
    // For example, strength 255 gives inner 64 and strength 100 gives 25.
    const int inner = int(float(strength) * kRadialInnerShare);
    for (size_t i = 0; i < out.size(); ++i) {
        const Vec2 p = kRadial[i];
        // Every point samples the after-image at its own place on the screen.
        const float u = (p.x / kQuadEdge + 1) / 2, v = (1 - p.y / kQuadEdge) / 2;
        const bool centre = p.x == 0 && p.y == 0;
        const bool outer = std::fabs(p.x) == kOut || std::fabs(p.y) == kOut;
        // Full strength at the border, about a quarter at the inner square and none at the centre.
        const int alpha = centre ? 0 : outer ? strength : inner;
        out[i] = {p.x, p.y, 0, White(alpha), u, v};
    }
    return out;
}

void CPostEffects::DrawQuad(gfx::Device& device, const std::array<gfx::VertexPct, 4>& quad, gfx::TextureId texture,
                            const Matrix& world) {
    device.SetTexture(texture);
    device.SetTransform(gfx::TransformKind::World, Device(world));
    device.DrawFromMemory(gfx::VertexFormat::PositionColorTex, gfx::Primitive::TriangleStrip, 2, gfx::VertexBytes(quad));
}

float CPostEffects::NextJitter() {
    // The state advances once per call. Bits 16 to 30 give 0..32767, which is scaled to 0..1 and
    // then to 0.87..1.02.
    jitterState_ = jitterState_ * 214013u + 2531011u;
    const float r = float((jitterState_ >> 16) & 0x7FFF) / 32767.0f;
    return r * 0.15f + 0.87f;
}

// ---- passes ----

void CPostEffects::RenderGlare() {
    gfx::Device* device = RenderDevice();
    if (!device || !IsGlareOn() || !glareRequested_) return;
    const GlareRow row = CurrentGlareRow();
    // While the persistence quad's alpha stays under its test's reference (in every fine row) the
    // small targets hold only this frame's glare; with no glare source queued there is none, and
    // the passes would add nothing to the frame. They are left out, the jitter drawn all the same.
    const bool persistence = row.alpha1 >= kPersistenceAlphaRef || device->States().alphaFunc != gfx::Compare::GreaterEqual;
    // Any one of the glare bucket, the flagged mark or the smoke trails having something to draw
    // makes the passes run.
    if (!persistence && DrawBucketCount(kBucketGlare) == 0 && !GlareSourceMark() && !GetSmokeTrailManager().AnyToDraw()) {
        // The jitter step is still taken, so the sequence advances once per frame whether or not
        // anything is drawn.
        NextJitter();
        return;
    }
    // This can fail and clear kGlareOn, hence the second check.
    RemakeGlareTargets();  // dropped in the menus until a glare is drawn there
    if (!IsGlareOn()) return;
    // Saved before the scope and restored explicitly at the end, since the passes retarget the
    // device.
    const gfx::SurfaceId frameTarget = device->RenderTarget();
    const gfx::DepthId frameDepth = device->DepthSurface();
    const gfx::Viewport frameViewport = device->GetViewport();
    CDeviceStateScope scope(*device);

    // The glare sources alone, depth-tested against the scene already drawn: hidden ones vanish.
    device->SetRenderTarget(SurfaceOf(*device, sceneTarget_));
    // Only colour is cleared and the frame's depth surface stays bound, so the sources are
    // depth-tested against the scene; glareDepth_ is bound only after this pass.
    device->Clear(gfx::ClearTarget, 0, 1.0f);
    device->SetTransform(gfx::TransformKind::Projection, Device(FrameCamera().projection));
    DrawGlareSources();
    if (GlareSourceMark()) {
        DrawFlaggedBucket(true);
        GlareSourceMark() = 0;
    }

    // Shrunk into small target 1, with last frame's glare laid on again as a persistence.
    device->SetRenderTarget(SurfaceOf(*device, glareTargets_[1]));
    device->SetDepthSurface(glareDepth_.Get());
    device->Clear(gfx::ClearTarget | gfx::ClearDepth, 0, 1.0f);
    SetQuadStates(*device, glareOrtho_, gfx::Filter::Linear);
    // Additive from here to the end of RenderGlare: SetQuadStates is not called again, so the blur
    // and composite draws keep this blend, the alpha test and the ortho.
    device->States().destBlend = gfx::Blend::One;
    // Shifted by one texel: left in x and up in y.
    DrawQuad(*device, GlareQuad(0), sceneTarget_.Get(), MatrixTranslation(-glareTexelStep_, glareTexelStep_, kQuadDepth));
    // glareTargets_[0] still holds last frame's blurred glare here, because it is overwritten only
    // in the next pass.
    device->States().alphaTest = true;
    device->States().alphaRef = kPersistenceAlphaRef;
    DrawQuad(*device, GlareQuad(1), glareTargets_[0].Get(),
             MatrixTranslation(-glareTexelStep_, glareTexelStep_, kQuadDepth));
    // Reference 1 lets the later full-alpha quads through while the test stays on.
    device->States().alphaRef = 1;

    // Blurred into small target 0: shifted copies added together.
    device->SetRenderTarget(SurfaceOf(*device, glareTargets_[0]));
    device->Clear(gfx::ClearTarget | gfx::ClearDepth, 0, 1.0f);
    // Drawn whenever the passes run, for both variants, though only the fine one scales the taps
    // by it.
    const float jitter = NextJitter();
    const auto taps = fine_ ? std::span<const Vec2>(kFineTaps) : std::span<const Vec2>(kRoughTaps);
    // For example, fine mode 3 has radius 0.004; times a jitter of 0.87..1.02 that is
    // 0.0035..0.0041, so the (1.2, 1.2) tap shifts by about 0.0042..0.0049.
    const float scale = fine_ ? jitter * row.radius : row.radius;
    for (const Vec2& tap : taps)
        DrawQuad(*device, GlareQuad(2), glareTargets_[1].Get(),
                 MatrixTranslation(tap.x * scale, tap.y * scale, kQuadDepth));

    // Added onto the frame.
    device->SetRenderTarget(frameTarget);
    device->SetDepthSurface(frameDepth);
    device->SetViewport(frameViewport);
    // Quad 3 has edge 1.0 and is added at full alpha through glareOrtho_.
    DrawQuad(*device, GlareQuad(3), glareTargets_[0].Get(), MatrixTranslation(0, 0, kQuadDepth));
}

void CPostEffects::BeginBlurCapture() {
    gfx::Device* device = RenderDevice();
    // Nothing to capture unless the after-image is on and either a boost started this step or
    // frames are left to fade; the capturing_ check keeps a second call from overwriting
    // savedSurface_.
    if (!device || !(flags_ & kBlurOn) || !(blurStarted_ || blurFrames_ > 0) || capturing_) return;
    const gfx::SurfaceId capture = SurfaceOf(*device, captureTarget_);
    // With the targets dropped, as in the menus, the frame stays on its own target.
    if (!capture) return;
    savedSurface_ = device->RenderTarget();
    device->SetRenderTarget(capture);
    device->Clear(gfx::ClearTarget | gfx::ClearDepth, 0, 1.0f);
    capturing_ = true;
}

void CPostEffects::RenderBlur() {
    gfx::Device* device = RenderDevice();
    if (!device || !capturing_) return;
    capturing_ = false;
    const gfx::SurfaceId capture = SurfaceOf(*device, captureTarget_);
    const gfx::SurfaceId afterImage = SurfaceOf(*device, afterImage_);
    const gfx::Viewport frameViewport = device->GetViewport();
    // Shifts the quad by -0.5/width in x and +0.5/height in y, width and height being the back
    // buffer's.
    const Matrix halfTexel = MatrixTranslation(-0.5f / backWidth_, 0.5f / backHeight_, kQuadDepth);
    // Taken before accumulate can reset blurFrames_; for example, 10 frames left at alpha 255 give
    // 63.
    const int quadAlpha = int(float(blurFrames_) * blurAlpha_ * kBlurAlphaPerFrame);
    // Lays the after-image over the capture and, while a boost runs, keeps the result as the next
    // after-image (not while the race is paused, so the trail holds still).
    auto accumulate = [&](float ortho) {
        // The after-image is drawn over the capture target, which is still bound, and the blended
        // capture then becomes the next after-image, so each trail carries the earlier ones.
        CDeviceStateScope scope(*device);
        SetQuadStates(*device, ortho, gfx::Filter::Point);
        if (blurFrames_ > 0)
            DrawQuad(*device, StripQuad(kQuadEdge, White(quadAlpha)), afterImage_.Get(), halfTexel);
        if (blurStarted_) {
            // blurFrames_ goes back to 40 even while paused, so the held trail stays at full
            // length.
            if (!RaceInPauseMenu()) device->CopySurface(capture, afterImage);
            blurFrames_ = kBlurFrames;
        }
    };
    // Rough: the after-image is blended into the capture and the whole result is copied onto the
    // saved target.
    if (!fine_) {
        accumulate(kQuadOrtho);
        device->CopySurface(capture, savedSurface_);
        device->SetRenderTarget(savedSurface_);
    } else {
        // The plain frame goes to the target; the after-image is drawn over it from the border
        // inwards, fading out towards the middle.
        device->CopySurface(capture, savedSurface_);
        // The plain frame was copied out first, so the saved target gets only the radial overlay,
        // not the quad drawn into the capture.
        accumulate(kFineBlurOrtho);
        device->SetRenderTarget(savedSurface_);
        // Read after accumulate, so a boost this step counts 40 frames: 40 * 0.025 * 255 * 1.2 =
        // 306, capped at 255.
        const int strength = std::min(255, int(float(blurFrames_) * kBlurAlphaPerFrame * blurAlpha_ * kRadialBoost));
        const auto radial = RadialVertices(strength);
        CDeviceStateScope scope(*device);
        SetQuadStates(*device, kQuadOrtho, gfx::Filter::Point);
        device->SetTexture(afterImage_.Get());
        device->SetTransform(gfx::TransformKind::World, Device(halfTexel));
        device->DrawFromMemory(gfx::VertexFormat::PositionColorTex, gfx::Primitive::TriangleList,
                               kRadialVertices / 3, gfx::VertexBytes(radial));
    }
    device->SetViewport(frameViewport);
    savedSurface_ = {};
}

void CPostEffects::RenderView() {
    gfx::Device* device = RenderDevice();
    if (!device || !IsViewOn() || !viewRequested_) return;
    // A RenderGlare that runs after this in the same frame returns early, until the renderer
    // requests the glare again.
    glareRequested_ = false;  // no glare in a frame with the inset view
    {
        CDeviceStateScope scope(*device);
        device->SetRenderTarget(SurfaceOf(*device, viewTarget_));
        device->SetDepthSurface(viewDepth_.Get());
        device->Clear(gfx::ClearTarget | gfx::ClearDepth, 0, 1.0f);
        const Matrix projection = ViewProjection();
        const Matrix& view = FrameCamera().secondaryView;
        device->SetTransform(gfx::TransformKind::Projection, Device(projection));
        device->SetTransform(gfx::TransformKind::View, Device(view));
        // The technique draws use the same camera as the fixed-function ones.
        const CEffectBindings& bind = EffectBindings();
        // Each binding is optional; the combined matrix multiplies view by projection in that
        // order.
        if (bind.view) device->SetEffectMatrix(bind.view->matrix, Device(view));
        if (bind.projection) device->SetEffectMatrix(bind.projection->matrix, Device(projection));
        if (bind.viewProjection) device->SetEffectMatrix(bind.viewProjection->matrix, Device(view * projection));
        DrawTechniquePasses(true);
        // The labels projected onto the inset (ProjectToScreenPost) are in the second set.
        SecondFontGroups().Flush();
    }
    CDeviceStateScope scope(*device);
    // For example, 640x480 gives x 128, y 9 and 384 by 86, the size of the view target.
    device->SetViewport({int(float(ScreenWidth) * kViewLeftShare), int(float(ScreenHeight) * kViewTopShare),
                         int(float(ScreenWidth) * kViewWidthShare), int(float(ScreenHeight) * kViewHeightShare), 0, 1});
    // Keeps the sampler's current min filter for both min and mag.
    SetQuadStates(*device, kQuadOrtho, device->Sampler().minFilter);
    // An opaque copy: the inset replaces what lies under it.
    device->States().alphaBlend = false;
    // Raised by 1/64 in quad space.
    DrawQuad(*device, StripQuad(kQuadEdge, White(255)), viewTarget_.Get(), MatrixTranslation(0, 1.0f / 64, kQuadDepth));
}

// ---- the object of the run ----

CPostEffects* PostEffects() { return g_post.get(); }

void CreatePostEffects() {
    // Create's result is not needed; failed groups show only in the flags.
    g_post = std::make_unique<CPostEffects>();
    g_post->Create();
    // The options' effect level and quality preset reach the object while it exists.
    OptionListeners().effectLevel = SetPostGlareMode;
    // The listeners are set after Create, so a callback finds a fully made object.
    OptionListeners().postEffects = ApplyPostEffectOptions;
}

void ReleasePostEffects() {
    // The listeners are cleared before the object goes, so no option change reaches a released
    // object.
    OptionListeners().effectLevel = nullptr;
    OptionListeners().postEffects = nullptr;
    if (g_post) g_post->Release();
    g_post.reset();
}
