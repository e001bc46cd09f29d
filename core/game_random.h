#pragma once
// The game's random numbers: one seedable 15-bit generator (0..32767), used wherever the game draws
// a random value that can change a race, so a seed reproduces a run; and a second stream of the
// same kind for what is only seen and heard (sparks, smoke, their cues), so that how much of the
// race is on screen never changes which numbers the race itself draws.

constexpr int kGameRandMax = 32767;

void GameSrand(unsigned seed);
int GameRand();    // 0..kGameRandMax
int EffectRand();  // 0..kGameRandMax, seeded by GameSrand as well
