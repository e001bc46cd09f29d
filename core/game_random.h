#pragma once
// The game's random numbers: one seedable 15-bit generator (0..32767), used wherever the game draws
// a random value, so a seed reproduces a run.

constexpr int kGameRandMax = 32767;

void GameSrand(unsigned seed);
int GameRand();  // 0..kGameRandMax
