#pragma once
// The program's one thread of control: the start-up road, the main loop (one rendered frame per
// pass, a variable number of fixed 1/60-second steps inside it) and the shutdown.

#include "platform/services.h"

// Runs the whole game on the given platform; returns the process exit code (0 on every path).
int GameMain(platform::Services& services);

// The start-up road; false when a step failed (its message has been shown, nothing torn down).
bool StartGame();
// One pass of the main loop's frame: false when rendering failed and the loop must end.
bool RunFrame();
// The common teardown. Runs once per start: later calls do nothing. Every step is safe when
// its object was never created.
void ShutdownGame();

// The loading-screen progress total of the start-up road.
constexpr int kLoadingSteps = 24;

// The window title.
constexpr const char* kWindowTitle = "Zembravoltanix  Ver 2.10C";
