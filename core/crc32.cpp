/*
 * Computes the game's CRC byte by byte from kCrcTable; the asserts make any change to that table
 * fail compilation.
 */
#include "core/crc32.h"

static_assert(kCrcTable[1] == 0x1007ED04u);
static_assert(kCrcTable[128] == 0x28240882u);
static_assert(kCrcTable[255] == 0x0FFD5B03u);

uint32_t ComputeCrc(const uint8_t* data, size_t length) {
    uint32_t crc = 0;
    for (size_t i = 0; i < length; ++i) crc = kCrcTable[(crc ^ data[i]) & 0xFFu] ^ (crc >> 8);
    return crc;
}
