#pragma once
// The race screens, scenes 18 (a race: championship, single race, time trial, ghost race or
// network race), 22 (a replay file), 23 (the championship ending under the staff roll) and 24
// (the attract demo), served by one set of handlers.
//
// Enter sets the race up from the race set-up words of the scene state; Update runs one fixed
// step (the common work, then the race phase); Leave closes the race; Draw queues the world and
// the HUD of the phase. Main thread only; nothing allocates once the race is set up.

struct CRaceScreen {
    static void Enter();   // InitRaceScene
    static void Update();  // UpdateRaceScene
    static void Leave();   // ExitRaceScene
    static void Draw();    // DrawRaceScene
};

void InitRaceScene();
void UpdateRaceScene();
void ExitRaceScene();
void DrawRaceScene();
