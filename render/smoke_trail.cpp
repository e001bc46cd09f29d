/*
 * Each trail is a tube. Feed places a ring of 4 or 8 points around the emitter into a ring buffer
 * of segments. Advance ages and retires segments, then turns each visible pair of neighbouring
 * rings into a section of two triangles per side, which Draw sends with additive blending. Advance
 * also marks the next Feed as the frame's first, the only Feed that may add a segment.
 * CSmokeTrailManager owns a fixed set of slots, one trail each, hands them out through Start and
 * drives every active one.
 */
#include "render/smoke_trail.h"

#include <algorithm>

#include "core/app.h"
#include "core/scene_state.h"
#include "render/device_state_scope.h"
#include "render/projection.h"
#include "render/render_device.h"
#include "render/render_frame.h"
#include "render/texture_archive.h"

namespace {

constexpr int kMaxSides = CSmokeTrail::kMaxSides;
constexpr float kGrowFrames = 20;           // frames over which a new emitter's ring grows
constexpr float kFirstSegmentAhead = 20;    // the first segment sits this far along the emitter's z
constexpr float kStartV = 1.0f / 256;
constexpr float kVScale = 0.9921875f;       // 127/128
constexpr float kFadeInShare = 0.5f;        // the tube fades in over the first half of its length
constexpr int kFastAgeing = 8;              // life lost a frame while the ring still grows

constexpr float kC = 0.70710677f;
// Unit directions of the ring's points, 45 degrees apart; point 2 lies along the emitter's y axis
// and is the point that segment lengths are measured from.
constexpr Vec3 kDirections8[kMaxSides] = {{1, 0, 0},  {kC, kC, 0},   {0, 1, 0},  {-kC, kC, 0},
                                          {-1, 0, 0}, {-kC, -kC, 0}, {0, -1, 0}, {kC, -kC, 0}};
constexpr Vec3 kDirections4[4] = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};

constexpr uint32_t Smoke(int entry) { return MakeTextureHandle(CSmokeTrailManager::kTextureGroup, entry); }
constexpr gfx::Argb kWhite = 0xFFFFFFFF, kBlue = 0xFF0000FF;

// interval, life, radius, velocity scale, colour, texture
constexpr CSmokeTrailPreset kPresets[] = {
    /* 0 */ {3, 80, 1.8f, 0, kWhite, Smoke(3)},
    /* 1 */ {2, 80, 1.0f, 0, kWhite, 0},
    /* 2 */ {4, 80, 1.8f, 0, kWhite, Smoke(4)},
    /* 3 */ {4, 80, 1.8f, 0, kBlue, Smoke(3)},
    /* 4 */ {3, 80, 1.8f, 0, kWhite, Smoke(5)},
    /* 5 */ {3, 80, 1.8f, 0, kWhite, Smoke(3)},
    /* 6 */ {2, 80, 1.0f, 0, kWhite, 0},
    /* 7 */ {3, 80, 1.8f, 0, kWhite, Smoke(4)},
    /* 8 */ {3, 80, 1.8f, 0, kWhite, Smoke(4)},
    /* 9 */ {1, 30, 1.0f, 0, kWhite, 0},
    /* 10 */ {1, 30, 1.0f, 0, kWhite, 0},
    /* 11 */ {1, 30, 1.0f, 0, kWhite, 0},
    /* 12 */ {1, 30, 1.0f, 0, kWhite, 0},
    /* 13 */ {1, 30, 1.0f, 0, kWhite, 0},
    /* 14 */ {1, 30, 1.0f, 0, kWhite, 0},
};
constexpr CSmokeTrailPreset kOtherPreset = {1, 40, 1.8f, 0, kWhite, 0};

// Alpha ramps with v, the share of the tube's length measured from its oldest end, and keeps the
// colour's own alpha from half on; v 0.4 at full fade gives 510 * 0.4 = 204.
gfx::Argb WithAlpha(gfx::Argb colour, float v, float fade) {
    if (v >= kFadeInShare) return colour;
    const uint32_t alpha = uint32_t(std::clamp(510 * v * fade, 0.0f, 255.0f));
    return (colour & 0x00FFFFFF) | alpha << 24;
}

