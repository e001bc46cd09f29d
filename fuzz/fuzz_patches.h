#pragma once
// Short fuzz inputs mapped onto a whole file: patches of a few bytes each, put anywhere in an
// image that starts as a valid file, so that every byte of a large layout can vary.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/byte_io.h"

// Applies input as patches [offset: 4 bytes, modulo the image's size] [length: 1 byte] [bytes]
// (a patch is cut at the image's end).
inline void ApplyPatches(std::span<const uint8_t> input, std::vector<uint8_t>& image) {
    while (input.size() >= 5 && !image.empty()) {
        const size_t at = LoadLe32(input.data()) % image.size();
        const size_t n = std::min({size_t(input[4]), input.size() - 5, image.size() - at});
        std::copy_n(input.begin() + 5, n, image.begin() + std::ptrdiff_t(at));
        input = input.subspan(5 + n);
    }
}
