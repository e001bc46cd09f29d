#pragma once
// Test-only switches read from the environment at start-up (never set by the game itself):
//   ZBVN_RACE=<course>,<machine>,<game mode>,<laps>  enter the race screen straight after start-up
//       with that set-up (game mode 0: a single race against seven computer drivers; 1: a time
//       trial), and end the program when the race hands over to the menus;
//   ZBVN_AUTOPILOT=1  the computer driver drives the local car;
//   ZBVN_UNTHROTTLED=<n>  the main loop runs n fixed steps per frame back to back, without
//       waiting for the clock, so the screen is drawn only every n-th step.

#include <string_view>

struct CTestHooks {
    bool race = false;
    int course = 0, machine = 0, gameMode = 0, laps = 3;
    bool autopilot = false;
    int unthrottledSteps = 0;  // 0: the normal clocked loop
};

// The switches of this run.
const CTestHooks& TestHooks();
// Reads the environment into TestHooks().
void ReadTestHooks();
// Parses "<course>,<machine>,<game mode>,<laps>"; false (out unchanged) for anything else or a
// value out of range (course 0-11, machine 0-14, game mode 0-1, laps 1-32).
bool ParseRaceHook(std::string_view text, CTestHooks& out);

// After start-up: the race set-up and the race screen as ZBVN_RACE asks, and the race screen's
// test switches.
void StartTestRace();
// After each frame: ends the program once the test race has left the race screens.
void CheckTestRaceEnd();
