#include "core/game_random.h"

#include <cstdint>

namespace {
uint32_t g_state = 1;
}

void GameSrand(unsigned seed) { g_state = seed; }

int GameRand() {
    // A linear congruential generator; the top bits of the 32-bit state are the best mixed.
    g_state = g_state * 214013u + 2531011u;
    return int((g_state >> 16) & 0x7FFF);
}
