#include "screens/race/race_effects.h"

#include <cmath>

#include "core/game_random.h"
#include "core/scene_state.h"
#include "race/course_data.h"
#include "race/course_queries.h"
#include "render/gamma_ramp.h"
#include "render/particle_pool.h"
#include "render/post_effects.h"
#include "render/projection.h"
#include "render/screen_burst.h"
#include "render/smoke_trail.h"
#include "render/spark_trails.h"

namespace {

// The sparks bounce on the ground of the course being raced (the set-up's course, which the attract
// demo changes to its replay's course after the race screen has armed the sparks).
class CCourseGround final : public CGroundQuery {
public:
    bool GroundHeight(const Vec3& point, float& height) const override {
        Vec3 normal{};
        return QueryGroundHeight(GetCourseData(SceneState().race.course), point, height, normal) == kGroundFound;
    }
};

CCourseGround g_ground;

// A value in [0, 1) from the effects' own stream, so effects never shift the race's draws.
float EffectUnit() { return float(EffectRand()) / float(kGameRandMax + 1); }

}  // namespace

void ClearScreenBurst() {
    CScreenBurst* burst = ScreenBurst();
    if (!burst) return;
    const bool gammaChanged = burst->Counter() > 0 || burst->RestorePending();
    burst->Clear();
    if (CGammaRamp* ramp = GammaRamp(); ramp && gammaChanged) ramp->Apply();
}

void EnableSparkTrails(bool on) {
    CSparkTrails* sparks = SparkTrails();
    if (!sparks) return;
    sparks->SetGroundQuery(on ? &g_ground : nullptr);
    sparks->SetArmed(on);
}

void ResetSparkTrails() {
    if (CSparkTrails* sparks = SparkTrails()) sparks->Reset();
}

void ResetSmokeTrails() { GetSmokeTrailManager().ResetAll(); }
void ClearSmokeTrails() { GetSmokeTrailManager().ClearAll(); }

void ClearParticlePools() {
    for (CParticlePool* pool : {&BurstParticles(), &DebrisParticles(), &FlashParticles()}) pool->Clear();
}

void StepScreenBurst(bool spawn) {
    CScreenBurst* burst = ScreenBurst();
    if (!burst || !burst->Active()) return;
    burst->Update();
    if (spawn)
        burst->Spawn();
    else
        burst->RequestReset();
}

void RequestScreenBurstReset() {
    if (CScreenBurst* burst = ScreenBurst()) burst->RequestReset();
}

void StartAfterImageBlur(int strength) {
    if (CPostEffects* post = PostEffects()) post->StartBlur(float(strength));
}
void TickAfterImageBlur() {
    if (CPostEffects* post = PostEffects()) post->TickBlur();
}
void StopAfterImageBlur() {
    if (CPostEffects* post = PostEffects()) post->StopBlur();
}

void UpdateParticlePools() {
    for (CParticlePool* pool : {&BurstParticles(), &DebrisParticles(), &FlashParticles()}) pool->Update();
}

void DrawParticlePools() {
    for (CParticlePool* pool : {&BurstParticles(), &DebrisParticles(), &FlashParticles()}) pool->Draw();
}

int StartSmokeTrail(int kind) { return GetSmokeTrailManager().Start(kind); }

void EmitTyreSmoke(const Matrix* wheel, const Vec3& direction) { DebrisParticles().SpawnDebris(wheel, direction); }

void SpawnSpark(const Vec3& position, float direction, float size) {
    // The flash faces the camera at the spark point, turned about the view axis by the direction.
    Matrix flash = MatrixRotationZ(direction) * FrameCamera().billboard;
    flash.m[3][0] = position.x;
    flash.m[3][1] = position.y;
    flash.m[3][2] = position.z;
    FlashParticles().SpawnFlash(flash, size);
}

void SpawnSparkSegments(const Vec3& position, int count) {
    // Thrown in random directions: sideways up to 3 units a step, upwards 0.3 to 1.5.
    for (int i = 0; i < count; ++i) {
        const float angle = EffectUnit() * 6.2831853f;
        const float speed = 0.5f + 2.5f * EffectUnit();
        const Vec3 velocity{std::cos(angle) * speed, 0.3f + 1.2f * EffectUnit(), std::sin(angle) * speed};
        if (CSparkTrails* sparks = SparkTrails()) sparks->Emit(position, velocity);
    }
}

void SpawnFlameBurst(const Matrix* nozzle, float spread) { BurstParticles().SpawnBurst(nozzle, spread); }
