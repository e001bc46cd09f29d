/*
 * Converts between bytes and hexadecimal text for known-answer tests.
 */
#pragma once
// Hexadecimal text for known-answer tests.

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Takes two digits at a time, so "0aFF" gives 0a ff; an odd last digit is dropped.
inline std::vector<uint8_t> FromHex(std::string_view hex) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(uint8_t(std::stoul(std::string(hex.substr(i, 2)), nullptr, 16)));
    return bytes;
}

// Lower-case digits, two a byte.
inline std::string ToHex(std::span<const uint8_t> bytes) {
    std::string text;
    // Two digits plus snprintf's terminator.
    char digits[3];
    for (uint8_t b : bytes) {
        std::snprintf(digits, sizeof digits, "%02x", b);
        text += digits;
    }
    return text;
}
