#pragma once
// The scene state record: which screen runs and in which phase, and the race set-up words that the
// menus and network screens write before they ask for a race screen. The machine that runs the
// screens lives in the frame; every layer may read this record.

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
    uint8_t raceInPauseMenu;  // set by the race screen while its pause menu is open; effects hold still
};

// The empty base of the static screen objects.
struct CScreenBase {
    static void DoNothing() {}
};

CSceneState& SceneState();
// The race is in its pause menu: smoke trails, sparks and the after-image hold still.
inline bool RaceInPauseMenu() { return SceneState().raceInPauseMenu != 0; }

// Back to the start: screen 0 entering, race type 3, a random start of 0-2.
void ResetSceneState();