gfx::Argb Dimmed(gfx::Argb c) {
    auto channel = [c](int shift) { return uint32_t(float((c >> shift) & 0xFF) * CSmokeTrail::kDimFactor) << shift; };
    return (c & 0xFF000000) | channel(16) | channel(8) | channel(0);
}

gfx::TextureId TextureOf(uint32_t handle) {
    return handle ? TextureForDraw(handle) : gfx::TextureId{};
}

}  // namespace

const CSmokeTrailPreset& SmokeTrailPreset(int index) {
    return index >= 0 && index < int(std::size(kPresets)) ? kPresets[index] : kOtherPreset;
}

// ---- one trail ----

void CSmokeTrail::Create(int sides) {
    // Any sides other than 4 gives 8. Release comes first so a second Create starts from nothing,
    // and Reset leaves the trail empty with the next Feed counted as the frame's first.
    Release();
    sides_ = sides == 4 ? 4 : kMaxSides;
    vertices_.emplace();
    segments_.assign(kCapacity, CSmokeTrailSegment{});
    look_ = SmokeTrailPreset(-1);
    created_ = true;
    Reset();
}

void CSmokeTrail::Release() {
    vertices_.reset();
    segments_ = {};
    created_ = false;
    Empty();
}

// Only a store that something was built into is replaced; ringCount_ goes to zero, so Draw shows
// nothing until the next Advance builds again.
void CSmokeTrail::RenewVertexStore() {
    if (!storeWritten_ || !vertices_) return;
    vertices_.reset();  // the old block goes back before the new one is taken
    vertices_.emplace();
    storeWritten_ = false;
    ringCount_ = 0;  // the sections built are gone with it
}

void CSmokeTrail::Empty() {
    head_ = tail_ = ringCount_ = 0;
    totalLength_ = 0;
    restartRequested_ = false;
    emitCounter_ = -1;
}

void CSmokeTrail::Reset() {
    Empty();
    firstFeed_ = true;
}

// An intervalFactor of 2 doubles the interval, so preset 0 then adds a segment every 6 frames
// instead of every 3.
void CSmokeTrail::ApplyPreset(const CSmokeTrailPreset& preset, int intervalFactor) {
    look_ = preset;
    if (intervalFactor > 1) look_.interval *= intervalFactor;
}

// Within one interval the newest segment is moved with the emitter instead of a new one being
// added. With interval 3 from empty, the counter runs -1→0 (add), 0→1 (add), 1→2 and 2→0 (both
// move the newest), then 0→1 (add): after the first two, one new segment every 3 frames. Feeds
// after the first in a frame also move the newest.
void CSmokeTrail::Feed(const Matrix& emitter, const Vec3& velocity, int frames) {
    if (!created_) return;
    if (restartRequested_) Empty();
    // A frames value of 5 gives fade 0.25, so a preset radius of 1.8 becomes 0.45.
    fade_ = frames < kGrowFrames ? std::max(float(frames) * (1 / kGrowFrames), 0.0f) : 1.0f;

    // The segment this feed places: a new one, or the newest again.
    int s;
    if (firstFeed_ || head_ == tail_) {
        if (Full()) return;  // old segments age out until there is room
        // With the counter mid-interval and segments present, the newest is moved: its old length
        // leaves the total and is added back below.
        if (emitCounter_ > 0 && head_ != tail_) {
            s = Previous(head_);
            totalLength_ -= segments_[size_t(s)].length;
        } else {
            s = head_;
            head_ = Next(head_);
        }
        firstFeed_ = false;
    } else {
        s = Previous(head_);
        totalLength_ -= segments_[size_t(s)].length;
    }
    CSmokeTrailSegment& seg = segments_[size_t(s)];
    // The oldest segment sits kFirstSegmentAhead along the emitter's z and has length 0; each
    // other segment's length is the distance from its point 2 to the previous segment's point 2.
    const bool first = s == tail_;
    const Matrix placement = first ? MatrixTranslation(0, 0, kFirstSegmentAhead) * emitter : emitter;
    if (++emitCounter_ >= look_.interval) emitCounter_ = 0;

    const Vec3* directions = sides_ == 4 ? kDirections4 : kDirections8;
    const float radius = fade_ * look_.radius;
    for (int k = 0; k < sides_; ++k) {
        const Vec4 p = Vec3Transform(directions[k] * radius, placement);
        seg.ring[k] = {p.x, p.y, p.z};
    }
    // velocityScale is 0 in every preset here, so preset trails do not drift.
    seg.velocity = velocity * look_.velocityScale;
    seg.life = look_.life;
    seg.length = first ? 0 : Length(seg.ring[2] - segments_[size_t(Previous(s))].ring[2]);
    totalLength_ += seg.length;
}

