#pragma once
// Camera-facing effect particles of the race: flame bursts that cling to a car, smoke puffs that
// drift away from it and short spark flashes. Each particle is a part of the effects model (model
// 48) queued into the render queue with a world matrix built on the matrix stack.
//
// Three static pools, one per kind: the car physics spawns into them, the race step advances them
// once per fixed step and the race screen's draw queues them once per frame (bursts, debris,
// flashes). Fixed storage; nothing allocates. Main thread only.

#include <array>
#include <cstdint>

#include "core/math.h"

struct CParticle {
    int32_t kind;             // CParticlePool::Kind; live when above 0
    const uint32_t* frames;   // the kind's animation frames (part handles); bursts have none
    int32_t frameCount;
    uint32_t part;            // the part handle queued for this slot
    Vec3 position;            // offset in the parent's frame (bursts, debris); zero for flashes
    Vec3 velocity;            // added to the position once per step
    float baseSize;
    float drawnSize;          // uniform scale of the quad
    int32_t age;              // steps since spawn
    int32_t lifetime;         // steps; the slot is freed when the age passes it
    Matrix world;             // the placement last built for drawing; for flashes the spawn matrix
    const Matrix* parent;     // the caller's matrix bursts and debris follow, read at every draw
    Vec3 worldPosition;       // recorded at the last draw
    float sortKey;            // z of the world position at the last draw
};

class CParticlePool {
public:
    static constexpr int kCapacity = 2048;
    enum Kind : int32_t { kFree = 0, kBurst = 2, kDebris = 4, kFlash = 6 };

    // A flame burst following parent (a matrix that outlives the particle); spread widens its
    // sideways drift (callers pass 1 and 4). 30 steps.
    void SpawnBurst(const Matrix* parent, float spread);
    // One call in four spawns a smoke puff following parent, drifting against direction (x, z).
    // 30 to 40 steps.
    void SpawnDebris(const Matrix* parent, const Vec3& direction);
    // A spark flash drawn at the given matrix (size is kept, not drawn). 10 steps.
    void SpawnFlash(const Matrix& matrix, float size);

    // One fixed step: debris grows, everything moves and ages; a particle older than its lifetime
    // is freed (a lifetime of L shows ages 0 to L).
    void Update();
    // Queues every live particle, in ascending order of the sort key of the previous draw (ties
    // and keys that are not numbers by slot index, the latter last).
    void Draw();
    void Clear();

    int LiveCount() const { return live_; }
    const CParticle& Slot(int index) const { return slots_.at(size_t(index)); }

private:
    CParticle* FreeSlot();
    void SortLive();

    std::array<CParticle, kCapacity> slots_{};
    std::array<uint16_t, kCapacity> order_{};  // slot indices in drawing order
    int32_t live_ = 0;
};

// The three pools of the race, drawn in this order.
CParticlePool& BurstParticles();
CParticlePool& DebrisParticles();
CParticlePool& FlashParticles();

// The particle's animation frame at its age: age x frames / lifetime, at most the last frame.
int ParticleFrame(int age, int frameCount, int lifetime);
