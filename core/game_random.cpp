#include "core/game_random.h"

#include <cstdint>

namespace {
uint32_t g_state = 1;
uint32_t g_effectState = 1;

// A linear congruential generator; the top bits of the 32-bit state are the best mixed.
int Next(uint32_t& state) {
    state = state * 214013u + 2531011u;
    return int((state >> 16) & 0x7FFF);
}
}  // namespace

void GameSrand(unsigned seed) {
    g_state = seed;
    g_effectState = seed ^ 0x5DEECE66u;
}

int GameRand() { return Next(g_state); }
int EffectRand() { return Next(g_effectState); }
