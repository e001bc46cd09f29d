// Textures of the race models: near-white surfaces with a little grain that the models' own
// colours tint (so a material's colour is what shows), a soft glow for lamps and flames, and the
// course models' asphalt and kerb grain.

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>

#include "content/models.h"
#include "content/race_models.h"
#include "layouts/course_scenery_lists.h"
#include "race/course_data.h"

namespace content {

namespace {

uint32_t Noise(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 0x27D4EB2Du ^ y * 0x165667B1u ^ seed * 0x9E3779B1u;
    h ^= h >> 15;
    h *= 0x85EBCA77u;
    h ^= h >> 13;
    return h;
}

// Grey grain between `low` and 255.
Image Grain(int size, int low, uint32_t seed) {
    Image image(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int v = low + int(Noise(uint32_t(x), uint32_t(y), seed) % uint32_t(256 - low));
            image.Set(x, y, {uint8_t(v), uint8_t(v), uint8_t(v), 255});
        }
    return image;
}

Image SoftGlow() {
    Image image(32, 32);
    image.Disc(16, 16, 16, {255, 255, 255, 255}, 0.8f);
    return image;
}

// Asphalt: dark speckles on light grey, so the road's vertex colour shows through with texture.
Image Asphalt() {
    Image image = Grain(64, 226, 7);
    for (int i = 0; i < 160; ++i) {
        const uint32_t h = Noise(uint32_t(i), 91, 3);
        image.Set(int(h % 64), int(h / 64 % 64), {196, 196, 196, 255});
    }
    return image;
}

// Water: soft bright bands that the scrolling offset moves across the surface.
Image Ripples() {
    Image image(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const float wave = 0.5f + 0.25f * std::sin(float(x) * 0.2f + std::sin(float(y) * 0.15f) * 2) + 0.25f * std::sin(float(y) * 0.3f);
            const int v = 205 + int(50 * wave);
            image.Set(x, y, {uint8_t(v), uint8_t(v), uint8_t(std::min(255, v + 10)), 255});
        }
    return image;
}

// A lamp of one colour, brightest in the middle.
Image Lamp(Rgba colour) {
    Image image(16, 16, colour);
    image.Disc(8, 8, 6, {255, 255, 255, 255}, 0.9f);
    return image;
}

// The passing objects' livery: silver with a red and a gold band.
Image Livery() {
    Image image(32, 32);
    image.Gradient(0, 0, 32, 32, {235, 235, 240, 255}, {180, 182, 190, 255});
    image.FillRect(0, 10, 32, 5, {200, 40, 40, 255});
    image.FillRect(0, 17, 32, 3, {230, 180, 40, 255});
    return image;
}

bool IsCourseVisualOrMap(int modelId) {
    for (int c = 0; c < kCourseCount; ++c)
        if (kCourseVisualModels[size_t(c)] == modelId || kCourseMapModels[size_t(c)] == modelId) return true;
    return false;
}

}  // namespace

std::optional<std::array<Image, 3>> RaceModelTextures(int modelId) {
    if (IsCourseVisualOrMap(modelId)) return std::array<Image, 3>{Asphalt(), Grain(32, 215, 5), SoftGlow()};
    if (!IsRaceModel(modelId)) return std::nullopt;
    if (modelId == kPassingModel) return std::array<Image, 3>{Livery(), Lamp({255, 70, 50, 255}), Lamp({80, 255, 110, 255})};
    return std::array<Image, 3>{Grain(32, 244, uint32_t(modelId)), Ripples(), SoftGlow()};
}

PartAsset MakeRacePart(int modelId, const std::string& name, MeshBuilder& mesh) {
    mesh.SetDefaultTexture(ModelTextureFile(modelId, "SKIN"));
    return MakePart(name, mesh);
}

}  // namespace content
