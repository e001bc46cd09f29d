#pragma once
// What the race's cars reach through their hooks while the race screen runs: their sound cues
// and looped channels go to the sound system, their sparks, flames and smoke to the effects, and
// their detail test asks the camera.

class CRaceHooks;

// The game's hooks; the race screen installs them on entry and removes them when it leaves.
CRaceHooks& GameRaceHooks();
