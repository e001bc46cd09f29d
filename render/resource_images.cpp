/*
 * Returns the embedded PNG named exactly name, or an empty span.
 */
#include "render/resource_images.h"

std::span<const uint8_t> FindResourceImage(std::string_view name) {
    for (const ResourceImage& image : ResourceImages())
        if (name == image.name) return image.png;
    return {};
}
