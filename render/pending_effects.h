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