// Projects point 0 of the ring. The test passes within one screen size beyond each edge, or when x
// or y changed sign since the previous call; the previous values start at 0, so the first call in
// Advance always passes.
bool CSmokeTrail::Visible(const CSmokeTrailSegment& segment, const CSmokeTrailView& view) {
    const Vec3 p = Vec3Project(segment.ring[0], view.viewport, view.projection, view.view, MatrixIdentity());
    const float w = view.screenWidth, h = view.screenHeight;
    // On or near the screen, or crossing it since the previous segment.
    const bool passes = (-w < p.x && p.x < 2 * w && -h < p.y && p.y < 2 * h) || p.x * previousX_ <= 0 ||
                        p.y * previousY_ <= 0;
    previousX_ = p.x;
    previousY_ = p.y;
    if (passes) {
        visible_ = true;
        return true;
    }
    // The first segment off screen after a visible one still closes the tube.
    const bool was = visible_;
    visible_ = false;
    return was;
}

// v is the tube length from the oldest end to a, and va and vb are shares of totalLength_; for
// example, v 40, b.length 10 and total 100 give va 0.397 and vb 0.497. With a total of 0, both are
// 0.
void CSmokeTrail::BuildSection(CSmokeTrailSegment& a, const CSmokeTrailSegment& b, int section, float v) {
    float va = 0, vb = 0;
    if (totalLength_ > 0) {
        va = v * kVScale / totalLength_;
        vb = (v * kVScale + b.length) / totalLength_;
    }
    const gfx::Argb ca = WithAlpha(look_.colour, va, fade_), cb = WithAlpha(look_.colour, vb, fade_);
    gfx::VertexPct* out = &(**vertices_)[size_t(section) * size_t(sides_) * kVerticesPerSide];
    storeWritten_ = true;
    for (int k = 0; k < sides_; ++k) {
        const int k2 = k + 1 == sides_ ? 0 : k + 1;
        // A segment drifts only in frames that build the section starting at it.
        a.ring[k] = a.ring[k] + a.velocity;
        // The texture wraps four times round the tube.
        const float u = float(k) / float(sides_) * 4, u2 = float(k + 1) / float(sides_) * 4;
        const Vec3 &a1 = a.ring[k], &a2 = a.ring[k2], &b1 = b.ring[k], &b2 = b.ring[k2];
        out[0] = {a1.x, a1.y, a1.z, ca, u, va};
        out[1] = {b1.x, b1.y, b1.z, cb, u, vb};
        out[2] = {a2.x, a2.y, a2.z, ca, u2, va};
        out[3] = {b1.x, b1.y, b1.z, cb, u, vb};
        out[4] = {b2.x, b2.y, b2.z, cb, u2, vb};
        out[5] = {a2.x, a2.y, a2.z, ca, u2, va};
        out += kVerticesPerSide;
    }
}

