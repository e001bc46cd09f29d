/*
 * Every function returns at once and keeps no state. Each creation function that returns bool
 * reports true so start-up carries on, and StartSmokeTrail returns -1, the value its header gives
 * when there is no trail handle.
 */
#include "render/pending_effects.h"

// Stand-ins for effects not built yet: see pending_effects.h.

void CreateSmokeTrails(bool, int) {}
void ReleaseSmokeTrails() {}
bool CreateScreenBurst() { return true; }
void ReleaseScreenBurst() {}
bool CreateSparkTrails() { return true; }
void ReleaseSparkTrails() {}
void SparkTrailsBeginStep() {}
void SparkTrailsUpdate() {}
void SparkTrailsEndStep() {}
bool CreateSmokeEffects() { return true; }
void ReleaseSmokeEffects() {}
void AdvanceSmokeTrails() {}

void ClearScreenBurst() {}
void StepScreenBurst(bool) {}
void RequestScreenBurstReset() {}
void StartAfterImageBlur(int) {}
void TickAfterImageBlur() {}
void StopAfterImageBlur() {}
void EnableSparkTrails(bool) {}
void ResetSparkTrails() {}
void ResetSmokeTrails() {}
void ClearSmokeTrails() {}
void UpdateParticlePools() {}
void DrawParticlePools() {}
void ClearParticlePools() {}
void SetFullscreenQuadAlpha(float) {}
int StartSmokeTrail(int) { return -1; }
void EmitTyreSmoke(const Vec3&) {}
void SpawnSpark(const Vec3&, float, float) {}
void SpawnSparkSegments(const Vec3&, int) {}
void SpawnFlameBurst(const Vec3&, float) {}
