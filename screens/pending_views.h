#pragma once
// Stand-ins for the car drawing's stand variant and the screen burst's switch, which the car
// drawing and the effects bring: until then a machine on its display stand is drawn as its plain
// body, and the burst's switch is only remembered. When the real ones arrive, these leave.

#include "race/car.h"

// A machine on its display stand.
void DrawCarPreview(CCar& car);

// The screen burst during a race: active when allowed (the gamma ramp supports it) and the
// quality preset is above 2; machine select switches it on or off with the machine's confirm.
void UpdateScreenBurstEnabled();
void ClearScreenBurstActive();
bool ScreenBurstActive();
