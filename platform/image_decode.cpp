#include "platform/image_decode.h"

// The decoder is compiled here, private to this file, rather than taken from the shared library:
// the fuzz build then instruments and checks it like the rest of the game. Only its PNG reader:
// every picture of the game is a PNG, and the other readers take a short file for a huge picture
// (a 309-byte TGA file decodes to 4112 x 4112 pixels of nothing, 68 MB, in seconds).
#define STBI_ONLY_PNG
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <climits>
#include <memory>

namespace platform {

std::optional<DecodedImage> DecodeImage(std::span<const uint8_t> bytes) {
    if (bytes.empty() || bytes.size() > size_t(INT_MAX)) return std::nullopt;
    const int length = static_cast<int>(bytes.size());
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(bytes.data(), length, &width, &height, &channels)) return std::nullopt;
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide) return std::nullopt;

    const std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(bytes.data(), length, &width, &height, &channels, 4), stbi_image_free);
    if (!pixels) return std::nullopt;
    DecodedImage image;
    image.width = width;
    image.height = height;
    image.rgba.assign(pixels.get(), pixels.get() + size_t(width) * size_t(height) * 4);
    return image;
}

}  // namespace platform
