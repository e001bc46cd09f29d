#pragma once
// Graphics effects that are not built yet. Each is an honest no-op that reports success, so the
// start-up road, the main loop and the shutdown already call them in their final order. When an
// effect is built, its declarations move to its own header and its stand-ins leave this file.

void CreateSmokeTrails(bool on, int quality);
void ReleaseSmokeTrails();
bool CreateScreenBurst();
void ReleaseScreenBurst();
bool CreateSparkTrails();
void ReleaseSparkTrails();
void SparkTrailsBeginStep();
void SparkTrailsUpdate();
void SparkTrailsEndStep();
bool CreateSmokeEffects();
void ReleaseSmokeEffects();
void AdvanceSmokeTrails();

// What the race screen and its cars ask of the effects.
struct Vec3;
void ClearScreenBurst();                  // also puts back a gamma change the burst holds
void StepScreenBurst(bool spawn);         // when active: update, then spawn or ask for a reset
void RequestScreenBurstReset();
void StartAfterImageBlur(int strength);
void TickAfterImageBlur();
void StopAfterImageBlur();
void EnableSparkTrails(bool on);
void ResetSparkTrails();
void ResetSmokeTrails();
void ClearSmokeTrails();
void UpdateParticlePools();
void DrawParticlePools();
void ClearParticlePools();
void SetFullscreenQuadAlpha(float alpha);
int StartSmokeTrail(int kind);            // a trail handle, or -1
void EmitTyreSmoke(const Vec3& position);
void SpawnSpark(const Vec3& position, float direction, float size);
void SpawnSparkSegments(const Vec3& position, int count);
void SpawnFlameBurst(const Vec3& position, float size);
