#pragma once
// Operations of systems that are not built yet. Each is an honest no-op that reports success, so
// the start-up road, the main loop and the shutdown already run in their final order. When a
// system is built, its declarations move to its own header and its stand-ins leave pending.cpp.

// Graphics engine.
void ClearDrawQueues();
void CreateSmokeTrails(bool on, int quality);
void ReleaseSmokeTrails();
int CreateSpriteLayer();            // 0 or negative
void ReleaseSpriteLayer();
void SetGammaLevel(int brightness);
void SetPostGlareMode(int effectLevel);
void ApplyPostEffectOptions();
bool CreateFontGroupRenderers();
void ReleaseFontGroupRenderers();
bool CreateGammaRamp();
void ReleaseGammaRamp();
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
void DrawFrameRate(int x, int y);

// Camera.
void ResetCamera();
void ApplyCameraTransforms();
void UpdateCamera();

// Sound and music.
int InitSound();                    // 0 or negative
void ShutdownSound();
void StopLoopedSounds();
void StopAllMusic();
void TickSoundEffects();
void ResetMusicVolumeSetting();
void SetMusicVolumeSetting(int level);

// Network play and chat input.
void ResetNetPlayerTable();
void ClosePeerSession();
bool CreateChatInput();
void DestroyChatInput();
