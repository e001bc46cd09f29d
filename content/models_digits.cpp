// Digits as meshes: the cockpit instruments build numbers from these parts.

#include <cstdio>

#include "content/models.h"

namespace content {

namespace {

// Segments a-g of a seven-segment display, as bits 0-6.
constexpr uint8_t kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

// segment: centre x, centre y, half width, half height (digit 1.6 x 2.6, origin bottom left)
struct Segment {
    float x, y, hw, hh;
};
constexpr Segment kLayout[7] = {
    {0.8f, 2.5f, 0.6f, 0.1f},   // a: top
    {1.5f, 1.9f, 0.1f, 0.55f},  // b: upper right
    {1.5f, 0.7f, 0.1f, 0.55f},  // c: lower right
    {0.8f, 0.1f, 0.6f, 0.1f},   // d: bottom
    {0.1f, 0.7f, 0.1f, 0.55f},  // e: lower left
    {0.1f, 1.9f, 0.1f, 0.55f},  // f: upper left
    {0.8f, 1.3f, 0.6f, 0.1f},   // g: middle
};

}  // namespace

PartAsset DigitPart(int modelId, int index, int digit) {
    MeshBuilder mesh;
    const int lit = mesh.AddMaterial(Paint(modelId, "GLOW", 1.0f, 0.75f, 0.2f));
    for (int s = 0; s < 7; ++s) {
        if (!(kSegments[digit % 10] >> s & 1)) continue;
        const Segment& g = kLayout[s];
        mesh.FacingQuad(g.x, g.y, g.hw, g.hh, lit, Argb(255, 255, 190, 60));
    }
    char name[32];
    std::snprintf(name, sizeof name, "DIGIT%d_%02d", digit % 10, index);
    return MakePart(name, mesh);
}

}  // namespace content
