#pragma once
// A race entered as the menus leave it: the race set-up words of the scene state (manual gearbox
// variant), then the race screen's enter handler. Shared by the race tests, the race benchmarks
// and the race digest tool.

#include "core/scene_state.h"
#include "screens/race/race_scene.h"

inline void EnterRaceScene(int scene, int course, int machine, int gameMode, int raceType) {
    CSceneState& s = SceneState();
    s.current = s.next = scene;
    s.phase = kPhaseEnter;
    s.race.course = course;
    s.race.machine = machine;
    s.race.variant = 1;
    s.race.gameMode = gameMode;
    s.race.raceType = raceType;
    InitRaceScene();
}
