/*
 * Connects the race's CRaceHooks interface to the game. Each override forwards to the sound,
 * looped-sound, effects or camera call of the same role and keeps no state of its own. The one
 * file-scope instance is handed out by reference from GameRaceHooks, so every caller shares it.
 */
#include "screens/race/race_car_hooks.h"

#include "race/race_hooks.h"
#include "render/pending_effects.h"
#include "screens/race/camera.h"
#include "screens/race/pending_parts.h"
#include "sound/sound_effects.h"

namespace {

class CGameRaceHooks final : public CRaceHooks {
public:
    void PlayCue(int cue) override { PlaySoundEffect(cue); }
    void StopCue(int cue) override { StopSoundEffect(cue); }
    void SetChannelLevel(int channel, int level) override { SetLoopedSoundValue(channel, level); }
    void ResetChannel(int channel) override { StartLoopedSound(channel); }
    // A machine's engine is the looped group of its machine type.
    void SetEngineLevel(int machineType, int level) override { SetLoopedSoundGroupValue(machineType, level); }
    void ResetEngine(int machineType) override { StartLoopedSoundGroup(machineType); }

    // The global-scope qualifier reaches the free effect function rather than this override of the
    // same name; its trail handle is returned as it comes.
    int StartSmokeTrail(int kind) override { return ::StartSmokeTrail(kind); }
    void EmitTyreSmoke(const Vec3& position) override { ::EmitTyreSmoke(position); }
    void SpawnSpark(const Vec3& position, float direction, float size) override {
        ::SpawnSpark(position, direction, size);
    }
    void SpawnSparkSegments(const Vec3& position, int count) override { ::SpawnSparkSegments(position, count); }
    void SpawnFlameBurst(const Vec3& position, float size) override { ::SpawnFlameBurst(position, size); }

    bool GetCameraView(RaceCameraView& out) const override {
        GetRaceCameraView(out);
        // The camera view is always reported as filled in.
        return true;
    }
};

CGameRaceHooks g_hooks;

}  // namespace

CRaceHooks& GameRaceHooks() { return g_hooks; }
