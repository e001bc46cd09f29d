/*
 * Owns the one scene state and runs the screen state machine over it. ResetSceneState puts it at
 * screen 0 in the enter phase. UpdateScene calls the current screen's handler for the phase once
 * per fixed step and enters the next id after a step that began in leave. DrawScene draws the
 * current screen only in its update and leave phases, and SceneState hands the same object to
 * every caller.
 */
#include "frame/scene_state.h"

#include "frame/app.h"
#include "frame/game_random.h"
#include "frame/input.h"
#include "frame/music.h"
#include "frame/pending.h"
#include "frame/scene_table.h"
#include "render/draw2d.h"

namespace {
CSceneState g_scene{};
const SceneHandlers (*g_table)[kSceneCount] = &kSceneTable;
constexpr SceneHandlers kNoScreen{};

bool EscapeEndsProgramOn(int id) {
    return id != kSceneRace && id != kSceneReplayFile && id != kSceneEnding && id != kSceneAttractDemo &&
           id != kSceneLobby;
}
}  // namespace

CSceneState& SceneState() { return g_scene; }

const SceneHandlers& SceneHandlersFor(int id) {
    if (id < 0 || id >= kSceneCount) return kNoScreen;
    return (*g_table)[id];
}

void SetSceneTableForTest(const SceneHandlers (*table)[kSceneCount]) { g_table = table ? table : &kSceneTable; }

void ResetSceneState() {
    g_scene = CSceneState{};
    // Race type 3 and a randomStart of 0-2 from GameRand() % 3 are the only start values besides
    // screen 0; everything else is zero from the line above.
    g_scene.race.raceType = 3;
    g_scene.randomStart = GameRand() % 3;
    g_scene.current = 0;
    g_scene.phase = kPhaseEnter;
}

void UpdateScene() {
    g_scene.phaseAtStart = g_scene.phase;
    const SceneHandlers& h = SceneHandlersFor(g_scene.current);
    void (*handler)() = nullptr;
    switch (g_scene.phase) {
    case kPhaseEnter: handler = h.enter; break;
    case kPhaseUpdate: handler = h.update; break;
    case kPhaseLeave: handler = h.leave; break;
    default: break;
    }
    if (handler) handler();

    // The switch takes effect at the end of the step in which the leave ran, even when the leave
    // left the next id unchanged (the same screen then enters again).
    if (g_scene.phaseAtStart == kPhaseLeave) {
        g_scene.phase = kPhaseEnter;
        g_scene.current = g_scene.next;
    }

    if (KeyDown(key::Escape) && EscapeEndsProgramOn(g_scene.current)) QuitRequested = 1;

    // Wraps from INT32_MAX to 0 instead of overflowing the signed counter, which keeps it
    // non-negative.
    g_scene.frameCounter = g_scene.frameCounter == INT32_MAX ? 0 : g_scene.frameCounter + 1;
}

void DrawScene() {
    if (g_scene.phase == kPhaseUpdate || g_scene.phase == kPhaseLeave) {
        if (auto draw = SceneHandlersFor(g_scene.current).draw) draw();
    }
    TickSoundEffects();
    DrawFrameRate(ScreenWidth, ScreenHeight - 24);
}