// ageing is 8 while the newest ring still grows, so segments with life 80 retire after 10 such
// frames; otherwise ageing is 1 a frame.
void CSmokeTrail::Advance(const CSmokeTrailView& view) {
    firstFeed_ = true;
    if (!created_) return;
    ringCount_ = 0;
    const int ageing = fade_ < 1 ? kFastAgeing : 1;
    if (tail_ == head_) {
        Empty();
        return;
    }
    // Retires dead segments from the oldest end; each new oldest segment's length leaves the total
    // and is zeroed, keeping the rule that the oldest segment has length 0.
    while (tail_ != head_ && segments_[size_t(tail_)].life <= 0) {
        segments_[size_t(tail_)].life = 0;
        tail_ = Next(tail_);
        if (tail_ == head_) break;
        totalLength_ -= segments_[size_t(tail_)].length;
        segments_[size_t(tail_)].length = 0;
    }
    if (tail_ == head_) {
        Empty();
        return;
    }
    if (Next(tail_) == head_) {  // a single segment makes no section
        CSmokeTrailSegment& only = segments_[size_t(tail_)];
        only.life -= ageing;
        for (int k = 0; k < sides_; ++k) only.ring[k] = only.ring[k] + only.velocity;
        return;
    }
    float v = kStartV;
    visible_ = false;
    previousX_ = previousY_ = 0;
    Visible(segments_[size_t(tail_)], view);
    // One section per visible pair; every segment but the newest ages here, and the newest ages
    // after the loop.
    for (int a = tail_; Next(a) != head_; a = Next(a)) {
        CSmokeTrailSegment& sa = segments_[size_t(a)];
        const CSmokeTrailSegment& sb = segments_[size_t(Next(a))];
        if (Visible(sb, view)) BuildSection(sa, sb, ringCount_++, v);
        v += sb.length;
        sa.life -= ageing;
    }
    segments_[size_t(Previous(head_))].life -= ageing;
}

// With dim set, the vertices are copied into scratch with dimmed colours, and nothing is drawn if
// scratch is too small; the stored vertices are not changed.
void CSmokeTrail::Draw(bool dim, std::span<gfx::VertexPct> scratch) const {
    if (!created_ || ringCount_ == 0) return;
    gfx::Device* device = RenderDevice();
    if (!device) return;
    std::span<const gfx::VertexPct> vertices = Vertices();
    if (dim) {
        if (scratch.size() < vertices.size()) return;
        for (size_t i = 0; i < vertices.size(); ++i) {
            scratch[i] = vertices[i];
            scratch[i].diffuse = Dimmed(vertices[i].diffuse);
        }
        vertices = scratch.first(vertices.size());
    }

    CDeviceStateScope scope(*device);
    gfx::RenderStates& s = device->States();
    s.alphaBlend = true;
    s.srcBlend = gfx::Blend::SrcAlpha;
    s.destBlend = gfx::Blend::One;
    s.zEnable = true;
    s.zWrite = false;
    s.alphaTest = true;
    s.alphaRef = 1;
    s.lighting = false;  // the vertex colour as it is, dimmed above for the glare pass
    ModulateTextureByDiffuse(device->Stage());
    device->SetTransform(gfx::TransformKind::World, gfx::Matrix{});
    device->SetTexture(TextureOf(look_.texture));
    device->DrawFromMemory(gfx::VertexFormat::PositionColorTex, gfx::Primitive::TriangleList, ringCount_ * sides_ * 2,
                           std::as_bytes(vertices));
}

// ---- the manager ----

bool CSmokeTrailManager::Create(bool enabled, int quality) {
    DestroyAll();
    enabled_ = enabled;
    if (!enabled) return false;
    // quality 0 gives 4 sides with the interval doubled, quality 1 gives 4 sides, and quality 2 or
    // more gives 8 sides.
    intervalFactor_ = quality != 0 ? 1 : 2;
    const int sides = quality < 2 ? 4 : 8;
    for (Slot& slot : slots_) {
        slot.trail = std::make_unique<CSmokeTrail>();
        slot.trail->Create(sides);
        slot.state = kIdle;
    }
    dimmed_.emplace();
    // loadedTextures_ records whether this manager loaded the group, so DestroyAll releases only a
    // group it loaded.
    if (!IsTextureGroupLoaded(kTextureGroup)) loadedTextures_ = LoadTextureArchive(kTextureGroup);
    return true;
}

