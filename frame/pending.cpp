#include "frame/pending.h"

// Stand-ins for systems not built yet: see pending.h.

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

void ResetCamera() {}
void ApplyCameraTransforms() {}
void UpdateCamera() {}

void ResetNetPlayerTable() {}
void ClosePeerSession() {}
bool CreateChatInput() { return true; }
void DestroyChatInput() {}
