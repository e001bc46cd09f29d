/*
 * Keeps three fixed pools of camera-facing effect particles, each a slot array with a live count
 * and a draw-order array. Spawns take the first free slot, draw their starting values from the
 * effects' random stream, and give up when the pool is full. Update moves and ages live particles
 * and frees those past their lifetime. Draw sorts the live slots by the key left by the previous
 * draw, picks each one's animation frame, builds its world matrix on the matrix stack and queues
 * its part, recording a new key.
 */
#include "render/particle_pool.h"

#include <algorithm>
#include <cmath>

#include "core/game_random.h"
#include "render/matrix_stack.h"
#include "render/model_library.h"
#include "render/projection.h"
#include "render/render_queue.h"

namespace {

constexpr int kEffectsModel = 48;

template <int First, int Count>
constexpr std::array<uint32_t, Count> PartRange() {
    std::array<uint32_t, Count> parts{};
    // Handles for parts First to First + Count - 1: smoke 80 to 94, flashes 98 to 107.
    for (int i = 0; i < Count; ++i) parts[size_t(i)] = MakePartHandle(kEffectsModel, First + i);
    return parts;
}
constexpr auto kSmokePuff = PartRange<80, 15>();
constexpr auto kSparkFlash = PartRange<98, 10>();
constexpr uint32_t kBurstPart = MakePartHandle(kEffectsModel, 97);

// In fixed steps.
constexpr int kBurstLifetime = 30, kFlashLifetime = 10;
constexpr float kDebrisGrowth = 0.04f;  // drawn size per step of age

// A fresh value in [0, 1] from the effects' own stream (a particle never shifts the race's
// random numbers); each call draws one.
float R() { return float(EffectRand()) / float(kGameRandMax); }

CParticlePool g_bursts, g_debris, g_flashes;

}  // namespace

int ParticleFrame(int age, int frameCount, int lifetime) {
    if (lifetime <= 0 || frameCount <= 0) return 0;
    // The division truncates. For example, age 15 with 15 frames and lifetime 35 gives 225 / 35 =
    // 6. At age equal to the lifetime the result is the frame count, clamped to the last frame.
    return std::clamp(age * frameCount / lifetime, 0, frameCount - 1);
}

CParticle* CParticlePool::FreeSlot() {
    // A full pool returns null, and the spawn is dropped without a sign.
    for (CParticle& p : slots_)
        if (p.kind <= kFree) return &p;
    return nullptr;
}

void CParticlePool::SpawnBurst(const Matrix* parent, float spread) {
    CParticle* p = FreeSlot();
    if (!p) return;
    p->kind = kBurst;
    p->frames = nullptr;
    p->frameCount = 0;
    p->part = kBurstPart;
    p->parent = parent;
    // Each value draws its own random number, in the order written.
    p->position.x = 2 * R() - 1;
    p->position.y = 2 * R() - 1;
    p->position.z = 2 * R() - 1;
    // Drift covers plus or minus spread / 4 sideways; spread 4 gives -1 to 1. Forward drift is 0.8
    // to 1.2 and size 0 to 0.1.
    p->velocity.x = spread * R() * 0.5f - spread * 0.25f;
    p->velocity.y = spread * R() * 0.5f - spread * 0.25f;
    p->velocity.z = R() * 0.4f + 0.8f;
    p->baseSize = p->drawnSize = R() * 0.1f;
    p->age = 0;
    p->lifetime = kBurstLifetime;
    ++live_;
}

void CParticlePool::SpawnDebris(const Matrix* parent, const Vec3& direction) {
    // Draws one random number even when nothing spawns, and before a full pool is found.
    if (EffectRand() % 4 != 0) return;
    CParticle* p = FreeSlot();
    if (!p) return;
    p->kind = kDebris;
    p->frames = kSmokePuff.data();
    p->frameCount = int32_t(kSmokePuff.size());
    p->part = kSmokePuff[0];
    p->parent = parent;
    p->baseSize = p->drawnSize = R() * 0.5f + 1;
    p->position.x = 6 * R() - 3;
    p->position.y = 6 * R() - 3;
    p->position.z = 6 * R() - 3;
    Vec3 away{-direction.x, 0, -direction.z};
    Vec3Normalize(away);  // the zero vector when too short to have a direction
    p->velocity = away;
    p->velocity.x += R() * 0.4f - 0.2f;
    p->velocity.y += R() * 0.2f - 0.1f;
    p->velocity.z += R() * 0.4f - 0.2f;
    p->age = 0;
    // Truncation gives 30 to 39, and 40 only when R() returns exactly 1.
    p->lifetime = int32_t(R() * 10 + 30);
    ++live_;
}