// Hands out the lowest idle slot, resetting its trail and applying the preset; a slot without a
// trail is marked kNoTrail and skipped from then on. Returns -1 when disabled or when no slot is
// idle.
int CSmokeTrailManager::Start(int preset) {
    if (!enabled_) return -1;
    for (int i = 0; i < kSlots; ++i) {
        Slot& slot = slots_[size_t(i)];
        if (slot.state != kIdle) continue;
        if (!slot.trail) {
            slot.state = kNoTrail;
            continue;
        }
        slot.trail->Reset();
        slot.trail->ApplyPreset(SmokeTrailPreset(preset), intervalFactor_);
        slot.state = kActive;
        return i;
    }
    return -1;
}

bool CSmokeTrailManager::UpdateSlot(int slot, const Matrix& emitter, const Vec3& velocity, int frames) {
    if (!enabled_ || !InRange(slot)) return false;
    Slot& s = slots_[size_t(slot)];
    if (s.state == kActive && s.trail) s.trail->Feed(emitter, velocity, frames);
    return true;
}

void CSmokeTrailManager::RestartSlot(int slot) {
    if (!InRange(slot)) return;
    Slot& s = slots_[size_t(slot)];
    if (s.state == kActive && s.trail) s.trail->RequestRestart();
}

// Keeps the slots active with their presets and only empties the trails; ClearAll also returns
// them to idle.
void CSmokeTrailManager::ResetAll() {
    if (!enabled_) return;
    for (Slot& s : slots_)
        if (s.state == kActive && s.trail) s.trail->Reset();
}

void CSmokeTrailManager::ClearAll() {
    if (!enabled_) return;
    for (Slot& s : slots_) {
        if (s.state != kActive) continue;
        if (s.trail) s.trail->Reset();
        s.state = kIdle;
    }
}

// Skipped in the pause menu, so trails neither age nor drift there; without a device, the viewport
// is the whole screen with depth 0 to 1.
void CSmokeTrailManager::AdvanceAll() {
    if (!enabled_ || RaceInPauseMenu()) return;
    CSmokeTrailView view;
    const gfx::Device* device = RenderDevice();
    const gfx::Viewport vp = device ? device->GetViewport() : gfx::Viewport{0, 0, ScreenWidth, ScreenHeight, 0, 1};
    view.viewport = {float(vp.x), float(vp.y), float(vp.width), float(vp.height), vp.minZ, vp.maxZ};
    view.view = FrameCamera().view;
    view.projection = FrameCamera().projection;
    view.screenWidth = float(ScreenWidth);
    view.screenHeight = float(ScreenHeight);
    Advance(view);
}

void CSmokeTrailManager::Advance(const CSmokeTrailView& view) {
    if (!enabled_) return;
    for (Slot& s : slots_)
        if (s.state == kActive && s.trail) s.trail->Advance(view);
}

// dimmedWritten_ records that the shared scratch held vertices since the last renewal, so
// RenewVertexStores knows to replace it.
void CSmokeTrailManager::DrawAll(bool dim) {
    if (!enabled_) return;
    for (Slot& s : slots_)
        if (s.state == kActive && s.trail && dimmed_) {
            s.trail->Draw(dim, **dimmed_);
            dimmedWritten_ = dimmedWritten_ || (dim && s.trail->RingCount() > 0);
        }
}

void CSmokeTrailManager::RenewVertexStores() {
    for (Slot& s : slots_)
        if (s.trail) s.trail->RenewVertexStore();
    if (dimmed_ && dimmedWritten_) {
        dimmed_.reset();
        dimmed_.emplace();
    }
    dimmedWritten_ = false;
}

bool CSmokeTrailManager::AnyToDraw() const {
    if (!enabled_) return false;
    for (const Slot& s : slots_)
        if (s.state == kActive && s.trail && s.trail->Created() && s.trail->RingCount() > 0) return true;
    return false;
}

// Every slot becomes kNoTrail, so Start finds none until Create runs again, and enabled_ false
// stops the per-frame calls.
void CSmokeTrailManager::DestroyAll() {
    for (Slot& s : slots_) {
        s.trail.reset();
        s.state = kNoTrail;
    }
    dimmed_.reset();
    if (loadedTextures_) ReleaseTextureGroup(kTextureGroup);
    loadedTextures_ = false;
    enabled_ = false;
}

CSmokeTrailManager& GetSmokeTrailManager() {
    static CSmokeTrailManager manager;
    return manager;
}
