#pragma once
// Test-only switches read from the environment at start-up (never set by the game itself):
//   ZBVN_RACE=<course>,<machine>,<game mode>,<laps>  enter the race screen straight after start-up
//       with that set-up (game mode 0: a single race against seven computer drivers; 1: a time
//       trial), and end the program when the race hands over to the menus;
//   ZBVN_START_SCENE=<id>  enter screen id (0-41, one that has a screen) straight after start-up;
//   ZBVN_LAPS=<n>  every race of the run has n laps (1-32);
//   ZBVN_END_AFTER_RACE=1  end the program once a race has handed over to the menus;
//   ZBVN_AUTOPILOT=1  the computer driver drives the local car;
//   ZBVN_UNTHROTTLED=<n>  the main loop runs n fixed steps per frame back to back, without
//       waiting for the clock, so the screen is drawn only every n-th step (a network race's wait
//       for its players still runs on the clock);
//   ZBVN_RACE_UNTHROTTLED=<n>  the same, only while a race screen runs;
//   ZBVN_TRACE=<file>  writes what the screens show, a line each as it changes: "scene <id>" when a
//       screen is entered, "race phase <n>" in the race screens, "results <slot>:<place> ..." when
//       the network results show, "room <name>|<name>|..." for the entry room's players (a ready
//       one marked "*"), "chat <sender>: <text>" for a new newest lobby chat line; control bytes
//       of names and texts are written as "\xNN".

#include <string_view>

struct CTestHooks {
    bool race = false;
    int course = 0, machine = 0, gameMode = 0, laps = 3;
    int startScene = -1;  // -1: the game's own start
    int allLaps = 0;      // 0: the race's own laps
    bool endAfterRace = false;
    bool autopilot = false;
    int unthrottledSteps = 0;      // 0: the normal clocked loop
    int raceUnthrottledSteps = 0;  // 0: as unthrottledSteps
};

// The switches of this run.
const CTestHooks& TestHooks();
// Reads the environment into TestHooks() and opens the trace file.
void ReadTestHooks();
// Parses "<course>,<machine>,<game mode>,<laps>"; false (out unchanged) for anything else or a
// value out of range (course 0-11, machine 0-14, game mode 0-1, laps 1-32).
bool ParseRaceHook(std::string_view text, CTestHooks& out);

// After start-up: the race set-up and the race screen as ZBVN_RACE asks (or the screen of
// ZBVN_START_SCENE), and the race screen's test switches.
void StartTestRace();
// Fixed steps the next frame runs back to back; 0 for the clocked loop.
int UnthrottledSteps();
// After each fixed step: the trace lines of what changed.
void TraceTestStep();
// After each frame: ends the program once the test race has left the race screens.
void CheckTestRaceEnd();
// Closes the trace file.
void EndTestHooks();
