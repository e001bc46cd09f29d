#pragma once
// What the cars and racers need from the effect, sound and camera systems. The race code calls
// these through one process-wide hook object; the systems that own effects, sound and the camera
// install their implementation. Until then every call is a no-op and the camera is unknown, so the
// simulation runs headless exactly as it does with them.

#include "core/math.h"

// The camera as the car's detail level sees it.
struct RaceCameraView {
    Vec3 position;
    Vec3 forward;             // unit view direction
    float fovDegrees = 45;
    bool postViewRequested = false;  // the post-processing view pass wants far cars off
    int viewMode = 4;                // race camera view (3, 4 or 5 in a race)
};

class CRaceHooks {
public:
    virtual ~CRaceHooks() = default;

    // Sound. Cues are one-shot sound effects; channels are the looped sounds whose level
    // (0-127) follows the car. The cars call these only for the local player's car.
    virtual void PlayCue(int /*cue*/) {}
    virtual void StopCue(int /*cue*/) {}
    virtual void SetChannelLevel(int /*channel*/, int /*level*/) {}
    virtual void ResetChannel(int /*channel*/) {}
    // The machine's engine sound (a group of looped channels).
    virtual void SetEngineLevel(int /*machineType*/, int /*level*/) {}
    virtual void ResetEngine(int /*machineType*/) {}

    // Effects. A smoke trail handle is -1 when the trail did not start. Flames and tyre smoke
    // follow the car: parent is one of its nozzle or wheel matrices, which live as long as the car
    // and are kept current by its drawing; direction is the car's heading as a unit vector.
    virtual int StartSmokeTrail(int /*kind*/) { return -1; }
    virtual void EmitTyreSmoke(const Matrix* /*parent*/, const Vec3& /*direction*/) {}
    virtual void SpawnSpark(const Vec3& /*position*/, float /*direction*/, float /*size*/) {}
    virtual void SpawnSparkSegments(const Vec3& /*position*/, int /*count*/) {}
    virtual void SpawnFlameBurst(const Matrix* /*parent*/, float /*spread*/) {}

    // The race camera; false while there is none (detail levels then stay as they are).
    virtual bool GetCameraView(RaceCameraView& /*out*/) const { return false; }
};

// The installed hooks, or the no-op ones.
CRaceHooks& RaceHooks();
// Installs hooks that outlive their use; null restores the no-op ones.
void SetRaceHooks(CRaceHooks* hooks);
