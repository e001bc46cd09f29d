#pragma once
// Tube-shaped exhaust trails behind boosting cars. A trail is a ring of up to 180 cross-sections
// (segments), each a ring of 4 or 8 points round the emitter; consecutive rings are joined into a
// textured, additively blended tube that fades in from its old end.
//
// One manager owns 32 trails. The renderer creates them at start-up with the quality of the effect
// options; the car physics takes a trail for a car (Start); the car drawing feeds its emitter every
// frame (UpdateSlot); the main loop ages every trail once a frame, before the frame is drawn
// (AdvanceAll); the render queue draws them after draw type 14 and again, dimmed, in the glare
// pass. The race screen resets them on entering and leaving a race.
//
// Storage is made at creation; feeding, ageing and drawing never allocate. The tubes are drawn
// from memory through the device's stream: a trail holds no buffer of its own, and its vertex store
// (zero pages from the system) becomes resident only as far as its sections reach. Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/gfx_device.h"
#include "core/math.h"
#include "core/zeroed_block.h"

struct CSmokeTrailSegment {
    Vec3 ring[8];     // world positions of the ring points (the first 4 with 4 sides)
    Vec3 velocity;    // added to the ring points in frames that build the section starting here
    float length;     // from the previous segment's ring point 2 to this one's (0 for the oldest)
    int32_t life;     // frames left; dropped at the old end at 0 or less
};

// A row of the trail looks: how often a new segment starts and how it looks.
struct CSmokeTrailPreset {
    int32_t interval;       // feeds between new segments
    int32_t life;           // frames a segment lives
    float radius;
    float velocityScale;    // factor on the emitter velocity
    gfx::Argb colour;
    uint32_t texture;       // texture handle, 0 = none
};
// Preset 0-14; any other index gives a white, untextured trail living 40 frames.
const CSmokeTrailPreset& SmokeTrailPreset(int index);

// What an advance projects segments with, to leave out sections that are off screen.
struct CSmokeTrailView {
    Viewport viewport;
    Matrix view = MatrixIdentity();
    Matrix projection = MatrixIdentity();
    float screenWidth = 640, screenHeight = 480;
};

class CSmokeTrail {
public:
    static constexpr int kCapacity = 180;
    static constexpr int kMaxSides = 8;
    static constexpr int kVerticesPerSide = 6;
    // The vertices of every section of a full ring at the most sides.
    using VertexStore = std::array<gfx::VertexPct, size_t(kCapacity) * kMaxSides * kVerticesPerSide>;
    static constexpr float kDimFactor = 0.05f;  // colour of the glare pass's dim drawing

    // The segment ring and vertex store for 4 or 8 sides.
    void Create(int sides);
    void Release();
    // Empty, emit counter -1; the next feed starts a segment.
    void Reset();
    // A fresh zeroed vertex store in place of one the trail has written; nothing when unwritten.
    void RenewVertexStore();
    // The preset's look; the emit interval times intervalFactor.
    void ApplyPreset(const CSmokeTrailPreset& preset, int intervalFactor);
    // The next feed discards every segment and starts afresh.
    void RequestRestart() { restartRequested_ = true; }

    // The emitter's placement this frame, its velocity and how many frames it has emitted (the
    // first 20 frames grow the ring). The first feed after an advance starts a segment when the
    // emit counter asks for one; other feeds move the newest segment.
    void Feed(const Matrix& emitter, const Vec3& velocity, int frames);
    // Once a frame: drops dead segments, ages the rest and builds the tube sections whose far
    // segment is on screen into the vertex copy.
    void Advance(const CSmokeTrailView& view);
    // Draws the sections the last advance built; dim draws them at kDimFactor of their colour.
    // scratch holds at least a full trail's vertices (for the dimmed copy).
    void Draw(bool dim, std::span<gfx::VertexPct> scratch) const;