void CParticlePool::SpawnFlash(const Matrix& matrix, float size) {
    CParticle* p = FreeSlot();
    if (!p) return;
    // Draw places a flash at this matrix as given; position, velocity and size play no part.
    p->world = matrix;
    p->kind = kFlash;
    p->frames = kSparkFlash.data();
    p->frameCount = int32_t(kSparkFlash.size());
    p->part = kSparkFlash[0];
    p->parent = nullptr;
    p->position = {};
    p->velocity = {};
    p->baseSize = p->drawnSize = size;
    p->age = 0;
    p->lifetime = kFlashLifetime;
    ++live_;
}

void CParticlePool::Update() {
    // Live particles sit anywhere in the slots; the walk ends at the last of them.
    int remaining = live_;
    for (CParticle& p : slots_) {
        if (remaining == 0) break;
        if (p.kind == kFree) continue;
        --remaining;
        // Uses the age before this step's increment, so at age 0 the drawn size is the base size.
        if (p.kind == kDebris) p.drawnSize = p.baseSize + kDebrisGrowth * float(p.age);
        p.position = p.position + p.velocity;
        ++p.age;
        // With a lifetime of 30, the particle is freed on its 31st step.
        if (p.age > p.lifetime) {
            p.kind = kFree;
            --live_;
        }
    }
}

void CParticlePool::Clear() {
    for (CParticle& p : slots_) p.kind = kFree;
    live_ = 0;
}

// Live slots by (key, index); keys that are not numbers go after every number.
void CParticlePool::SortLive() {
    int n = 0;
    for (int i = 0; i < kCapacity; ++i)
        if (slots_[size_t(i)].kind > kFree) order_[size_t(n++)] = uint16_t(i);
    std::sort(order_.begin(), order_.begin() + n, [this](uint16_t a, uint16_t b) {
        const float ka = slots_[a].sortKey, kb = slots_[b].sortKey;
        const bool na = std::isnan(ka), nb = std::isnan(kb);
        // Exactly one key is not a number, and that one goes last.
        if (na != nb) return nb;
        if (!na && ka != kb) return ka < kb;
        return a < b;
    });
    // Recounted from the slots, so Draw walks exactly the live ones.
    live_ = n;
}

void CParticlePool::Draw() {
    SortLive();
    const Matrix& billboard = FrameCamera().billboard;
    for (int i = 0; i < live_; ++i) {
        CParticle& p = slots_[order_[size_t(i)]];
        if (p.frames) p.part = p.frames[ParticleFrame(p.age, p.frameCount, p.lifetime)];
        if (p.kind == kFlash) {
            PushMatrix();
            LoadTopMatrix(p.world);
            QueueMesh(p.part);
            PopMatrix();
            continue;
        }
        // Attached: the offset in the parent's frame gives the world point, where the quad sits
        // unturned by the parent, scaled, then turned to face the camera.
        Vec3 at{};
        PushMatrix();
        // Without a parent the offset is already a world point.
        LoadTopMatrix(p.parent ? *p.parent : MatrixIdentity());
        TranslateTopByVector(p.position);
        // The top matrix applied to the origin gives the offset's world point.
        TransformPointByTop(at, {});
        PopMatrix();
        PushMatrix();
        TranslateTopByVector(at);
        ScaleTopUniform(p.drawnSize);
        StoreTopMatrix(p.world);
        PopMatrix();

        PushMatrix();
        LoadTopMatrix(p.world);
        MultiplyTopMatrix(billboard);
        QueueMesh(p.part);
        // This world point's z becomes the key for the next draw's sort.
        TransformPointByTop(p.worldPosition, {});
        p.sortKey = p.worldPosition.z;
        PopMatrix();
    }
}

CParticlePool& BurstParticles() { return g_bursts; }
CParticlePool& DebrisParticles() { return g_debris; }
CParticlePool& FlashParticles() { return g_flashes; }
