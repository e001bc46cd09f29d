/*
 * Holds the one scene record and resets it.
 */
#include "core/scene_state.h"

#include "core/game_random.h"

namespace {
CSceneState g_scene{};
}  // namespace

CSceneState& SceneState() { return g_scene; }

void ResetSceneState() {
    g_scene = CSceneState{};
    // These fields are set after the zeroing assignment, so every other field reads zero.
    g_scene.race.raceType = 3;
    g_scene.randomStart = GameRand() % 3;
    g_scene.current = 0;
    g_scene.phase = kPhaseEnter;
}
