#pragma once
// A stand-in for the screen burst's switch, which the effects bring: until then machine select's
// choice is only remembered. When the real one arrives, this leaves.

// The screen burst during a race: active when allowed (the gamma ramp supports it) and the
// quality preset is above 2; machine select switches it on or off with the machine's confirm.
void UpdateScreenBurstEnabled();
void ClearScreenBurstActive();
bool ScreenBurstActive();
