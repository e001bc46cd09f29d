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