    bool Created() const { return created_; }
    int Sides() const { return sides_; }
    int Head() const { return head_; }
    int Tail() const { return tail_; }
    int RingCount() const { return ringCount_; }
    int EmitCounter() const { return emitCounter_; }
    float TotalLength() const { return totalLength_; }
    float Fade() const { return fade_; }
    const CSmokeTrailPreset& Look() const { return look_; }
    const CSmokeTrailSegment& Segment(int index) const { return segments_.at(size_t(index)); }
    // The vertices of the sections the last advance built.
    std::span<const gfx::VertexPct> Vertices() const {
        if (!vertices_) return {};
        return {(*vertices_)->data(), size_t(ringCount_) * size_t(sides_) * kVerticesPerSide};
    }

private:
    static int Next(int i) { return i == kCapacity - 1 ? 0 : i + 1; }
    static int Previous(int i) { return i == 0 ? kCapacity - 1 : i - 1; }
    bool Full() const { return Next(head_) == tail_; }
    void Empty();
    bool Visible(const CSmokeTrailSegment& segment, const CSmokeTrailView& view);
    void BuildSection(CSmokeTrailSegment& a, const CSmokeTrailSegment& b, int section, float v);

    std::optional<ZeroedBlock<VertexStore>> vertices_;
    std::vector<CSmokeTrailSegment> segments_;
    CSmokeTrailPreset look_ = SmokeTrailPreset(-1);
    int32_t sides_ = 8;
    int32_t emitCounter_ = -1;
    int32_t ringCount_ = 0;
    int32_t head_ = 0;  // where the next new segment goes
    int32_t tail_ = 0;  // the oldest live segment
    float totalLength_ = 0;
    float fade_ = 0;
    bool restartRequested_ = false;
    bool created_ = false;
    bool firstFeed_ = true;  // the next feed is the first since the last advance
    bool storeWritten_ = false;  // the vertex store has had sections built into it
    // Visibility of the section being built, and the previous segment's screen point.
    bool visible_ = false;
    float previousX_ = 0, previousY_ = 0;
};

class CSmokeTrailManager {
public:
    static constexpr int kSlots = 32;
    enum SlotState : int32_t { kNoTrail = 0, kIdle = 1, kActive = 2 };
    // Group 55 holds the trails' textures.
    static constexpr int kTextureGroup = 55;

    // Makes the 32 trails when enabled (4 sides below quality 2, else 8; quality 0 doubles every
    // emit interval) and loads their texture group; false when not enabled.
    bool Create(bool enabled, int quality);
    // The first idle slot becomes active with a fresh trail of the preset; -1 when disabled or
    // no slot is idle.
    int Start(int preset);
    // Feeds the slot's trail when it is active; false when disabled or the slot is not 0-31.
    bool UpdateSlot(int slot, const Matrix& emitter, const Vec3& velocity, int frames);
    // The active slot's trail starts afresh at its next feed.
    void RestartSlot(int slot);
    // The car stopped emitting: the trail left behind fades out, and the next feed starts a new one.
    void StopSlot(int slot) { RestartSlot(slot); }
    bool IsEnabled() const { return enabled_; }
    // Empties every active trail; ClearAll also makes their slots idle.
    void ResetAll();
    void ClearAll();
    // Once a frame before it is drawn, with the camera of the frame; nothing while disabled or
    // while the race is in its pause menu.
    void AdvanceAll();
    void Advance(const CSmokeTrailView& view);
    // Every active trail; dim in the glare pass.
    void DrawAll(bool dim);
    // Whether DrawAll would draw anything: enabled, with an active trail that built sections.
    bool AnyToDraw() const;
    // Every trail released; disabled.
    void DestroyAll();
    // Between races: the vertex stores the last race wrote are given back for fresh zeroed ones,
    // so that the pages its tubes reached are not kept through the menus.
    void RenewVertexStores();

    SlotState StateOf(int slot) const { return InRange(slot) ? slots_[size_t(slot)].state : kNoTrail; }
    const CSmokeTrail* Trail(int slot) const { return InRange(slot) ? slots_[size_t(slot)].trail.get() : nullptr; }

private:
    struct Slot {
        std::unique_ptr<CSmokeTrail> trail;
        SlotState state = kNoTrail;
    };
    static bool InRange(int slot) { return slot >= 0 && slot < kSlots; }

    std::array<Slot, kSlots> slots_;
    std::optional<ZeroedBlock<CSmokeTrail::VertexStore>> dimmed_;  // one trail's vertices, for the dim drawing
    bool dimmedWritten_ = false;
    bool enabled_ = false;
    bool loadedTextures_ = false;
    int32_t intervalFactor_ = 1;
};

// The one manager, made on first use.
CSmokeTrailManager& GetSmokeTrailManager();
