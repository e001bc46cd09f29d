#pragma once
// Decoding of PNG files held in memory into RGBA bytes that a texture is made from.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace platform {

struct DecodedImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // width x height x 4 bytes, first row at the top
};

// Images wider or taller than this are refused.
constexpr int kMaxImageSide = 8192;

// Nothing when the bytes are not a whole PNG image.
std::optional<DecodedImage> DecodeImage(std::span<const uint8_t> bytes);

}  // namespace platform
