#pragma once
// The second stage of the local car's boost: small screen-space quads thrown outward from the middle
// of the screen while the display turns towards its negative. The longer the boost, the further the
// frame inverts the gamma lookup (from the counter), so the black quads show as bright streaks.
//
// One object, made at start-up: the race screen clears, updates and feeds it; the machine-select
// screen switches it on or off; the frame plays the gamma flash from its counter and draws the
// quads after the spark trails. Fixed storage; nothing allocates after Create. Main thread only.

#include <array>
#include <cstdint>
#include <span>

#include "platform/gfx_device.h"
#include "render/device_resources.h"

struct CScreenBurstQuad {
    float x, y;     // screen pixels
    float vx, vy;   // pixels per step
    float ax, ay;   // added to the velocity each step
    int32_t alpha;  // 0-255
    int32_t life;   // steps
};
static_assert(sizeof(CScreenBurstQuad) == 32);

class CScreenBurst {
public:
    static constexpr int kRingSize = 248;  // one slot always stays free
    static constexpr int kVerticesPerQuad = 6;
    static constexpr int kSpawnPerStep = 6;
    static constexpr int kLife = 40;

    // Empty; allowed is whether the device takes gamma ramps. False after its message box when the
    // vertex buffer cannot be made (without a render device the quads are kept, never drawn).
    bool Create(bool allowed);
    void Release();
    // Every quad, the counter and a pending gamma restore dropped (race start and end).
    void Clear();
    // Active when allowed and the quality preset is above 2 (machine select, with Down held).
    void UpdateEnabled();
    void SetActive(bool active) { active_ = active; }
    // While the boost's second stage runs: up to 6 new quads (fewer when the ring fills) and the
    // counter one higher. Nothing while inactive.
    void Spawn();
    // When the boost stops: quads and counter dropped at once, and the frame restores the gamma.
    void RequestReset();
    // One race step: every quad moves, speeds up and grows more opaque; spent ones retire.
    void Update();
    // Draws the quads from the read to the write index (spent ones included) while active.
    void Draw();

    // The quads' vertices into out (six a quad, oldest first); the number of quads written.
    int BuildVertices(std::span<gfx::VertexScreen> out) const;

    bool Allowed() const { return allowed_; }
    bool Active() const { return active_; }
    // Steps with spawning since the last reset: drives the gamma inversion.
    int Counter() const { return counter_; }
    bool RestorePending() const { return restorePending_; }
    void ClearRestorePending() { restorePending_ = false; }
    float HalfSize() const { return halfSize_; }
    int ReadIndex() const { return read_; }
    int WriteIndex() const { return write_; }
    int QuadCount() const { return (write_ - read_ + kRingSize) % kRingSize; }
    const CScreenBurstQuad& Quad(int index) const { return quads_.at(size_t(index)); }

private:
    bool Full() const { return (write_ + 1) % kRingSize == read_; }
    void SpawnOne();

    std::array<CScreenBurstQuad, kRingSize> quads_{};
    std::array<gfx::VertexScreen, size_t(kRingSize) * kVerticesPerQuad> vertices_{};
    UniqueDeviceObject<gfx::VertexBufferId> buffer_;
    bool allowed_ = false;
    bool active_ = false;
    bool restorePending_ = false;
    float halfSize_ = 2;
    int32_t write_ = 0;
    int32_t read_ = 0;
    int32_t counter_ = 0;
};

// The one object of the run; null outside its lifetime.
CScreenBurst* ScreenBurst();
// Start-up, after the gamma ramp (whose support it takes); false after its message box.
bool CreateScreenBurst();
void ReleaseScreenBurst();
