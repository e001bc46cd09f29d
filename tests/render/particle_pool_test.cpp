// The particle pools: animation frames by age, lifetimes, the pool's cap, bursts' spread, particles
// following their parent, and the drawing order by the key of the previous draw.

#include "render/particle_pool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "core/game_random.h"
#include "render/model_library.h"
#include "render/projection.h"
#include "render/render_queue.h"
#include "tests/render/render_test_scene.h"

namespace {

constexpr int kEffectsBucket = 14;  // the effects model's draw type

// Pools are large: each test takes its own from the heap.
std::unique_ptr<CParticlePool> NewPool() { return std::make_unique<CParticlePool>(); }

// Returns the position of the index-th matrix queued in the effects bucket, read from the
// translation in the matrix's fourth row.
Vec3 QueuedAt(int index) {
    const Matrix& m = DrawBucketMatrix(kEffectsBucket, index);
    return {m.m[3][0], m.m[3][1], m.m[3][2]};
}

TEST(ParticleFrame, FollowsAgeOverLifetimeAndStopsAtTheLastFrame) {
    struct Case {
        int age, frames, lifetime, frame;
    };
    // The cases fit age × frames / lifetime rounded down and capped at frames − 1. For example, 27
    // × 15 / 30 = 13.5 gives 13, 30 × 15 / 30 = 15 is capped at 14, and a lifetime of 0 gives
    // frame 0.
    const Case kCases[] = {
        {0, 15, 30, 0},  {1, 15, 30, 0},  {2, 15, 30, 1},  {27, 15, 30, 13}, {28, 15, 30, 14},
        {30, 15, 30, 14}, {9, 10, 10, 9}, {10, 10, 10, 9}, {5, 15, 0, 0},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(ParticleFrame(c.age, c.frames, c.lifetime), c.frame)
            << "age " << c.age << " of " << c.lifetime << " with " << c.frames << " frames";
}

TEST(ParticlePool, ALifetimeOfLShowsAgesZeroToLAndIsFreedAfterLPlusOneSteps) {
    auto pool = NewPool();
    const Matrix parent = MatrixIdentity();
    // The burst is given a pointer to parent and the flash a matrix value; the slots below show
    // the burst living 30 steps and the flash 10.
    pool->SpawnBurst(&parent, 1.0f);
    pool->SpawnFlash(MatrixIdentity(), 0.45f);
    ASSERT_EQ(pool->LiveCount(), 2);
    EXPECT_EQ(pool->Slot(0).lifetime, 30);
    EXPECT_EQ(pool->Slot(1).lifetime, 10);
    // A particle of lifetime L stays live through update L and is freed by update L + 1, so the
    // flash goes after update 11 and the burst after update 31.
    for (int step = 1; step <= 31; ++step) {
        pool->Update();
        const int expected = (step <= 10 ? 1 : 0) + (step <= 30 ? 1 : 0);
        ASSERT_EQ(pool->LiveCount(), expected) << "after update " << step;
    }
}

TEST(ParticlePool, ParticlesBehindFreedSlotsAndInTheLastSlotAgeOnEveryUpdate) {
    auto pool = NewPool();
    const Matrix parent = MatrixIdentity();
    pool->SpawnFlash(MatrixIdentity(), 0.45f);  // slot 0, freed after 11 updates
    pool->SpawnBurst(&parent, 1.0f);             // slot 1
    // Eleven updates free the flash in slot 0 while the burst in slot 1 keeps ageing.
    for (int step = 0; step < 11; ++step) pool->Update();
    ASSERT_EQ(pool->Slot(0).kind, CParticlePool::kFree);
    const Vec3 at = pool->Slot(1).position;
    pool->Update();
    // Twelve updates give age 12, so a freed slot ahead of the burst does not stop the update from
    // reaching it.
    EXPECT_EQ(pool->Slot(1).age, 12);
    // Each update moves a particle by its velocity once.
    EXPECT_FLOAT_EQ(pool->Slot(1).position.z, at.z + pool->Slot(1).velocity.z);

    pool->Clear();
    // Filling every slot puts a flash in the last one, kCapacity − 1.
    for (int i = 0; i < CParticlePool::kCapacity; ++i) pool->SpawnFlash(MatrixIdentity(), 0.4f);
    for (int step = 0; step < 11; ++step) pool->Update();
    // The last slot ages and is freed like any other slot.
    EXPECT_EQ(pool->Slot(CParticlePool::kCapacity - 1).age, 11);
    EXPECT_EQ(pool->Slot(CParticlePool::kCapacity - 1).kind, CParticlePool::kFree);
    EXPECT_EQ(pool->LiveCount(), 0);
}

TEST(ParticlePool, DebrisSpawnsOneCallInFourLivesThirtyToFortyStepsAndGrows) {
    // A fixed seed makes the one-in-four spawns and their lifetimes repeat from run to run.
    GameSrand(11);
    auto pool = NewPool();
    const Matrix parent = MatrixIdentity();
    // 400 calls at one in four give about 100 particles; the bounds allow for the random spread.
    for (int i = 0; i < 400; ++i) pool->SpawnDebris(&parent, {1, 0, 0});
    EXPECT_GT(pool->LiveCount(), 60);
    EXPECT_LT(pool->LiveCount(), 140);
    for (int i = 0; i < pool->LiveCount(); ++i) {
        const CParticle& p = pool->Slot(i);
        EXPECT_GE(p.lifetime, 30);
        EXPECT_LE(p.lifetime, 40);
        // The direction given is +x, and each particle drifts along −x by more than 0.79 a step.
        EXPECT_LT(p.velocity.x, -0.79f) << "drifts against the direction";
    }
    // first refers to slot 0, so after the updates it shows the values they left there.
    const CParticle& first = pool->Slot(0);
    const float base = first.baseSize;
    pool->Update();
    pool->Update();
    EXPECT_FLOAT_EQ(first.drawnSize, base + 0.04f) << "size before the second step's ageing";
}

TEST(ParticlePool, AFullPoolDropsFurtherSpawns) {
    auto pool = NewPool();
    // The five spawns past the capacity are dropped and the live count stays at the cap.
    for (int i = 0; i < CParticlePool::kCapacity + 5; ++i) pool->SpawnFlash(MatrixIdentity(), 0.4f);
    EXPECT_EQ(pool->LiveCount(), CParticlePool::kCapacity);
    pool->Clear();
    EXPECT_EQ(pool->LiveCount(), 0);
}

TEST(ParticlePool, WiderSpreadDriftsFurtherSidewaysButNotForward) {
    auto narrow = NewPool(), wide = NewPool();
    const Matrix parent = MatrixIdentity();
    // Both pools draw the same random numbers, so their velocities differ only by the spread.
    GameSrand(5);
    narrow->SpawnBurst(&parent, 1.0f);
    GameSrand(5);
    wide->SpawnBurst(&parent, 4.0f);
    const Vec3 a = narrow->Slot(0).velocity, b = wide->Slot(0).velocity;
    // The spread scales only the sideways x and y, while the forward z stays the same and is at
    // least 0.8.
    EXPECT_FLOAT_EQ(b.x, 4 * a.x);
    EXPECT_FLOAT_EQ(b.y, 4 * a.y);
    EXPECT_FLOAT_EQ(b.z, a.z);
    EXPECT_GE(a.z, 0.8f);
}

// Model 48 holds the particle quads, and an identity billboard means the queued matrices carry
// only size and position.
class ParticleDrawTest : public RenderScene {
protected:
    void SetUp() override {
        LoadModels({48});
        FrameCamera().billboard = MatrixIdentity();
    }
};

TEST_F(ParticleDrawTest, AttachedParticlesMoveWithTheirParent) {
    auto pool = NewPool();
    Matrix car = MatrixTranslation(100, 0, 50);
    // The burst holds a pointer to car, so moving car moves the particle at its next draw.
    pool->SpawnBurst(&car, 1.0f);
    pool->Draw();
    ASSERT_EQ(DrawBucketCount(kEffectsBucket), 1);
    const Vec3 before = QueuedAt(0);
    // Empties the queues so that index 0 below is this frame's particle.
    EndFrameQueues();
    car = MatrixTranslation(130, -4, 50);
    pool->Draw();
    const Vec3 after = QueuedAt(0);
    // The car moved by (30, −4, 0), and the particle moved by exactly the same amount.
    EXPECT_FLOAT_EQ(after.x - before.x, 30);
    EXPECT_FLOAT_EQ(after.y - before.y, -4);
    EXPECT_FLOAT_EQ(after.z - before.z, 0);
    // A burst draws part 97 of model 48.
    EXPECT_EQ(DrawBucketPart(kEffectsBucket, 0), MakePartHandle(48, 97));
}

TEST_F(ParticleDrawTest, DrawsInOrderOfLastKeysWithTiesByIndexAndUnorderedKeysLast) {
    auto pool = NewPool();
    // Bursts whose parents' depths give the keys of the first draw (each within 1 of it), then
    // two new flashes, which keep the key their slot had: 0 in a fresh pool.
    const float kNan = std::numeric_limits<float>::quiet_NaN();
    const Matrix parents[] = {MatrixTranslation(0, 0, 5), MatrixTranslation(10, 0, kNan),
                              MatrixTranslation(20, 0, 2.0e6f), MatrixTranslation(30, 0, -3)};
    // The first draw's keys come from the parents' depths: 5, NaN, 2e6 and −3.
    for (const Matrix& m : parents) pool->SpawnBurst(&m, 1.0f);
    pool->Draw();
    EndFrameQueues();
    // These flashes land in slots 4 and 5, whose key in a fresh pool is 0.
    pool->SpawnFlash(MatrixTranslation(40, 0, 0), 0.4f);
    pool->SpawnFlash(MatrixTranslation(50, 0, 0), 0.4f);
    pool->Draw();
    ASSERT_EQ(DrawBucketCount(kEffectsBucket), 6) << "every particle once";
    // Slots by x / 10: the -3 burst, the two flashes at 0 by slot, 5, 2e6, and the key that is no number.
    const int expected[] = {3, 4, 5, 0, 2};
    // Particles sit within 1 of their parents, so a margin of 1.5 still tells slots that are 10
    // apart from each other.
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(QueuedAt(i).x, float(expected[i]) * 10, 1.5f) << "draw " << i;
    EXPECT_TRUE(std::isnan(QueuedAt(5).z)) << "the burst whose key is no number comes last";
}

TEST_F(ParticleDrawTest, BurstsAndDebrisTurnToTheCameraWhileFlashesKeepTheirMatrix) {
    // A camera turned about two axes: its billboard is the view's inverse rotation.
    const Matrix billboard = MatrixRotationX(-0.4f) * MatrixRotationY(0.7f);
    FrameCamera().billboard = billboard;
    auto pool = NewPool();
    const Matrix car = MatrixRotationY(1.2f) * MatrixTranslation(100, 20, 50);
    pool->SpawnBurst(&car, 1.0f);
    // One debris call in four spawns.
    for (int i = 0; i < 64 && pool->LiveCount() < 2; ++i) pool->SpawnDebris(&car, {0, 0, 1});
    const Matrix flash = MatrixRotationZ(0.3f) * MatrixTranslation(-40, 5, 9);
    pool->SpawnFlash(flash, 0.45f);
    ASSERT_EQ(pool->LiveCount(), 3);
    pool->Draw();
    ASSERT_EQ(DrawBucketCount(kEffectsBucket), 3);
    for (int i = 0; i < 3; ++i) {
        const CParticle& p = pool->Slot(i);
        const Matrix& queued = DrawBucketMatrix(kEffectsBucket, i);  // fresh keys: drawn by slot
        if (p.kind == CParticlePool::kFlash) {
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(queued.m[r][c], flash.m[r][c]) << r << "," << c;
            continue;
        }
        // The particle's point on the car, the quad turned as the camera is and scaled by its size.
        const Vec3 at = Vec3TransformCoord(p.position, car);
        // Row-vector order: the billboard turns the quad, the scale sizes it, and the translation
        // moves it to the particle's point on the car.
        const Matrix expected = billboard * MatrixScaling(p.drawnSize, p.drawnSize, p.drawnSize) *
                                MatrixTranslation(at.x, at.y, at.z);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) EXPECT_NEAR(queued.m[r][c], expected.m[r][c], 1e-4f) << "slot " << i << " " << r << "," << c;
        // The drawn point's depth becomes the key that orders the next draw.
        EXPECT_FLOAT_EQ(p.sortKey, at.z) << "the key is the depth of the drawn point";
    }
}

TEST_F(ParticleDrawTest, FramesAdvanceWithAgeAndAClearedPoolQueuesNothing) {
    auto pool = NewPool();
    pool->SpawnFlash(MatrixTranslation(1, 2, 3), 0.4f);
    // Five updates bring the flash to frame 5.
    for (int i = 0; i < 5; ++i) pool->Update();
    pool->Draw();
    ASSERT_EQ(DrawBucketCount(kEffectsBucket), 1);
    // Flash frames are consecutive parts from 98, so frame 5 is part 103.
    EXPECT_EQ(DrawBucketPart(kEffectsBucket, 0), MakePartHandle(48, 98 + 5));
    EXPECT_FLOAT_EQ(QueuedAt(0).z, 3) << "a flash stays at the matrix it was given";
    EndFrameQueues();
    // A cleared pool has no live slots and queues no matrix.
    pool->Clear();
    pool->Draw();
    EXPECT_EQ(DrawBucketCount(kEffectsBucket), 0);
}

}  // namespace
