#include "frame/pending.h"

// Stand-ins for systems not built yet: see pending.h.

void ClearDrawQueues() {}
void CreateSmokeTrails(bool, int) {}
void ReleaseSmokeTrails() {}
int CreateSpriteLayer() { return 0; }
void ReleaseSpriteLayer() {}
void SetGammaLevel(int) {}
void SetPostGlareMode(int) {}
void ApplyPostEffectOptions() {}
bool CreateFontGroupRenderers() { return true; }
void ReleaseFontGroupRenderers() {}
bool CreateGammaRamp() { return true; }
void ReleaseGammaRamp() {}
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
void DrawFrameRate(int, int) {}

void ResetCamera() {}
void ApplyCameraTransforms() {}
void UpdateCamera() {}

int InitSound() { return 0; }
void ShutdownSound() {}
void StopLoopedSounds() {}
void StopAllMusic() {}
void TickSoundEffects() {}
void ResetMusicVolumeSetting() {}
void SetMusicVolumeSetting(int) {}

void ResetNetPlayerTable() {}
void ClosePeerSession() {}
bool CreateChatInput() { return true; }
void DestroyChatInput() {}
