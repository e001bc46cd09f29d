/*
 * Drives the screens as a state machine over the shared scene state. SceneHandlersFor looks a
 * screen id up in the active handler table, UpdateScene calls the handler for the current phase
 * once per fixed step, and DrawScene calls the draw handler each frame. The handlers move phase
 * and next themselves; after a step that began in the leave phase, the machine enters the next id.
 */
#include "frame/scene_machine.h"

#include "core/app.h"
#include "core/input.h"
#include "frame/scene_table.h"
#include "render/draw2d.h"
#include "sound/sound_effects.h"

namespace {
const SceneHandlers (*g_table)[kSceneCount] = &kSceneTable;
constexpr SceneHandlers kNoScreen{};

bool EscapeEndsProgramOn(int id) {
    return id != kSceneRace && id != kSceneReplayFile && id != kSceneEnding && id != kSceneAttractDemo &&
           id != kSceneLobby;
}
}  // namespace

const SceneHandlers& SceneHandlersFor(int id) {
    // Ids outside 0-41, such as -1 or 42, get all-null handlers, so callers skip them instead of
    // reading past the table.
    if (id < 0 || id >= kSceneCount) return kNoScreen;
    return (*g_table)[id];
}

void SetSceneTableForTest(const SceneHandlers (*table)[kSceneCount]) { g_table = table ? table : &kSceneTable; }

void UpdateScene() {
    CSceneState& scene = SceneState();
    // Recorded before the handler runs, so the switch below depends only on the phase the step
    // began in, not on what the handler wrote to phase.
    scene.phaseAtStart = scene.phase;
    const SceneHandlers& h = SceneHandlersFor(scene.current);
    void (*handler)() = nullptr;
    switch (scene.phase) {
    case kPhaseEnter: handler = h.enter; break;
    case kPhaseUpdate: handler = h.update; break;
    case kPhaseLeave: handler = h.leave; break;
    default: break;
    }
    if (handler) handler();

    // The switch takes effect at the end of the step in which the leave ran, even when the leave
    // left the next id unchanged (the same screen then enters again).
    if (scene.phaseAtStart == kPhaseLeave) {
        scene.phase = kPhaseEnter;
        scene.current = scene.next;
    }

    if (KeyDown(key::Escape) && EscapeEndsProgramOn(scene.current)) QuitRequested = 1;

    scene.frameCounter = scene.frameCounter == INT32_MAX ? 0 : scene.frameCounter + 1;
}

void DrawScene() {
    const CSceneState& scene = SceneState();
    if (scene.phase == kPhaseUpdate || scene.phase == kPhaseLeave) {
        if (auto draw = SceneHandlersFor(scene.current).draw) draw();
    }
    TickSoundEffects();
    DrawFrameRate(ScreenWidth, ScreenHeight - 24);
}
