#pragma once
// The cockpit panel: the 3D instruments drawn in front of the camera for the local player's car,
// one set of layers a body type: an engine-speed bar, the speed in km/h and the gear as 3D digits,
// the machine-mode lamp, the stock marks and the boost gauge. Each layer is queued in camera space
// (the camera's inverse view as the top of the matrix stack), once per frame. Machines 11-14
// have no panel. The panel keeps no state.

#include "layouts/panel_model_set.h"

class CCar;

void DrawCockpitPanel(const CCar& car);

// The values the instruments show, exposed for tests.
// Engine-bar segments shown (segments 0 to the result - 1), for a bar of `segments`.
int EngineBarSegments(int machineType, double rpm, int segments);
// The speed shown: km/h truncated, 0 when reversing.
int ShownSpeed(double speedMetresPerSecond);
// Boost gauge count k = N (A - t + 1) / A in signed arithmetic, clamped to 0..N-1: the gauge
// empties as the boost runs, and a timer past the boost length shows it empty, never wrapped full.
int BoostGaugeCount(int segments, int boostLength, int boostTimer);
