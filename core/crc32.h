#pragma once
// The game's 32-bit CRC: reflected (right-shifting) table of the polynomial 0x28240882
// (0x41102414 in normal bit order), start value 0, no final XOR. It seals the save file and the
// ranking record, so it must never change.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

inline constexpr uint32_t kCrcPolynomial = 0x28240882u;

constexpr std::array<uint32_t, 256> MakeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit) c = (c & 1u) ? (c >> 1) ^ kCrcPolynomial : c >> 1;
        table[i] = c;
    }
    return table;
}

inline constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

uint32_t ComputeCrc(const uint8_t* data, size_t length);
inline uint32_t ComputeCrc(std::span<const uint8_t> data) { return ComputeCrc(data.data(), data.size()); }
