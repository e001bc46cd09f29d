#pragma once
// What the race screen and its cars ask of the graphics effects: one place that turns race events
// into calls on the particle pools, the spark and smoke trails, the after-image and the screen
// burst. Every call does nothing when its effect object does not exist (headless tests).

#include "core/math.h"

// Race start and end.
void ClearScreenBurst();                  // also puts back a gamma change the burst holds
void EnableSparkTrails(bool on);          // arms the sparks on the raced course's ground, or disarms
void ResetSparkTrails();
void ResetSmokeTrails();
void ClearSmokeTrails();
void ClearParticlePools();

// Each race step.
void StepScreenBurst(bool spawn);         // when active: update, then spawn or ask for a reset
void RequestScreenBurstReset();
void StartAfterImageBlur(int strength);
void TickAfterImageBlur();
void StopAfterImageBlur();
void UpdateParticlePools();

// Each frame.
void DrawParticlePools();

// The cars' effects (through the race hooks).
int StartSmokeTrail(int kind);            // a trail handle, or -1
void EmitTyreSmoke(const Matrix* wheel, const Vec3& direction);
void SpawnSpark(const Vec3& position, float direction, float size);
void SpawnSparkSegments(const Vec3& position, int count);
void SpawnFlameBurst(const Matrix* nozzle, float spread);
