#pragma once
// The scene state machine: one table binds screen ids 0-41 to enter, update, leave and draw
// handlers; UpdateScene runs the current screen's handler for the phase once per fixed step and
// switches screens after a leave; DrawScene draws the current screen once per frame.

#include "core/scene_state.h"

struct SceneHandlers {
    void (*enter)();
    void (*update)();
    void (*leave)();
    void (*draw)();
};

// The handlers of screen id (all null for ids without a screen or outside 0-41).
const SceneHandlers& SceneHandlersFor(int id);

void UpdateScene();
void DrawScene();

// Tests replace the table to observe the machine; null restores the game's own table.
void SetSceneTableForTest(const SceneHandlers (*table)[kSceneCount]);
