#pragma once
// The scene state machine: one table binds screen ids 0-41 to enter, update, leave and draw
// handlers; UpdateScene runs the current screen's handler for the phase once per fixed step and
// switches screens after a leave; DrawScene draws the current screen once per frame.

#include <cstdint>

constexpr int kSceneCount = 42;

enum ScenePhase : int32_t { kPhaseEnter = 0, kPhaseUpdate = 1, kPhaseLeave = 2 };

// Screen ids that the Escape key does not end the program from: the race screens and the lobby.
constexpr int kSceneRace = 18;
constexpr int kSceneReplayFile = 22;
constexpr int kSceneEnding = 23;
constexpr int kSceneAttractDemo = 24;
constexpr int kSceneLobby = 35;

// The race set-up words that the menus and network screens write before asking for a race screen.
struct CRaceSetup {
    int32_t course;        // 0-11
    int32_t machine;       // 0-14
    int32_t variant;       // the player car's setup value
    int32_t localRacer;    // racer slot 0-7 of the local player
    int32_t gameMode;      // 0 eight cars, 1 one car, 2 network host, 3 network guest
    int32_t raceType;      // 1 single race, 2 against a ghost, 3 championship or time trial
    int32_t networkWord;
    int32_t round;         // championship round 0-8
    int32_t points[8];     // championship points of racer slots 0-7
    int32_t finalRank;
    int32_t finalPoints;
};

struct CSceneState {
    int32_t frameCounter;   // fixed steps; wraps to 0, never negative
    CRaceSetup race;
    int32_t current;        // screen id 0-41
    int32_t next;
    int32_t phase;          // ScenePhase
    int32_t phaseAtStart;   // the phase when UpdateScene began
    int32_t randomStart;    // 0-2, drawn at reset
};

// The empty base of the static screen objects.
struct CScreenBase {
    static void DoNothing() {}
};

struct SceneHandlers {
    void (*enter)();
    void (*update)();
    void (*leave)();
    void (*draw)();
};

CSceneState& SceneState();

// The handlers of screen id (all null for ids without a screen or outside 0-41).
const SceneHandlers& SceneHandlersFor(int id);

void ResetSceneState();
void UpdateScene();
void DrawScene();

// Tests replace the table to observe the machine; null restores the game's own table.
void SetSceneTableForTest(const SceneHandlers (*table)[kSceneCount]);
